# Cross-builds the program for Debian's arm64 with Debian's cross toolchain; see
# arm-toolchain.cmake.
set(FLOOD_ARM_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/arm-toolchain.cmake)
