# The hardening that Debian builds its own packages with (dpkg-buildflags with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all): a position-independent executable, the strong
# stack protector, format strings checked, libc's checked variants of the string and
# printf calls (fortify, which needs the optimiser), and every relocation resolved at
# start-up and then made read-only (full RELRO, immediate binding). The sanitizer build
# keeps its own instrumentation instead; the browser's and Windows' toolchains make no
# ELF binaries, so they build without.
if(FLOOD_SANITIZE OR EMSCRIPTEN OR WIN32)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# True in the build types that optimise, and so the ones that fortify.
set(FLOOD_OPTIMISED "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
add_compile_definitions($<${FLOOD_OPTIMISED}:_FORTIFY_SOURCE=2>)
add_link_options(LINKER:-z,relro LINKER:-z,now)
