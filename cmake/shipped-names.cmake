# The names of the files that ship, written once: CPack makes them under these names,
# and the tests and the release's checks look for them under the same.

# The Windows program's zip and the page's, without the .zip; each holds one folder of
# that name at its top.
set(FLOOD_WINDOWS_ZIP_NAME flood-${PROJECT_VERSION}-windows-x64)
set(FLOOD_PAGE_ZIP_NAME flood-${PROJECT_VERSION}-web)
# The page as the web build makes it: the files of the page to serve, the page first, and
# the page with the program inside, which opens from a file and ships under
# FLOOD_PAGE_FILE_NAME.
set(FLOOD_PAGE_SERVED index.html)
set(FLOOD_PAGE_SERVED_FILES ${FLOOD_PAGE_SERVED} flood.js flood.wasm)
set(FLOOD_PAGE_FILE flood.html)
set(FLOOD_PAGE_FILE_NAME flood-${PROJECT_VERSION}.html)

# flood_deb_name(ARCH OUT): the Debian package of the Debian architecture ARCH.
function(flood_deb_name arch out)
  set(${out} flood_${PROJECT_VERSION}_${arch}.deb PARENT_SCOPE)
endfunction()

# flood_debian_arch(OUT): the Debian architecture that this build's package is for: a
# cross build's (FLOOD_DEBIAN_ARCH, cmake/arm-toolchain.cmake), otherwise dpkg's own;
# empty where dpkg cannot name it.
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
