# The page as it ships: its folder to serve (index.html beside flood.js and flood.wasm),
# zipped with one folder at the zip's top as cmake/zip-package.cmake writes it, and
# beside the zip the page that opens from a file, which holds the program itself.
include(${PROJECT_SOURCE_DIR}/cmake/shipped-names.cmake)
list(TRANSFORM FLOOD_PAGE_SERVED_FILES PREPEND ${PROJECT_BINARY_DIR}/ OUTPUT_VARIABLE served_files)
install(FILES ${served_files} DESTINATION .)

include(${PROJECT_SOURCE_DIR}/cmake/zip-package.cmake)
flood_zip_package(${FLOOD_PAGE_ZIP_NAME} BESIDE ${PROJECT_BINARY_DIR}/${FLOOD_PAGE_FILE} ${FLOOD_PAGE_FILE_NAME})
