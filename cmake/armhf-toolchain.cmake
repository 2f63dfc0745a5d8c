# Cross-builds the program for Debian's armhf with Debian's cross toolchain; see
# arm-toolchain.cmake.
set(FLOOD_ARM_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/arm-toolchain.cmake)
