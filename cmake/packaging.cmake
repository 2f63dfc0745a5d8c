# What `cmake --install` puts in place (the program and, beside it, a desktop entry, the
# icon, the AppStream metainfo, the manual page, the README, the changelog and the
# copyright file), and the Debian package that CPack makes of the same install tree.
include(GNUInstallDirs)

install(TARGETS flood RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripping install (CPack's, or `cmake --install --strip`) strips the program as
# dh_strip does: also without the .comment and .note sections that a plain strip keeps.
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note --strip-unneeded
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:flood>\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

set(flood_data ${PROJECT_SOURCE_DIR}/data)
install(FILES ${flood_data}/flood.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icons are committed, made by scripts/screenshot.sh from a frame of a real run, so
# that a build needs no image tools.
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${flood_data}/icons/${size}x${size}/flood.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The changelog's top entry is this release: the metainfo gives its date as YYYY-MM-DD.
include(${PROJECT_SOURCE_DIR}/cmake/changelog.cmake)
set(flood_changelog ${flood_data}/changelog)
flood_release_date(${flood_changelog} FLOOD_RELEASE_DATE FLOOD_RELEASE_EPOCH)

# Debian installs the manual page and the changelog compressed, with gzip -9n: no name
# and no time stamp in the header, so that the same text always gives the same bytes.
find_program(FLOOD_GZIP gzip REQUIRED)
function(flood_gzip input output)
  execute_process(COMMAND ${FLOOD_GZIP} -9n --stdout ${input} OUTPUT_FILE ${output} COMMAND_ERROR_IS_FATAL ANY)
endfunction()
configure_file(${flood_data}/flood.6.in ${PROJECT_BINARY_DIR}/flood.6 @ONLY)
flood_gzip(${PROJECT_BINARY_DIR}/flood.6 ${PROJECT_BINARY_DIR}/flood.6.gz)
install(FILES ${PROJECT_BINARY_DIR}/flood.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
flood_gzip(${flood_changelog} ${PROJECT_BINARY_DIR}/changelog.gz)

# The software centres' listing, with this release and, once the project has a web
# address, its homepage: a release gives it as -DFLOOD_HOMEPAGE=https://…, which is then
# also the package's Homepage field. While there is none, the listing names none, and
# AppStream 1.0 warns of that.
set(FLOOD_HOMEPAGE "" CACHE STRING "The project's web address, for the metainfo and the package; empty while it has none")
set(flood_homepage_url "")
if(NOT FLOOD_HOMEPAGE STREQUAL "")
  # Blanks, quotes and angle brackets are in no address: one of them is a typing error.
  if(NOT FLOOD_HOMEPAGE MATCHES "^https?://[^ \t\r\n<>\"]+$")
    message(FATAL_ERROR "FLOOD_HOMEPAGE is not a plain http:// or https:// address: ${FLOOD_HOMEPAGE}")
  endif()
  string(REPLACE "&" "&amp;" xml_homepage "${FLOOD_HOMEPAGE}")
  set(flood_homepage_url "  <url type=\"homepage\">${xml_homepage}</url>")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${FLOOD_HOMEPAGE}")
endif()
set(flood_metainfo org.example.flood.metainfo.xml)
configure_file(${flood_data}/${flood_metainfo}.in ${PROJECT_BINARY_DIR}/${flood_metainfo} @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${flood_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian's doc/<package>/ holds the changelog and the licence as a machine-readable
# copyright file; the package is made from these same rules, so they are there everywhere.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/changelog.gz ${flood_data}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
the size of the next generation and of the largest one so far, the number of
cells filled and the time taken. The last picture stays until the window is
closed.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# A cross build is packaged for the Debian architecture that its toolchain builds for
# (cmake/arm-toolchain.cmake); a native one for dpkg's own. The file takes Debian's name
# for it, which ships (cmake/shipped-files.cmake); where dpkg cannot name the
# architecture, CPack's own, and nothing ships.
include(${CMAKE_CURRENT_LIST_DIR}/debian-arch.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/shipped-files.cmake)
flood_debian_arch(flood_package_arch)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(flood_package_arch)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${flood_package_arch})
  set(CPACK_DEBIAN_FILE_NAME flood_${PROJECT_VERSION}_${flood_package_arch}.deb)
  flood_ships(${PROJECT_BINARY_DIR}/${CPACK_DEBIAN_FILE_NAME})
endif()
# The dependencies are those of the binary as built: the SDL 1.2 runtime it was linked
# against, whichever package provides it, and the C and C++ runtimes.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A package packed without SOURCE_DATE_EPOCH (a preset's, by hand or by the test command)
# gives its files the release's time, the changelog's (FLOOD_RELEASE_EPOCH, above), as the
# Windows zip does; the release test takes that time too.
set(CPACK_FLOOD_RELEASE_EPOCH ${FLOOD_RELEASE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package-time.cmake)
# CPack's Installed-Size follows the filesystem it staged on: the package is written
# again with dpkg's, once it is packed (installed-size.cmake).
find_program(FLOOD_TAR tar REQUIRED)
find_program(FLOOD_FIND find REQUIRED)
set(CPACK_FLOOD_TAR ${FLOOD_TAR})
set(CPACK_FLOOD_FIND ${FLOOD_FIND})
set(CPACK_FLOOD_GZIP ${FLOOD_GZIP})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/installed-size.cmake)
include(CPack)
