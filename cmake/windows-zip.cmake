# The Windows program as a zip to unpack into any folder: flood.exe with SDL.dll beside
# it, the README and the licence, and what SDL's licence (the LGPL 2.1) asks to ship with
# its library: the licence, SDL's README and the source that was built, as the tarball
# scripts/windows-sdl.sh made of it. Everything lies in one folder at the zip's top.
#
# The same source gives the same zip, as cmake/reproducible-zip.cmake writes it: each
# member with the time SOURCE_DATE_EPOCH gives, or when it is unset the time of
# data/changelog's top entry (the release's, which a tarball of the source keeps too).
# cpack runs this file a second time, as its External generator's script, to write it.
if(CPACK_TEMPORARY_DIRECTORY)
  # ---- run by cpack: the staged folder CPACK_TEMPORARY_DIRECTORY into the zip ----------
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
  else()
    set(epoch ${CPACK_FLOOD_RELEASE_EPOCH})
  endif()
  include(${CPACK_FLOOD_ZIP_WRITER})
  get_filename_component(staging ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
  set(zip ${staging}/${CPACK_PACKAGE_FILE_NAME}.zip)
  flood_reproducible_zip(${zip} ${CPACK_TEMPORARY_DIRECTORY} ${epoch})
  set(CPACK_EXTERNAL_BUILT_PACKAGES ${zip})
  return()
endif()

# ---- included by the build: what the zip holds ----------------------------------------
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

# The release's time: that of the changelog's top entry.
include(${PROJECT_SOURCE_DIR}/cmake/changelog.cmake)
flood_release_date(${PROJECT_SOURCE_DIR}/data/changelog release_date CPACK_FLOOD_RELEASE_EPOCH)
set(CPACK_FLOOD_ZIP_WRITER ${PROJECT_SOURCE_DIR}/cmake/reproducible-zip.cmake)

set(CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
set(CPACK_PACKAGE_NAME flood)
set(CPACK_PACKAGE_FILE_NAME flood-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
