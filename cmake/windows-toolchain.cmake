# Cross-builds the program for 64-bit Windows with Debian's MinGW-w64 (the win32 thread
# flavour, which needs no pthread DLL), against the SDL 1.2 for Windows that
# scripts/windows-sdl.sh builds (cmake --preset windows); FLOOD_WINDOWS_SDL names it, by
# default the prefix that script builds into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(FLOOD_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FLOOD_MINGW}-gcc-win32)
set(CMAKE_CXX_COMPILER ${FLOOD_MINGW}-g++-win32)
set(CMAKE_RC_COMPILER ${FLOOD_MINGW}-windres)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FLOOD_WINDOWS_SDL)
if(NOT FLOOD_WINDOWS_SDL)
  # The script says where its prefix lies without building or fetching anything.
  execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows-sdl.sh --prefix
                  OUTPUT_VARIABLE flood_windows_sdl OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(FLOOD_WINDOWS_SDL ${flood_windows_sdl} CACHE PATH "The SDL 1.2 for Windows that scripts/windows-sdl.sh builds")
endif()
if(NOT FLOOD_WINDOWS_SDL OR NOT EXISTS "${FLOOD_WINDOWS_SDL}/lib/pkgconfig/sdl.pc")
  message(FATAL_ERROR "FLOOD_WINDOWS_SDL must name the SDL for Windows that scripts/windows-sdl.sh builds "
                      "(got '${FLOOD_WINDOWS_SDL}')")
endif()

# Libraries and headers come from MinGW-w64 and the Windows SDL only, never the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${FLOOD_MINGW} ${FLOOD_WINDOWS_SDL})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes are linked in, so that flood.exe needs only SDL.dll beside it.
# The same source gives the same bytes: Debian's linker writes the time of the link into
# the header unless told not to (the platform part keeps the paths of the tree and the
# build out). The release build is linked without symbols: a strip afterwards (CPack's,
# say) would write the time of the strip into the header.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wl,--no-insert-timestamp")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# pkg-config must see the Windows SDL alone: with its default path it would quietly
# find the host's Linux sdl.pc.
set(ENV{PKG_CONFIG_LIBDIR} "${FLOOD_WINDOWS_SDL}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
