// Off-screen 16-bit surfaces for tests, and reading their pixels back.
#ifndef FLOOD_TESTS_SURFACE_H
#define FLOOD_TESTS_SURFACE_H

#include "display.h"

// The window's 5-6-5 layout.
constexpr Uint32 RedMask = 0xF800;
constexpr Uint32 GreenMask = 0x07E0;
constexpr Uint32 BlueMask = 0x001F;

// An 800 x 600 surface in the window's 5-6-5 layout.
SDL_Surface* MakeScreenSurface();
// A surface of any size in the same layout.
SDL_Surface* MakeSurface(int w, int h);
// The 16-bit value a colour maps to on `surface`.
Uint16 Mapped(SDL_Surface* surface, int r, int g, int b);
Uint16 PixelValue(SDL_Surface* surface, int x, int y);
// How many pixels of `surface` hold `value`.
int CountPixels(SDL_Surface* surface, Uint16 value);

// Makes `Screen` an off-screen surface for the lifetime of the object.
struct ScopedScreen {
    ScopedScreen();
    ~ScopedScreen();
    ScopedScreen(const ScopedScreen&) = delete;
    ScopedScreen& operator=(const ScopedScreen&) = delete;
};

#endif
