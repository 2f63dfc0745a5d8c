# The optional suites: tests (and the benchmarks beside them) that need more than the
# core packages. Each has a cache option FLOOD_<NAME>_TESTS:
#
#   AUTO  on where all it needs is found, otherwise off with one line that names what is
#         missing and what brings it
#   ON    required: configure stops with that line
#   OFF   left out
#   ""    as FLOOD_SUITES says
#
# FLOOD_SUITES (AUTO, ON or OFF; AUTO by default) gives each option its first value.
#
# A suite is declared, and decided, in one call, which sets FLOOD_<NAME>_ENABLED:
#
#   flood_suite(NAME "what it tests" [EVERY_BUILD] [NEEDS_OF KEY...] [WITH WORD=VALUE...]
#               [REQUIRES SUITE...]
#               [CHECK "thing" "what brings it" COMMAND...]
#               [PLATFORM PRESET [TARGET...]]
#               [FILE "thing" "what brings it" PATH_OR_GLOB]
#               [PROBE NAME "thing" COMMAND...])
#
# What it looks for first is in the table of needs (scripts/needs.txt): each program,
# header and python3 module of the lines whose FOR names the suite (or one KEY), found into
# its cache entry, and, where it is missing, named with its packages. WITH replaces each
# WORD, in capitals, in those lines (ARCH=armhf). Then, each clause in turn:
#   REQUIRES  suites declared before, which must be on
#   CHECK     a command that must succeed, once every tool is found
#   PLATFORM  another platform's build, which this build then brings up to date and
#             tests (tests/platforms/platforms.cmake): PRESET must configure here, and
#             each TARGET of it build (what a probe runs)
#   FILE      a file that must be there (a glob: one that matches), once every PLATFORM
#             clause's build is
#   PROBE     a command that shows a tool present but broken, run once all else but
#             the REQUIRES is there; what it says when it fails is named with the
#             packages of the table's probe:NAME
# In CHECK and PROBE commands @FLOOD_VARIABLE@ stands for that cache entry as found.
#
# flood_suite_summary() prints, at the end of configure, which suites are on and why the
# others are off; flood_suite_note(NAME TEXT) gives an enabled suite's line what it
# tests where that depends on the machine (the library under test, say). The optional suites run in the build without sanitizers: what they
# test (another platform's build, the package, the workflows) is the same whatever the
# host build, and the sanitizer build says so once here. An EVERY_BUILD suite (the
# program in a real window) runs in the sanitizer build too.
include_guard(GLOBAL)

set(FLOOD_SUITE_STATES AUTO ON OFF)
set(FLOOD_SUITES AUTO CACHE STRING "The first value of every optional suite's option: AUTO, ON or OFF")
set_property(CACHE FLOOD_SUITES PROPERTY STRINGS ${FLOOD_SUITE_STATES})
# The project's own table, which the set-up installs from; the suites' is that one too
# but where a test gives a table of its own.
cmake_path(SET FLOOD_OWN_NEEDS_TABLE NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../scripts/needs.txt)
set(FLOOD_NEEDS_TABLE ${FLOOD_OWN_NEEDS_TABLE} CACHE FILEPATH "The table of needs that the suites look through")
set(FLOOD_SUITE_CLAUSES REQUIRES CHECK PLATFORM FILE PROBE)

# The table's one reader, which also words what brings a thing (scripts/lib/needs.sh).
cmake_path(SET FLOOD_NEEDS_READER NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/needs.sh)

# Runs the table's reader with the arguments given (its command, the table, a thing) into
# `out`; a table that it cannot read stops configure with what it said.
function(flood_needs_run out)
  execute_process(COMMAND bash ${FLOOD_NEEDS_READER} ${ARGN}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE error)
  if(failed)
    string(STRIP "${error}" error)
    message(FATAL_ERROR "${error}")
  endif()
  set(${out} "${said}" PARENT_SCOPE)
endfunction()

# Reads the table of needs once: its "need" lines into the global properties
# FLOOD_NEED_<n>_FOR, _THING and _REMEDY (n from 0 to FLOOD_NEED_COUNT - 1; the remedy
# "package P" or "packages P and Q"), and its ARM architectures into
# FLOOD_ARM_ARCHITECTURES.
function(flood_needs_read)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${FLOOD_NEEDS_TABLE} ${FLOOD_NEEDS_READER})
  flood_needs_run(records suites ${FLOOD_NEEDS_TABLE})
  string(REPLACE "\n" ";" records "${records}")
  set(count 0)
  foreach(record IN LISTS records)
    string(REPLACE "\t" ";" fields "${record}")
    list(POP_FRONT fields kind)
    if(kind STREQUAL "arch")
      set_property(GLOBAL PROPERTY FLOOD_ARM_ARCHITECTURES ${fields})
    elseif(kind STREQUAL "need")
      list(POP_FRONT fields for thing remedy)
      string(REPLACE "," ";" for "${for}")
      set_property(GLOBAL PROPERTY FLOOD_NEED_${count}_FOR ${for})
      set_property(GLOBAL PROPERTY FLOOD_NEED_${count}_THING "${thing}")
      set_property(GLOBAL PROPERTY FLOOD_NEED_${count}_REMEDY "${remedy}")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY FLOOD_NEED_COUNT ${count})
endfunction()
flood_needs_read()

# What brings `thing` (program:NAME, header:PATH...), as the project's own table names
# it: "package P" or "packages P and Q", for a message outside the suites (a test's own,
# say), which names what the set-up installs.
function(flood_needs_named thing out)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FLOOD_OWN_NEEDS_TABLE})
  flood_needs_run(named named ${FLOOD_OWN_NEEDS_TABLE} ${thing})
  string(STRIP "${named}" named)
  set(${out} "${named}" PARENT_SCOPE)
endfunction()

# What brings THING of the table that configure reads (FLOOD_NEEDS_TABLE), as its first
# line naming it words it; empty when no line names it. For what stops configure outside
# a suite, such as a toolchain's tool.
function(flood_need_remedy out thing)
  get_property(count GLOBAL PROPERTY FLOOD_NEED_COUNT)
  set(${out} "" PARENT_SCOPE)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    get_property(named GLOBAL PROPERTY FLOOD_NEED_${index}_THING)
    if(named STREQUAL thing)
      get_property(remedy GLOBAL PROPERTY FLOOD_NEED_${index}_REMEDY)
      set(${out} "${remedy}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# The cache entry's name for a thing of the table: FLOOD_ and the name in capitals, '+'
# as X and other signs as _.
function(flood_need_variable name out)
  string(TOUPPER "${name}" name)
  string(REPLACE "+" "X" name "${name}")
  string(MAKE_C_IDENTIFIER "${name}" name)
  set(${out} FLOOD_${name} PARENT_SCOPE)
endfunction()

# `thing` is what is missing or broken, `remedy` what brings it (a package, a script).
function(flood_suite_lacks name thing remedy)
  set_property(GLOBAL APPEND PROPERTY FLOOD_SUITE_${name}_MISSING "${thing} (${remedy})")
  set_property(GLOBAL APPEND PROPERTY FLOOD_SUITE_${name}_LACKS "${thing}")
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

# Looks for each program, header and module of the table's lines for any of `keys`, the
# words of `with` (WORD=VALUE) replaced; names each one missing for the suite. Sets
# `found` false when one is missing, and `probes` to a NAME=REMEDY entry for each of the
# table's probe:NAME lines.
function(flood_suite_look name keys with found probes)
  get_property(count GLOBAL PROPERTY FLOOD_NEED_COUNT)
  set(all_found TRUE)
  set(probe_remedies "")
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    get_property(for GLOBAL PROPERTY FLOOD_NEED_${index}_FOR)
    set(wanted FALSE)
    foreach(key IN LISTS keys)
      if(key IN_LIST for)
        set(wanted TRUE)
      endif()
    endforeach()
    if(NOT wanted)
      continue()
    endif()
    get_property(thing GLOBAL PROPERTY FLOOD_NEED_${index}_THING)
    get_property(remedy GLOBAL PROPERTY FLOOD_NEED_${index}_REMEDY)
    # A thing named after a word whose value is unknown here cannot be looked for: it is
    # named as missing, the word in it.
    set(unnamed "")
    foreach(pair IN LISTS with)
      string(REGEX MATCH "^([^=]+)=(.*)$" matched "${pair}")
      set(word "${CMAKE_MATCH_1}")
      set(value "${CMAKE_MATCH_2}")
      string(FIND "${thing}" "${word}" at)
      if(value STREQUAL "" AND at GREATER -1)
        set(unnamed "${thing}")
        set(unnamed_word "${word}")
      endif()
      string(REPLACE "${word}" "${value}" thing "${thing}")
      string(REPLACE "${word}" "${value}" remedy "${remedy}")
    endforeach()
    if(unnamed)
      string(REGEX REPLACE "^[a-z]+:([A-Za-z0-9_]+=)?" "" unnamed "${unnamed}")
      flood_suite_lacks(${name} "${unnamed}, ${unnamed_word} unknown" "${remedy}")
      set(all_found FALSE)
      continue()
    endif()
    # The reader has checked that a thing is '-' or KIND:NAME.
    if(NOT thing MATCHES "^([a-z]+):(([A-Za-z0-9_]+)=)?(.+)$")
      continue()
    endif()
    set(kind ${CMAKE_MATCH_1})
    set(variable_name ${CMAKE_MATCH_3})
    set(names ${CMAKE_MATCH_4})
    string(REPLACE "|" ";" names "${names}")
    list(GET names 0 first)
    if(NOT variable_name)
      set(variable_name ${first})
    endif()
    flood_need_variable(${variable_name} variable)
    list(JOIN names " or " shown)
    if(kind STREQUAL "program")
      find_program(${variable} NAMES ${names})
      set(missing_thing "${shown}")
    elseif(kind STREQUAL "header")
      find_path(${variable} NAMES ${names})
      set(missing_thing "the header ${shown}")
    elseif(kind STREQUAL "python")
      # Debian's own python3, as the tests run it.
      flood_first_error(broken /usr/bin/python3 -c "import ${first}")
      set(${variable} TRUE)
      if(broken)
        set(${variable} FALSE)
      endif()
      set(missing_thing "python3's module ${first}")
    elseif(kind STREQUAL "probe")
      list(APPEND probe_remedies "${first}=${remedy}")
      continue()
    else()
      message(FATAL_ERROR "${FLOOD_NEEDS_TABLE}: no thing of the kind '${kind}' (program, header, python, probe)")
    endif()
    if(NOT ${variable})
      flood_suite_lacks(${name} "${missing_thing}" "${remedy}")
      set(all_found FALSE)
    endif()
  endforeach()
  set(${found} ${all_found} PARENT_SCOPE)
  set(${probes} "${probe_remedies}" PARENT_SCOPE)
endfunction()

# A CHECK or PROBE clause's command, @FLOOD_VARIABLE@ replaced by what was found.
function(flood_suite_command out)
  set(command "")
  foreach(word IN LISTS ARGN)
    string(CONFIGURE "${word}" word @ONLY)
    list(APPEND command "${word}")
  endforeach()
  set(${out} "${command}" PARENT_SCOPE)
endfunction()

# The clauses of a flood_suite call, in order: `kinds` the keyword of each, clause_<n>
# its words.
macro(flood_suite_split)
  # ARGN here is the calling function's.
  set(kinds "")
  set(flags "")
  set(count 0)
  set(current "")
  foreach(word IN LISTS ARGN)
    if(word STREQUAL "EVERY_BUILD")
      list(APPEND flags EVERY_BUILD)
      set(current "")
    elseif(word STREQUAL "NEEDS_OF" OR word STREQUAL "WITH")
      set(current option_${word})
      set(${current} "")
    elseif(word IN_LIST FLOOD_SUITE_CLAUSES)
      set(current clause_${count})
      set(${current} "")
      list(APPEND kinds ${word})
      math(EXPR count "${count} + 1")
    elseif(current)
      list(APPEND ${current} "${word}")
    else()
      message(FATAL_ERROR "flood_suite(${name}): '${word}' stands before any clause")
    endif()
  endforeach()
endmacro()

function(flood_suite name what)
  set(option FLOOD_${name}_TESTS)
  string(TOUPPER "${FLOOD_SUITES}" every_state)
  if(NOT every_state IN_LIST FLOOD_SUITE_STATES)
    message(FATAL_ERROR "FLOOD_SUITES is '${FLOOD_SUITES}'; it takes AUTO, ON or OFF")
  endif()
  # A plain configure's cache reads AUTO; a preset's FLOOD_SUITES=ON reads ON.
  set(${option} ${every_state} CACHE STRING "${what}: AUTO, ON or OFF; first as FLOOD_SUITES, and empty as it")
  set_property(CACHE ${option} PROPERTY STRINGS ${FLOOD_SUITE_STATES})
  string(TOUPPER "${${option}}" state)
  if(state STREQUAL "")
    set(state ${every_state})
  elseif(NOT state IN_LIST FLOOD_SUITE_STATES)
    message(FATAL_ERROR "${option} is '${${option}}'; it takes AUTO, ON or OFF")
  endif()
  set(option_NEEDS_OF ${name})
  set(option_WITH "")
  flood_suite_split()
  set(every_build FALSE)
  if("EVERY_BUILD" IN_LIST flags)
    set(every_build TRUE)
  endif()
  set_property(GLOBAL APPEND PROPERTY FLOOD_SUITE_NAMES ${name})
  set_property(GLOBAL PROPERTY FLOOD_SUITE_${name}_STATE ${state})
  set_property(GLOBAL PROPERTY FLOOD_SUITE_${name}_MISSING "")
  set_property(GLOBAL PROPERTY FLOOD_SUITE_${name}_LACKS "")

  set(enabled FALSE)
  if(state STREQUAL "OFF")
    set(reason "${option}=OFF")
  elseif(FLOOD_SANITIZE AND NOT every_build)
    set(reason "runs in the build without sanitizers")
  else()
    flood_suite_gather()
    get_property(missing GLOBAL PROPERTY FLOOD_SUITE_${name}_MISSING)
    get_property(lacks GLOBAL PROPERTY FLOOD_SUITE_${name}_LACKS)
    if(missing)
      list(JOIN missing ", " needs)
      set(line "${what} needs ${needs}")
      if(state STREQUAL "ON")
        message(FATAL_ERROR "${option}=ON, but ${line}")
      endif()
      message(STATUS "Suite ${name} off: ${line}; scripts/test.sh installs all of it")
      list(JOIN lacks ", " short)
      set(reason "lacks ${short}")
    else()
      set(enabled TRUE)
      set(reason "")
    endif()
  endif()
  set_property(GLOBAL PROPERTY FLOOD_SUITE_${name}_REASON "${reason}")
  set_property(GLOBAL PROPERTY FLOOD_SUITE_${name}_ENABLED ${enabled})
  set(FLOOD_${name}_ENABLED ${enabled} PARENT_SCOPE)
endfunction()

# flood_suite's looking, clause by clause (its variables seen from here): the suites
# required, whose own lines say what they lack, then the tools of the table, then the
# other clauses.
function(flood_suite_gather)
  set(all_there TRUE)
  set(builds_missing FALSE)
  foreach(pass REQUIRES TOOLS CHECK PLATFORM FILE PROBE)
    if(pass STREQUAL "TOOLS")
      flood_suite_look(${name} "${option_NEEDS_OF}" "${option_WITH}" tools_found probe_remedies)
      set(all_there ${tools_found})
      continue()
    endif()
    set(index 0)
    foreach(kind IN LISTS kinds)
      set(words ${clause_${index}})
      math(EXPR index "${index} + 1")
      if(NOT kind STREQUAL pass)
        continue()
      endif()
      if(kind STREQUAL "REQUIRES")
        foreach(required IN LISTS words)
          get_property(required_on GLOBAL PROPERTY FLOOD_SUITE_${required}_ENABLED)
          if(NOT required_on)
            flood_suite_lacks(${name} "the ${required} suite" "see its line")
          endif()
        endforeach()
      elseif(kind STREQUAL "CHECK")
        if(NOT tools_found)
          continue()
        endif()
        list(POP_FRONT words thing remedy)
        flood_suite_command(command ${words})
        execute_process(COMMAND ${command} RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
        if(failed)
          flood_suite_lacks(${name} "${thing}" "${remedy}")
        endif()
      elseif(kind STREQUAL "PLATFORM")
        list(POP_FRONT words preset)
        flood_platform(${preset} said BUILDING ${words})
        if(said)
          flood_suite_lacks(${name} "the ${preset} preset's build" "${said}")
          set(all_there FALSE)
          set(builds_missing TRUE)
        endif()
      elseif(kind STREQUAL "FILE")
        if(builds_missing)
          continue()
        endif()
        list(POP_FRONT words thing remedy)
        set(matched FALSE)
        if(EXISTS "${words}")
          set(matched TRUE)
        else()
          file(GLOB matched LIST_DIRECTORIES TRUE "${words}")
        endif()
        if(NOT matched)
          flood_suite_lacks(${name} "${thing}" "${remedy}")
          set(all_there FALSE)
        endif()
      elseif(kind STREQUAL "PROBE")
        if(NOT all_there)
          continue()
        endif()
        list(POP_FRONT words probe thing)
        set(remedy "")
        foreach(entry IN LISTS probe_remedies)
          if(entry MATCHES "^${probe}=(.*)$")
            set(remedy "${CMAKE_MATCH_1}")
          endif()
        endforeach()
        if(NOT remedy)
          message(FATAL_ERROR "flood_suite(${name}): ${FLOOD_NEEDS_TABLE} has no line for probe:${probe}")
        endif()
        flood_suite_command(command ${words})
        flood_first_error(broken ${command})
        if(broken)
          flood_suite_lacks(${name} "${thing} (it says: ${broken})" "${remedy}")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

function(flood_suite_note name text)
  set_property(GLOBAL PROPERTY FLOOD_SUITE_${name}_NOTE "${text}")
endfunction()

# A decided suite's state, wherever it was decided.
function(flood_suite_enabled name out)
  get_property(enabled GLOBAL PROPERTY FLOOD_SUITE_${name}_ENABLED)
  set(${out} ${enabled} PARENT_SCOPE)
endfunction()

function(flood_suite_summary)
  get_property(suites GLOBAL PROPERTY FLOOD_SUITE_NAMES)
  # A cross build declares none: its tests are all run from the host build.
  if(NOT suites)
    return()
  endif()
  message(STATUS "Optional suites:")
  foreach(name IN LISTS suites)
    get_property(enabled GLOBAL PROPERTY FLOOD_SUITE_${name}_ENABLED)
    get_property(reason GLOBAL PROPERTY FLOOD_SUITE_${name}_REASON)
    get_property(state GLOBAL PROPERTY FLOOD_SUITE_${name}_STATE)
    get_property(note GLOBAL PROPERTY FLOOD_SUITE_${name}_NOTE)
    if(enabled AND note)
      set(shown "on: ${note}")
    elseif(enabled)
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
