# Run by cpack before it packs (CPACK_PROJECT_CONFIG_FILE, packaging.cmake): without
# SOURCE_DATE_EPOCH, the package's files take the release's time.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_FLOOD_RELEASE_EPOCH})
endif()
