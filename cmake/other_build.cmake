# flood_other_build(NAME DIR CONFIGURE... [ENV VAR=value...] [BYPRODUCTS file...]
#                   [AFTER command...])
#
# Builds this same source tree once more in DIR, for another platform, as part of the
# host build: configured with CONFIGURE (the cmake command line, without -S and -B),
# built every time the host build runs (it is cheap when nothing changed), then AFTER
# runs there. Under make the inner build shares the jobs of the build around it. Its
# configure writes to a log beside its stamps, whose end is shown only when it fails:
# what it checks, the checks that fail there as expected, and the ARM builds' table of
# suites, every one of them left out there, would only crowd the host build's output.
include_guard(GLOBAL)
include(ExternalProject)

function(flood_other_build name dir)
  cmake_parse_arguments(PARSE_ARGV 2 other "" "" "CONFIGURE;ENV;BYPRODUCTS;AFTER")
  set(env ${CMAKE_COMMAND} -E env ${other_ENV})
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(build ${env} $(MAKE))
  else()
    set(build ${env} ${CMAKE_COMMAND} --build <BINARY_DIR>)
  endif()
  set(after "")
  if(other_AFTER)
    set(after COMMAND ${env} ${other_AFTER})
  endif()
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${dir}
    CONFIGURE_COMMAND ${env} ${other_CONFIGURE} -S <SOURCE_DIR> -B <BINARY_DIR>
    BUILD_COMMAND ${build}
    ${after}
    INSTALL_COMMAND ""
    LOG_CONFIGURE TRUE
    LOG_MERGED_STDOUTERR TRUE
    LOG_OUTPUT_ON_FAILURE TRUE
    BUILD_ALWAYS TRUE
    BUILD_BYPRODUCTS ${other_BYPRODUCTS})
endfunction()
