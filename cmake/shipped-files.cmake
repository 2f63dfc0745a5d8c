# The files that this build's package step makes, the files that ship, named once: at
# configure time the build writes their paths into the list FLOOD_SHIPPED_LIST beside
# them, one absolute path a line. Whoever takes this build's files reads that list: the
# builds that test them (tests/platform_builds.cmake), the platform scripts and through
# them the release (scripts/lib/presets.sh). Nobody else says what the files are called.
#
#   flood_ships(FILE...)   adds each FILE, a path in this build's folder, to the list
include_guard(GLOBAL)

# The list's name, in every build's folder; scripts/lib/presets.sh reads it under the same.
set(FLOOD_SHIPPED_LIST_NAME shipped-files.txt)
set(FLOOD_SHIPPED_LIST ${PROJECT_BINARY_DIR}/${FLOOD_SHIPPED_LIST_NAME})

function(flood_ships)
  set_property(GLOBAL APPEND PROPERTY FLOOD_SHIPPED_FILES ${ARGN})
endfunction()

# The list is written once configure has seen every file, and only when it changed: a
# build that tests this one reconfigures when the list does.
function(flood_write_shipped_list)
  get_property(files GLOBAL PROPERTY FLOOD_SHIPPED_FILES)
  set(content "")
  foreach(file IN LISTS files)
    string(APPEND content "${file}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${FLOOD_SHIPPED_LIST} CONTENT "${content}" @ONLY)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL flood_write_shipped_list)
