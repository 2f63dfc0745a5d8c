# Where the tests find what other presets built: each preset's folder as CMakePresets.json
# gives it (a preset's binaryDir, or the one it inherits, with ${sourceDir} and
# ${presetName} filled in), the one place that names it.
#
#   flood_preset_folder(VARIABLE PRESET "what the tests take from there")
#
# makes the cache entry VARIABLE, a path that a builder may set to another folder, whose
# first value is PRESET's folder.
include_guard(GLOBAL)
file(READ ${PROJECT_SOURCE_DIR}/CMakePresets.json flood_presets_json)

# flood_preset_binary_dir(PRESET OUT): PRESET's binaryDir as written, its own or the first
# that it inherits; empty when it has none.
function(flood_preset_binary_dir preset out)
  string(JSON count LENGTH "${flood_presets_json}" configurePresets)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON name GET "${flood_presets_json}" configurePresets ${index} name)
    if(NOT name STREQUAL preset)
      continue()
    endif()
    string(JSON dir ERROR_VARIABLE none GET "${flood_presets_json}" configurePresets ${index} binaryDir)
    if(NOT none)
      set(${out} "${dir}" PARENT_SCOPE)
      return()
    endif()
    # One parent is a string, several a list, searched in order as CMake does.
    string(JSON parents ERROR_VARIABLE none GET "${flood_presets_json}" configurePresets ${index} inherits)
    if(none)
      break()
    endif()
    string(JSON kind TYPE "${flood_presets_json}" configurePresets ${index} inherits)
    if(kind STREQUAL "ARRAY")
      string(JSON parents_count LENGTH "${flood_presets_json}" configurePresets ${index} inherits)
      math(EXPR parents_last "${parents_count} - 1")
      set(parents "")
      foreach(parent_index RANGE ${parents_last})
        string(JSON parent GET "${flood_presets_json}" configurePresets ${index} inherits ${parent_index})
        list(APPEND parents ${parent})
      endforeach()
    endif()
    foreach(parent IN LISTS parents)
      flood_preset_binary_dir(${parent} dir)
      if(dir)
        set(${out} "${dir}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
    break()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(flood_preset_folder variable preset doc)
  flood_preset_binary_dir(${preset} dir)
  if(NOT dir)
    message(FATAL_ERROR "CMakePresets.json gives the preset ${preset} no folder (binaryDir)")
  endif()
  string(REPLACE "\${sourceDir}" "${PROJECT_SOURCE_DIR}" dir "${dir}")
  string(REPLACE "\${presetName}" "${preset}" dir "${dir}")
  set(${variable} ${dir} CACHE PATH "The ${preset} preset's folder: ${doc}")
endfunction()
