# The other platforms' builds that this build tests: each is its preset's own build
# (CMakePresets.json), in the preset's own folder, and this build brings it up to date
# itself, through the preset's workflow (configure, build, package), so that what the
# tests take from it is what the sources make now, and what ships.
#
#   flood_platform(PRESET OK [BUILDING TARGET...])
#       configures PRESET now, once in a configure of this build, so that the list of
#       the files that it ships is there (cmake/shipped-files.cmake), and builds each
#       TARGET of it (what a suite's probe runs); OK is empty, or what went wrong, with
#       the log that says all of it. From then on:
#         - the target flood_platform_<PRESET> runs PRESET's workflow at every build of
#           this one (workflow.sh), which costs seconds where nothing
#           changed; a target that takes PRESET's files depends on it;
#         - flood_platform_folder(PRESET OUT) gives PRESET's folder, and
#           flood_platform_shipped(PRESET OUT [REGEX]) the files that it ships (those
#           whose name matches REGEX);
#         - flood_platform_properties(PRESET OUT) gives the test properties of a test
#           that takes PRESET's files: it requires the fixture whose set-up checks that
#           each file is newer than every source (a test run on files that the last
#           build left, after an edit, fails there and does not run);
#           flood_platform_fixture(PRESET OUT) names that fixture alone.
#   flood_platform_guards()
#       adds those set-ups, one for each PRESET that a test requires.
include_guard(GLOBAL)
include(${PROJECT_SOURCE_DIR}/cmake/shipped-files.cmake)

# Where CMakePresets.json builds its presets, each in a folder of its name below this one
# (the base preset's binaryDir, as preset_folder in scripts/lib/presets.sh, which the
# workflow's step takes, finds it), and the cmake that configures them here and builds
# what a probe runs: configure's tests give fakes of both.
set(FLOOD_PRESETS_FOLDER ${PROJECT_SOURCE_DIR}/build CACHE PATH
    "Where CMakePresets.json builds its presets, each in a folder of its name")
set(FLOOD_PRESETS_CMAKE ${CMAKE_COMMAND} CACHE FILEPATH
    "The cmake that configures the platforms' presets from this configure")
set(FLOOD_PLATFORM_LOGS ${PROJECT_BINARY_DIR}/platforms)
set(FLOOD_PLATFORM_WORKFLOW ${CMAKE_CURRENT_LIST_DIR}/workflow.sh)
set(FLOOD_PLATFORM_GUARD ${CMAKE_CURRENT_LIST_DIR}/up_to_date.sh)

function(flood_platform_folder preset out)
  set(${out} ${FLOOD_PRESETS_FOLDER}/${preset} PARENT_SCOPE)
endfunction()

# What a failed configure of a preset said first: the message of its first CMake Error,
# its lines (which CMake wraps) joined, else its first line that names an error.
function(flood_platform_first_error log out)
  file(STRINGS ${log} lines)
  set(first "")
  set(message "")
  set(in_error FALSE)
  foreach(line IN LISTS lines)
    if(in_error AND line MATCHES "^  +([^ ].*)$")
      string(APPEND message " ${CMAKE_MATCH_1}")
    elseif(in_error AND message)
      break()
    elseif(line MATCHES "^CMake Error")
      set(in_error TRUE)
    elseif(NOT first AND line MATCHES "[Ee]rror")
      string(STRIP "${line}" first)
    endif()
  endforeach()
  if(message)
    string(STRIP "${message}" first)
  endif()
  # A list's separator would cut the message where a suite's line takes it.
  string(REPLACE ";" "," first "${first}")
  set(${out} "${first}" PARENT_SCOPE)
endfunction()

function(flood_platform preset ok)
  cmake_parse_arguments(PARSE_ARGV 2 platform "" "" "BUILDING")
  get_property(done GLOBAL PROPERTY FLOOD_PLATFORM_${preset}_OK SET)
  if(done)
    get_property(said GLOBAL PROPERTY FLOOD_PLATFORM_${preset}_OK)
    set(${ok} "${said}" PARENT_SCOPE)
    return()
  endif()
  flood_platform_folder(${preset} folder)
  set(list ${folder}/${FLOOD_SHIPPED_LIST_NAME})
  set(log ${FLOOD_PLATFORM_LOGS}/${preset}-configure.log)
  file(MAKE_DIRECTORY ${FLOOD_PLATFORM_LOGS})
  set(said "")
  execute_process(COMMAND ${FLOOD_PRESETS_CMAKE} --preset ${preset} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_FILE ${log} ERROR_FILE ${log} RESULT_VARIABLE failed)
  if(failed)
    flood_platform_first_error(${log} first)
    set(said "its configure says: ${first}, and all that it said is in ${log}")
  elseif(NOT EXISTS ${list})
    set(said "its configure wrote no ${list}")
  elseif(platform_BUILDING)
    set(log ${FLOOD_PLATFORM_LOGS}/${preset}-building.log)
    execute_process(COMMAND ${FLOOD_PRESETS_CMAKE} --build ${folder} --target ${platform_BUILDING}
                    OUTPUT_FILE ${log} ERROR_FILE ${log} RESULT_VARIABLE failed)
    if(failed)
      set(said "building ${platform_BUILDING} there failed, and all that it said is in ${log}")
    endif()
  endif()
  set_property(GLOBAL PROPERTY FLOOD_PLATFORM_${preset}_OK "${said}")
  set(${ok} "${said}" PARENT_SCOPE)
  if(said)
    return()
  endif()

  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} shipped)
  set_property(GLOBAL PROPERTY FLOOD_PLATFORM_${preset}_SHIPPED ${shipped})
  add_custom_target(flood_platform_${preset} ALL
                    COMMAND bash ${FLOOD_PLATFORM_WORKFLOW} ${preset} ${FLOOD_PLATFORM_LOGS}/${preset}-workflow.log
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    BYPRODUCTS ${shipped}
                    COMMENT "Bringing the ${preset} preset's build up to date"
                    VERBATIM)
endfunction()

function(flood_platform_shipped preset out)
  get_property(shipped GLOBAL PROPERTY FLOOD_PLATFORM_${preset}_SHIPPED)
  if(ARGC GREATER 2)
    list(FILTER shipped INCLUDE REGEX "${ARGV2}")
  endif()
  set(${out} ${shipped} PARENT_SCOPE)
endfunction()

# The fixture whose set-up checks PRESET's files, for a test that requires several.
function(flood_platform_fixture preset out)
  set_property(GLOBAL APPEND PROPERTY FLOOD_PLATFORMS_GUARDED ${preset})
  set(${out} flood_platform_${preset} PARENT_SCOPE)
endfunction()

function(flood_platform_properties preset out)
  flood_platform_fixture(${preset} fixture)
  set(${out} FIXTURES_REQUIRED ${fixture} PARENT_SCOPE)
endfunction()

function(flood_platform_guards)
  get_property(presets GLOBAL PROPERTY FLOOD_PLATFORMS_GUARDED)
  list(REMOVE_DUPLICATES presets)
  foreach(preset IN LISTS presets)
    flood_platform_folder(${preset} folder)
    set(test PlatformFilesAreNewerThanTheSources.${preset})
    add_test(NAME ${test} COMMAND bash ${FLOOD_PLATFORM_GUARD} ${folder}/${FLOOD_SHIPPED_LIST_NAME}
                                       ${PROJECT_SOURCE_DIR})
    set_tests_properties(${test} PROPERTIES FIXTURES_SETUP flood_platform_${preset} LABELS platforms)
  endforeach()
endfunction()
