# The Windows program as a zip to unpack into any folder: flood.exe with SDL.dll beside
# it, the README and the licence, and what SDL's licence (the LGPL 2.1) asks to ship with
# its library: the licence, SDL's README and the source that was built, as the tarball
# scripts/windows-sdl.sh made of it. Everything lies in one folder at the zip's top, as
# cmake/zip-package.cmake writes it.
set(sdl ${FLOOD_WINDOWS_SDL})
file(GLOB sdl_source ${sdl}/src/sdl-*-source.tar.gz)
if(NOT sdl_source)
  message(FATAL_ERROR "no SDL source tarball in ${sdl}/src; scripts/windows-sdl.sh makes it")
endif()

install(TARGETS flood RUNTIME DESTINATION .)
install(FILES ${sdl}/bin/SDL.dll DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${sdl}/share/doc/SDL/COPYING DESTINATION . RENAME SDL-COPYING.txt)
install(FILES ${sdl}/share/doc/SDL/README-SDL.txt DESTINATION .)
install(FILES ${sdl}/share/doc/SDL/README DESTINATION . RENAME SDL-README.txt)
install(FILES ${sdl_source} DESTINATION .)

include(${PROJECT_SOURCE_DIR}/cmake/zip-package.cmake)
flood_zip_package(flood-${PROJECT_VERSION}-windows-x64)
