# What `cmake --install` puts in place (the program and, beside it, a desktop entry, the
# icon, the manual page, the README and the licence), and the Debian package that CPack
# makes of the same install tree.
include(GNUInstallDirs)

install(TARGETS flood RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(flood_data ${PROJECT_SOURCE_DIR}/data)
install(FILES ${flood_data}/flood.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icons are committed, made by scripts/screenshot.sh from a frame of a real run, so
# that a build needs no image tools.
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${flood_data}/icons/${size}x${size}/flood.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
configure_file(${flood_data}/flood.6.in ${PROJECT_BINARY_DIR}/flood.6 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/flood.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian keeps a package's licence in doc/<package>/copyright; the package is made from
# these same rules, so the file has that name everywhere.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME flood)
set(CPACK_PACKAGE_VENDOR "The flood developers")
set(CPACK_PACKAGE_CONTACT "The flood developers <flood@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "breadth-first flood fill shown one generation per frame")
# Debian shows the long description as it stands, so its lines are kept short.
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop demonstration of wavefront propagation. One 800 x 600 window
shows a grid of 480,000 cells, one pixel each: 160,000 random obstacles are
painted red, and the free region around a random start cell is filled
breadth-first in blue, one generation per displayed frame, so the blue front
can be watched growing outward from the start. Three lines in the corner show
the size of the next generation, the largest so far, the number of cells
filled and the time taken. The last picture stays until the window is closed.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are those of the binary as built: the SDL 1.2 runtime it was linked
# against, whichever package provides it, and the C and C++ runtimes.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
