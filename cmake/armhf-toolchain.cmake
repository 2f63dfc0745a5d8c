# Cross-builds the program for Debian's armhf with Debian's cross toolchain; see
# arm-toolchain.cmake.
set(FLOOD_ARM_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/arm-toolchain.cmake)
# GCC notes, for each std::vector iterator that the system's C++ headers pass by value,
# that armhf passes it otherwise since GCC 7.1: that matters only beside code built by an
# older GCC, which neither this build nor Debian's armhf libraries hold.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
