# Cross-builds the program for one of Debian's ARM architectures, FLOOD_DEBIAN_ARCH (the
# arch line of scripts/needs.txt), with Debian's cross toolchain
# (crossbuild-essential-<arch>), against that architecture's SDL 1.2, which multiarch
# installs beside the host's. The unit tests of such a build run on the host under
# qemu-user, through the emulator that the tests' own CMake gives them
# (tests/arm/target): the program and its package need none. The presets of the
# architectures' names give the architecture:
#
#   cmake --preset arm64      (cmake -DFLOOD_DEBIAN_ARCH=arm64 --toolchain cmake/arm-toolchain.cmake)
#
# Included without FLOOD_DEBIAN_ARCH, it only defines flood_arm_names, for the host
# build's tests of the ARM builds.

# flood_arm_names(ARCH): the names that Debian's architecture ARCH goes by, as
#   FLOOD_ARM_TRIPLET  its multiarch triplet (aarch64-linux-gnu, arm-linux-gnueabihf): the
#                      cross compilers' prefix and the folder of its libraries
#   FLOOD_ARM_CPU      the processor (aarch64, arm)
#   FLOOD_ARM_QEMU     the user-mode emulator that runs its programs (qemu-aarch64, qemu-arm)
# dpkg-architecture knows them; the triplet is empty when it cannot be asked.
function(flood_arm_names arch)
  execute_process(COMMAND dpkg-architecture -a ${arch} -qDEB_HOST_MULTIARCH
                  OUTPUT_VARIABLE triplet OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed)
    set(triplet "")
  endif()
  string(REGEX REPLACE "-.*" "" cpu "${triplet}")
  set(FLOOD_ARM_TRIPLET "${triplet}" PARENT_SCOPE)
  set(FLOOD_ARM_CPU "${cpu}" PARENT_SCOPE)
  set(FLOOD_ARM_QEMU "qemu-${cpu}" PARENT_SCOPE)
endfunction()

if(NOT FLOOD_DEBIAN_ARCH)
  return()
endif()
# The checks that build a test project read this file again there, with the architecture.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FLOOD_DEBIAN_ARCH)

flood_arm_names(${FLOOD_DEBIAN_ARCH})
if(NOT FLOOD_ARM_TRIPLET)
  # What brings dpkg-architecture is the table of needs', read only to say so.
  include(${CMAKE_CURRENT_LIST_DIR}/suites.cmake)
  flood_need_remedy(remedy program:dpkg-architecture)
  message(FATAL_ERROR "dpkg-architecture cannot name the architecture '${FLOOD_DEBIAN_ARCH}' (${remedy})")
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${FLOOD_ARM_CPU})
set(CMAKE_C_COMPILER ${FLOOD_ARM_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${FLOOD_ARM_TRIPLET}-g++)
# pkg-config must see the architecture's sdl.pc alone: with its default path it would
# find the host's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${FLOOD_ARM_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The Debian architecture, for what asks dpkg: dpkg-buildflags gives the hardening for it.
set(ENV{DEB_HOST_ARCH} ${FLOOD_DEBIAN_ARCH})

# GCC notes, for each std::vector iterator that the system's C++ headers pass by value,
# that armhf passes it otherwise since GCC 7.1: that matters only beside code built by an
# older GCC, which neither this build nor Debian's armhf libraries hold.
if(FLOOD_DEBIAN_ARCH STREQUAL "armhf")
  set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
endif()
