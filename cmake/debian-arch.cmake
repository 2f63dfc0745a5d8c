# flood_debian_arch(OUT): the Debian architecture that this build's package is for: a
# cross build's (FLOOD_DEBIAN_ARCH, cmake/arm-toolchain.cmake), otherwise dpkg's own;
# empty where dpkg cannot name it.
include_guard(GLOBAL)
function(flood_debian_arch out)
  if(CMAKE_CROSSCOMPILING AND FLOOD_DEBIAN_ARCH)
    set(${out} ${FLOOD_DEBIAN_ARCH} PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    set(arch "")
  endif()
  set(${out} "${arch}" PARENT_SCOPE)
endfunction()
