# The hardening that Debian builds its own packages with, as this host's dpkg-buildflags
# gives it for DEB_BUILD_MAINT_OPTIONS=hardening=+all, so that what a newer Debian adds
# (stack clash protection, control-flow protection) comes with it. A host without
# dpkg-buildflags gets what Debian 12 gives: a position-independent executable, the
# strong stack protector, format strings checked, libc's checked variants of the string
# and printf calls (fortify), and every relocation resolved at start-up and then made
# read-only (full RELRO, immediate binding). Fortify needs the optimiser, so only the
# build types that optimise get it. The sanitizer build keeps its own instrumentation
# instead; the browser's and Windows' toolchains make no ELF binaries, so they build
# without.

# True in the build types that optimise, and so the ones that fortify.
set(FLOOD_OPTIMISED "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
# What a hardened build writes at the top of its build folder for the hardening test of
# its package: its hardening flags on one line, whether its build type optimises
# (optimised or unoptimised) on the next, and its C++ compiler on the third.
set(FLOOD_HARDENING_FILE hardening-flags.txt)
if(FLOOD_SANITIZE OR EMSCRIPTEN OR WIN32)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# flood_buildflags HARDENING NAME VAR: dpkg-buildflags' NAME (CXXFLAGS, …) with
# DEB_BUILD_MAINT_OPTIONS=hardening=HARDENING, as a list of words.
function(flood_buildflags hardening name var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=${hardening}
                          ${FLOOD_DPKG_BUILDFLAGS} --get ${name}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${var} ${flags} PARENT_SCOPE)
endfunction()

find_program(FLOOD_DPKG_BUILDFLAGS dpkg-buildflags)
if(FLOOD_DPKG_BUILDFLAGS)
  # The hardening is what hardening=+all adds to the same host's flags with
  # hardening=-all. The rest is no hardening and stays out: -g and -O2, which the build
  # type decides; the -ffile-prefix-map= of whatever directory cmake runs in, which would
  # make the build depend on it; the QA and reproducibility warnings; and whatever the
  # host's buildflags.conf or a DEB_*FLAGS_APPEND in the environment adds.
  # C++ is the only language built, so CFLAGS has no part here.
  set(hardening_source "this host's dpkg-buildflags")
  foreach(name CXXFLAGS CPPFLAGS LDFLAGS)
    flood_buildflags(+all ${name} hardened)
    flood_buildflags(-all ${name} plain)
    if(plain)
      list(REMOVE_ITEM hardened ${plain})
    endif()
    set(hardening_${name} ${hardened})
  endforeach()
else()
  set(hardening_source "the fallback list, as no dpkg-buildflags is found")
  set(hardening_CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
  set(hardening_CPPFLAGS -D_FORTIFY_SOURCE=2)
  set(hardening_LDFLAGS -Wl,-z,relro -Wl,-z,now)
endif()
set(hardening_compile ${hardening_CXXFLAGS} ${hardening_CPPFLAGS})
set(hardening_fortify ${hardening_compile})
list(FILTER hardening_compile EXCLUDE REGEX "^-[DU]_FORTIFY_SOURCE")
list(FILTER hardening_fortify INCLUDE REGEX "^-[DU]_FORTIFY_SOURCE")
target_compile_options(flood_build_flags INTERFACE ${hardening_compile} "$<${FLOOD_OPTIMISED}:${hardening_fortify}>")
target_link_options(flood_build_flags INTERFACE ${hardening_LDFLAGS})

# This build type's hardening flags on one line, for the hardening test to expect what
# they give.
string(JOIN " " hardening_always ${hardening_compile} ${hardening_LDFLAGS})
string(JOIN " " hardening_optimised ${hardening_fortify})
set(FLOOD_HARDENING_FLAGS "${hardening_always}$<${FLOOD_OPTIMISED}: ${hardening_optimised}>")
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/${FLOOD_HARDENING_FILE}
     CONTENT "${FLOOD_HARDENING_FLAGS}\n$<IF:${FLOOD_OPTIMISED},optimised,unoptimised>\n${CMAKE_CXX_COMPILER}\n")
message(STATUS "Hardening from ${hardening_source}: ${hardening_always}; "
               "in the build types that optimise also ${hardening_optimised}")
