# A zip that ships, made by CPack's External generator: the staged install tree, in one
# folder of the zip's name at its top, written as cmake/reproducible-zip.cmake writes
# every zip of the release; beside it, each file that ships as it is. The same source
# gives the same zip: each member with the time SOURCE_DATE_EPOCH gives, or when it is
# unset the time of data/changelog's top entry (the release's, which a tarball of the
# source keeps too). The package step makes the zip and those files, and names them all.
#
#   flood_zip_package(NAME [BESIDE FILE SHIPPED_NAME]...)
#
# is called by the build once its install rules are in place: NAME.zip, and each FILE
# shipped as SHIPPED_NAME, all in this build's folder and in its list of the files that
# ship (cmake/shipped-files.cmake). cpack runs this file a second time, as the External
# generator's script, to write them.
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
  flood_reproducible_zip(${zip} ${CPACK_TEMPORARY_DIRECTORY} ${epoch} "${CPACK_FLOOD_ZIP_REMEDY}")
  set(built ${zip})
  set(beside ${CPACK_FLOOD_BESIDE})
  while(beside)
    list(POP_FRONT beside file shipped_name)
    file(COPY_FILE ${file} ${staging}/${shipped_name})
    list(APPEND built ${staging}/${shipped_name})
  endwhile()
  set(CPACK_EXTERNAL_BUILT_PACKAGES ${built})
  return()
endif()

# ---- included by the build -------------------------------------------------------------
include_guard(GLOBAL)
# A macro: CPack takes its settings from the scope that includes it.
macro(flood_zip_package name)
  cmake_parse_arguments(zip_package "" "" "BESIDE" ${ARGN})
  # The release's time: that of the changelog's top entry.
  include(${PROJECT_SOURCE_DIR}/cmake/changelog.cmake)
  flood_release_date(${PROJECT_SOURCE_DIR}/data/changelog zip_package_date CPACK_FLOOD_RELEASE_EPOCH)
  set(CPACK_FLOOD_ZIP_WRITER ${PROJECT_SOURCE_DIR}/cmake/reproducible-zip.cmake)
  # What brings zip, for the writer's error where it is missing: the table's line for it.
  flood_needs_named(program:zip CPACK_FLOOD_ZIP_REMEDY)
  set(CPACK_FLOOD_BESIDE ${zip_package_BESIDE})
  include(${PROJECT_SOURCE_DIR}/cmake/shipped-files.cmake)
  flood_ships(${PROJECT_BINARY_DIR}/${name}.zip)
  set(zip_package_beside ${zip_package_BESIDE})
  while(zip_package_beside)
    list(POP_FRONT zip_package_beside zip_package_file zip_package_shipped)
    flood_ships(${PROJECT_BINARY_DIR}/${zip_package_shipped})
  endwhile()
  set(CPACK_GENERATOR External)
  set(CPACK_EXTERNAL_ENABLE_STAGING ON)
  set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/zip-package.cmake)
  set(CPACK_PACKAGE_NAME flood)
  set(CPACK_PACKAGE_FILE_NAME ${name})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
endmacro()
