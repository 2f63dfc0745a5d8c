// display — the window surface and the pixel services everything else draws with.
//
// The display surface `Screen` is the window's 800 x 600, 16-bit SDL surface. It is
// null until the driver sets the video mode and never changes afterwards; SDL owns it.
//
//   Point(x, y, r, g, b)   sets pixel (x, y) of `Screen`. The caller keeps x in 0..799
//                          and y in 0..599 and holds the surface lock where
//                          SDL_MUSTLOCK asks for it; Point neither clips nor locks.
//   WritePixel(s, ...)     the same rule for any 16-bit surface `s`: the pixel is the
//                          16-bit unit x + y * (pitch / 2) from `pixels` (the row length
//                          comes from the pitch, never from the width), and its value is
//                          the low 16 bits of SDL_MapRGB with every component reduced to
//                          its low 8 bits, mapped anew for every pixel.
//   TempWait(ms)           sleeps at least `ms` milliseconds, even across signals.
//   ClockMs()              real time in milliseconds from a monotonic clock; only
//                          differences between two readings mean anything.
//   AskForFixedSize()      called before SDL's video starts: the window that
//                          SDL_SetVideoMode opens then tells the desktop, before it is
//                          first shown, that it has one size, so that a tiling
//                          compositor floats it at that size, as it does a fixed-size
//                          window, rather than tiling it and having its picture scaled.
//                          False, with SDL_GetError saying why, when it cannot be asked.
//                          Where every window keeps its size it does nothing.
//   WindowShown()          called once SDL's video is up: false, with SDL_GetError saying
//                          what is missing, when the video driver that SDL chose shows
//                          no window (it found no display and fell back to one that
//                          draws unseen) and the user did not name that driver in
//                          SDL_VIDEODRIVER; true otherwise.
//   WatchDisplay()         called once the window is open: should the connection to the
//                          display then be lost (the X server killed, the session
//                          ended), or the window be destroyed under the program (by
//                          another client), the program ends at once with status 1
//                          after one line on standard error naming the display,
//                          skipping the exit handlers, which would wait on the dead
//                          connection. False, with SDL_GetError saying why, when the
//                          watch cannot be set. Where the window cannot lose its
//                          display it does nothing.
//   CheckDisplay()         asks the display whether the window is still there, for a
//                          wait that makes no other request: a window destroyed
//                          meanwhile ends the program as WatchDisplay says. Does nothing
//                          where the window cannot lose its display.
//   CheckConnection()      called before each frame is shown and around each read of
//                          events: should the connection to the display have broken in
//                          a way that the video library does not report (a Wayland
//                          compositor that has ended, which SDL 2 turns into a quit
//                          event, or into an event loop that never returns), the program
//                          ends at once with status 1 after one line on standard error
//                          naming the display. It makes no request, cheap enough for
//                          every frame; where nothing can be lost so, it does nothing.
#ifndef FLOOD_DISPLAY_H
#define FLOOD_DISPLAY_H

#include <SDL.h>

#include <cstddef>

// ---- constants -------------------------------------------------------------------
constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;
constexpr int ScreenDepth = 16;
constexpr long long MsPerSecond = 1000;  // the units of TempWait and ClockMs
constexpr long NsPerMs = 1000000;

// ---- globals ---------------------------------------------------------------------
extern SDL_Surface* Screen;

// ---- pixel addressing ------------------------------------------------------------
inline Uint16* PixelAddress(SDL_Surface* surface, int x, int y)
{
    const std::ptrdiff_t unitsPerRow = surface->pitch / 2;
    return static_cast<Uint16*>(surface->pixels) + x + y * unitsPerRow;
}

inline void WritePixel(SDL_Surface* surface, int x, int y, int r, int g, int b)
{
    const Uint32 mapped = SDL_MapRGB(surface->format, static_cast<Uint8>(r),
                                     static_cast<Uint8>(g), static_cast<Uint8>(b));
    *PixelAddress(surface, x, y) = static_cast<Uint16>(mapped);
}

// ---- services --------------------------------------------------------------------
void Point(int x, int y, int r, int g, int b);
void TempWait(int ms);
long long ClockMs();
bool AskForFixedSize();
bool WindowShown();
bool WatchDisplay();
void CheckDisplay();
void CheckConnection();

#endif
