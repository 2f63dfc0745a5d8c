# The page as it ships: its folder to serve (index.html beside flood.js and flood.wasm),
# zipped with one folder at the zip's top as cmake/zip-package.cmake writes it, and
# beside the zip the page that opens from a file, which holds the program itself; the
# page's platform part (src/platform/web/) names the files that it makes.
get_property(served_files GLOBAL PROPERTY FLOOD_PAGE_SERVED_FILES)
get_property(page_file GLOBAL PROPERTY FLOOD_PAGE_FILE)
install(FILES ${served_files} DESTINATION .)

include(${PROJECT_SOURCE_DIR}/cmake/zip-package.cmake)
flood_zip_package(flood-${PROJECT_VERSION}-web BESIDE ${page_file} flood-${PROJECT_VERSION}.html)
