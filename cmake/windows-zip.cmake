# The Windows program as a zip to unpack into any folder: flood.exe with SDL.dll beside
# it, the README and the licence, and what SDL's licence (the LGPL 2.1) asks to ship with
# its library: the licence, SDL's README and the source that was built, as the tarball
# scripts/windows-sdl.sh made of it. Everything lies in one folder at the zip's top.
#
# The same source gives the same zip: the members in a fixed (sorted) order, each with
# the time SOURCE_DATE_EPOCH gives, or when it is unset the date of data/changelog's top
# entry (the release's date, which a tarball of the source keeps too), and nothing of
# the builder's own (owner, access times, time zone). CPack's ZIP generator and
# `cmake -E tar` take the order in which the folder lists its files and store the
# owner and the access and change times, so cpack runs this file a second time, as its
# External generator's script, which makes the zip with Info-ZIP's zip.
if(CPACK_TEMPORARY_DIRECTORY)
  # ---- run by cpack: the staged folder CPACK_TEMPORARY_DIRECTORY into the zip ----------
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
  else()
    set(epoch ${CPACK_FLOOD_RELEASE_EPOCH})
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "the zip's time must be seconds since 1970, not '${epoch}'")
  endif()
  if(NOT CPACK_FLOOD_ZIP)
    message(FATAL_ERROR "the Windows zip needs Info-ZIP's zip (package zip)")
  endif()
  get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} NAME)
  get_filename_component(staging ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
  file(GLOB_RECURSE members LIST_DIRECTORIES false RELATIVE ${staging} ${CPACK_TEMPORARY_DIRECTORY}/*)
  list(SORT members)
  set(zip ${staging}/${CPACK_PACKAGE_FILE_NAME}.zip)
  file(REMOVE ${zip})
  # zip stores a member's time as local time: in UTC it is the same for every builder.
  # -X leaves out the owner and the other times, -D the folders' own entries.
  execute_process(COMMAND touch -d @${epoch} -- ${members}
                  COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${staging})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${CPACK_FLOOD_ZIP} -q -X -D ${zip} -- ${members}
                  WORKING_DIRECTORY ${staging} RESULT_VARIABLE failed ERROR_VARIABLE said)
  if(failed)
    message(FATAL_ERROR "could not make ${zip}: ${said}")
  endif()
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

find_program(CPACK_FLOOD_ZIP zip)

set(CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
set(CPACK_PACKAGE_NAME flood)
set(CPACK_PACKAGE_FILE_NAME flood-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
