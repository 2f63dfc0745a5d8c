# The one way a zip of the release is written, so that the same files give the same
# bytes for every builder: the Windows program's and the page's, each through CPack
# (cmake/zip-package.cmake). The members lie in one folder at the zip's
# top and come in a fixed (sorted) order, each with the one given time and the modes
# that the files have, less any write but the owner's; nothing of the builder's own
# (owner, access times, time zone) goes in, nor the folders' own entries. CPack's ZIP
# generator and `cmake -E tar` take the order in which the folder lists its files and
# store the owner and the access and change times, so Info-ZIP's zip packs it.

# flood_reproducible_zip(ZIP FOLDER EPOCH REMEDY): FOLDER's files, under FOLDER's name,
# into ZIP, each with the time EPOCH (seconds since 1970); REMEDY is what brings zip,
# named where it is missing.
function(flood_reproducible_zip zip folder epoch remedy)
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "the zip's time must be seconds since 1970, not '${epoch}'")
  endif()
  find_program(FLOOD_ZIP_PROGRAM zip)
  if(NOT FLOOD_ZIP_PROGRAM)
    message(FATAL_ERROR "a reproducible zip needs Info-ZIP's zip (${remedy})")
  endif()
  get_filename_component(parent ${folder} DIRECTORY)
  file(GLOB_RECURSE members LIST_DIRECTORIES false RELATIVE ${parent} ${folder}/*)
  if(NOT members)
    message(FATAL_ERROR "no file to zip in ${folder}")
  endif()
  list(SORT members)
  file(REMOVE ${zip})
  # zip stores a member's time as local time: in UTC it is the same for every builder.
  # -X leaves out the owner and the other times, -D the folders' own entries.
  execute_process(COMMAND chmod u+rw,go-w,a+rX -- ${members}
                  COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${parent})
  execute_process(COMMAND touch -d @${epoch} -- ${members}
                  COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${parent})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${FLOOD_ZIP_PROGRAM} -q -X -D ${zip} -- ${members}
                  WORKING_DIRECTORY ${parent} RESULT_VARIABLE failed ERROR_VARIABLE said)
  if(failed)
    message(FATAL_ERROR "could not make ${zip}: ${said}")
  endif()
endfunction()

