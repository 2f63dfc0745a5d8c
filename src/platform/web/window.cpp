#include "web.h"

#include <cstdlib>

// The page's canvas shows the program, and lives as long as the page, which ends the
// program itself: leaving the page comes as the quit event.
SDL_Surface* OpenWindow()
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return nullptr;
    std::atexit(SDL_Quit);
    return SDL_SetVideoMode(ScreenWidth, ScreenHeight, ScreenDepth, ScreenFlags);
}

void KeepWatch() {}
