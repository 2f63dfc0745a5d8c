#include "display.h"
#include "posix.h"

#include <cstdlib>

// The X watch is set before SDL_Init, whose first request may already meet a display
// that goes away; the Wayland watch once SDL_Init has connected to the compositor, so
// that it covers SDL_SetVideoMode, whose wait for the compositor would otherwise spin
// on a connection that has gone. Xlib and libwayland write their own lines about a
// display they cannot reach; the program says it once, in its own words. A compositor
// that goes can make SDL 2 fault before the watch hears of it: the guard, set before the
// first request, takes that fault for the loss that it is.
static SDL_Surface* OpenQuietly()
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        ExplainNoDisplay();
        return nullptr;
    }
    std::atexit(SDL_Quit);
    if (!DriverShowsWindows() || !WatchWaylandConnection())
        return nullptr;
    SDL_Surface* screen = SDL_SetVideoMode(ScreenWidth, ScreenHeight, ScreenDepth, ScreenFlags);
    if (screen == nullptr || !WatchX11Window() || !PictureReachesDisplay(screen))
        return nullptr;
    return screen;
}

SDL_Surface* OpenWindow()
{
    if (!AskForFixedSize() || !WatchX11Connection())
        return nullptr;
    GuardDisplayFaults();
    SilenceLibraries();
    SDL_Surface* screen = OpenQuietly();
    HearLibraries();
    return screen;
}

// A lost X display, or a window destroyed, is heard as the video library reads; only a
// compositor's hang-up needs asking after, which costs no request.
void KeepWatch()
{
    CheckWaylandConnection();
}
