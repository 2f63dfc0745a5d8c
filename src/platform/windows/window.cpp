#include "display.h"

#include <cstdlib>

// SDL for Windows always has a desktop to show the window on (its dummy video driver,
// which shows nothing, it takes only when SDL_VIDEODRIVER names it), converts the screen
// to the desktop's colours itself, and its window has no connection to a display server
// that could go away.
SDL_Surface* OpenWindow()
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return nullptr;
    std::atexit(SDL_Quit);
    return SDL_SetVideoMode(ScreenWidth, ScreenHeight, ScreenDepth, ScreenFlags);
}

// Closing the window, the one way it goes, comes as the quit event.
void KeepWatch() {}
