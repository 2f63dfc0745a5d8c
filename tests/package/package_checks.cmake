# The checks of a Debian package that ships, the same for every architecture: the
# native one (this folder's CMakeLists.txt) and each ARM one (../arm/CMakeLists.txt).
#
# flood_package_checks(PREFIX PRESET ARCH LABELS): the tests PREFIX<check> of the Debian
# package that the platform preset PRESET ships (../platforms/platforms.cmake), for the
# Debian architecture ARCH: its fields, files and dependencies, lintian's verdict, and its
# program's hardening against the flags that PRESET's build wrote; each with LABELS.
function(flood_package_checks prefix preset arch labels)
  set(here ${PROJECT_SOURCE_DIR}/tests/package)
  flood_platform_shipped(${preset} deb "\\.deb$")
  flood_platform_folder(${preset} build)
  flood_platform_properties(${preset} shipped)
  add_test(NAME ${prefix}DebianPackageFieldsAndFiles
           COMMAND bash ${here}/package_test.sh ${deb} ${build} ${arch} ${here}/expected-files.txt ${PROJECT_VERSION}
                   ${PROJECT_SOURCE_DIR})
  add_test(NAME ${prefix}DebianPackagePassesLintian COMMAND bash ${here}/lintian_test.sh ${deb} "${FLOOD_HOMEPAGE}")
  add_test(NAME ${prefix}ProgramIsHardened COMMAND bash ${here}/hardening_test.sh ${deb} ${build} ${arch})
  set_tests_properties(${prefix}DebianPackageFieldsAndFiles ${prefix}DebianPackagePassesLintian
                       ${prefix}ProgramIsHardened PROPERTIES LABELS "${labels}" ${shipped})
endfunction()
