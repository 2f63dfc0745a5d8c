#include "display.h"

#include <cstdlib>

// The window of a platform where nothing can take it away unheard, Windows' and the
// browser's: SDL for Windows always has a desktop to show it on (its dummy video driver,
// which shows nothing, it takes only when SDL_VIDEODRIVER names it) and converts the
// screen to the desktop's colours itself, and a Windows window has no connection to a
// display server that could go away; the page's canvas shows the program and lives as
// long as the page. Closing the window, or leaving the page, comes as the quit event.
SDL_Surface* OpenWindow()
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return nullptr;
    std::atexit(SDL_Quit);
    return SDL_SetVideoMode(ScreenWidth, ScreenHeight, ScreenDepth, ScreenFlags);
}

void KeepWatch() {}
