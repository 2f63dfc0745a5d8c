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
target_compile_options(flood_build_flags INTERFACE -fstack-protector-strong -Wformat -Werror=format-security)
target_compile_definitions(flood_build_flags INTERFACE $<${FLOOD_OPTIMISED}:_FORTIFY_SOURCE=2>)
target_link_options(flood_build_flags INTERFACE LINKER:-z,relro LINKER:-z,now)
