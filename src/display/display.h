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
//
// The window, which the platform part opens and watches:
//
//   OpenWindow()           opens the window and checks that it is shown: SDL's video
//                          initialised, SDL_Quit registered to run at exit, and the
//                          ScreenWidth x ScreenHeight x ScreenDepth video mode set with
//                          ScreenFlags. Returns the video surface, or null with
//                          SDL_GetError saying in the user's words why no picture can be
//                          shown: no display, a display that refused the connection, a
//                          Wayland display that cannot be reached, a video driver that
//                          shows nothing and that the user did not name (SDL_VIDEODRIVER),
//                          or a display on which the video library cannot show the
//                          picture. The libraries' own complaints while it opens never
//                          reach standard error. From the library's first request on,
//                          the display is watched, as KeepWatch says.
//   KeepWatch()            called once per frame, before it is shown, and once per round
//                          of the end phase, before the events are read and once more
//                          after the quit: should the display be lost (the X server or
//                          the compositor gone, the session ended) or the window be
//                          destroyed under the program, the program ends at once with
//                          status 1 after one line on standard error naming the display,
//                          skipping the exit handlers, which would wait on the dead
//                          connection. What the video library reports, the watch hears
//                          at any time; KeepWatch costs no request to the display.
#ifndef FLOOD_DISPLAY_H
#define FLOOD_DISPLAY_H

#include <SDL.h>

#include <cstddef>

// ---- constants -------------------------------------------------------------------
constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;
constexpr int ScreenDepth = 16;
constexpr Uint32 ScreenFlags = SDL_DOUBLEBUF;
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
SDL_Surface* OpenWindow();
void KeepWatch();

#endif
