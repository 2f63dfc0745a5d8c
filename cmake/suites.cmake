# The optional suites: tests (and the benchmarks beside them) that need more than the
# core packages. Each has a cache option FLOOD_<NAME>_TESTS:
#
#   AUTO  (the default) on where all it needs is found, otherwise off with one line that
#         names what is missing and what brings it
#   ON    required: configure stops with that line
#   OFF   left out
#
# A suite is declared, told what it lacks, then decided:
#
#   flood_suite(WEB "the page in headless Chromium" [EVERY_BUILD])
#   flood_suite_needs(WEB "emcmake" "package emscripten")      once per missing thing
#   flood_suite_decide(WEB)                                    sets FLOOD_WEB_ENABLED
#
# flood_suite_summary() prints, at the end of configure, which suites are on and why the
# others are off. The optional suites run in the build without sanitizers: what they
# test (another platform's build, the package, the workflows) is the same whatever the
# host build, and the sanitizer build says so once here. An EVERY_BUILD suite (the
# program in a real window) runs in the sanitizer build too.
include_guard(GLOBAL)

set(FLOOD_SUITE_STATES AUTO ON OFF)

function(flood_suite name what)
  cmake_parse_arguments(PARSE_ARGV 2 suite "EVERY_BUILD" "" "")
  set_property(GLOBAL PROPERTY FLOOD_SUITE_${name}_EVERY_BUILD ${suite_EVERY_BUILD})
  set(option FLOOD_${name}_TESTS)
  set(${option} AUTO CACHE STRING "${what}: AUTO, ON or OFF")
  set_property(CACHE ${option} PROPERTY STRINGS ${FLOOD_SUITE_STATES})
  string(TOUPPER "${${option}}" state)
  if(NOT state IN_LIST FLOOD_SUITE_STATES)
    message(FATAL_ERROR "${option} is '${${option}}'; it takes AUTO, ON or OFF")
  endif()
  set_property(GLOBAL APPEND PROPERTY FLOOD_SUITES ${name})
  set_property(GLOBAL PROPERTY FLOOD_SUITE_${name}_WHAT "${what}")
  set_property(GLOBAL PROPERTY FLOOD_SUITE_${name}_MISSING "")
  set_property(GLOBAL PROPERTY FLOOD_SUITE_${name}_LACKS "")
  set_property(GLOBAL PROPERTY FLOOD_SUITE_${name}_REASON "")
endfunction()

# True when the suite is worth looking into: not OFF, and not the sanitizer build. Lets a
# suite skip looking for its tools when it is left out anyway.
function(flood_suite_wanted name out)
  string(TOUPPER "${FLOOD_${name}_TESTS}" state)
  get_property(every_build GLOBAL PROPERTY FLOOD_SUITE_${name}_EVERY_BUILD)
  if(state STREQUAL "OFF" OR (FLOOD_SANITIZE AND NOT every_build))
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# `thing` is what is missing or broken, `remedy` what brings it (a package, a script).
function(flood_suite_needs name thing remedy)
  set_property(GLOBAL APPEND PROPERTY FLOOD_SUITE_${name}_MISSING "${thing} (${remedy})")
  set_property(GLOBAL APPEND PROPERTY FLOOD_SUITE_${name}_LACKS "${thing}")
endfunction()

function(flood_suite_decide name)
  string(TOUPPER "${FLOOD_${name}_TESTS}" state)
  get_property(what GLOBAL PROPERTY FLOOD_SUITE_${name}_WHAT)
  get_property(missing GLOBAL PROPERTY FLOOD_SUITE_${name}_MISSING)
  get_property(lacks GLOBAL PROPERTY FLOOD_SUITE_${name}_LACKS)
  get_property(every_build GLOBAL PROPERTY FLOOD_SUITE_${name}_EVERY_BUILD)
  set(enabled FALSE)
  if(state STREQUAL "OFF")
    set(reason "FLOOD_${name}_TESTS=OFF")
  elseif(FLOOD_SANITIZE AND NOT every_build)
    set(reason "runs in the build without sanitizers")
  elseif(missing)
    list(JOIN missing ", " needs)
    set(line "${what} needs ${needs}")
    if(state STREQUAL "ON")
      message(FATAL_ERROR "FLOOD_${name}_TESTS=ON, but ${line}")
    endif()
    message(STATUS "Suite ${name} off: ${line}; scripts/test.sh installs all of it")
    list(JOIN lacks ", " short)
    set(reason "lacks ${short}")
  else()
    set(enabled TRUE)
    set(reason "")
  endif()
  set_property(GLOBAL PROPERTY FLOOD_SUITE_${name}_REASON "${reason}")
  set_property(GLOBAL PROPERTY FLOOD_SUITE_${name}_ENABLED ${enabled})
  set(FLOOD_${name}_ENABLED ${enabled} PARENT_SCOPE)
endfunction()

# A decided suite's state, wherever it was decided.
function(flood_suite_enabled name out)
  get_property(enabled GLOBAL PROPERTY FLOOD_SUITE_${name}_ENABLED)
  set(${out} ${enabled} PARENT_SCOPE)
endfunction()

# What `command` said when it failed, for a tool that is present but broken: its first
# line that names an error (a traceback's last line among them), else its first line;
# empty when it succeeded.
function(flood_first_error out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
  set(${out} "" PARENT_SCOPE)
  if(NOT failed)
    return()
  endif()
  string(REPLACE ";" "," said "${said}")
  string(REPLACE "\n" ";" lines "${said}")
  list(FILTER lines EXCLUDE REGEX "^[ \t]*$")
  set(first "exit status ${failed}")
  if(lines)
    list(GET lines 0 first)
  endif()
  foreach(line IN LISTS lines)
    if(line MATCHES "([Ee]rror|Exception)" AND NOT line MATCHES "^Traceback")
      set(first "${line}")
      break()
    endif()
  endforeach()
  string(STRIP "${first}" first)
  set(${out} "${first}" PARENT_SCOPE)
endfunction()

function(flood_suite_summary)
  get_property(suites GLOBAL PROPERTY FLOOD_SUITES)
  # A cross build declares none: its tests are all run from the host build.
  if(NOT suites)
    return()
  endif()
  message(STATUS "Optional suites:")
  foreach(name IN LISTS suites)
    get_property(enabled GLOBAL PROPERTY FLOOD_SUITE_${name}_ENABLED)
    get_property(reason GLOBAL PROPERTY FLOOD_SUITE_${name}_REASON)
    string(TOUPPER "${FLOOD_${name}_TESTS}" state)
    if(enabled)
      set(shown "on")
    else()
      set(shown "off: ${reason}")
    endif()
    string(LENGTH "${name}" length)
    math(EXPR pad "11 - ${length}")
    string(REPEAT " " ${pad} padding)
    message(STATUS "  ${name}${padding}${state}  ${shown}")
  endforeach()
endfunction()
