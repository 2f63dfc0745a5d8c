/*
 * Makes 16-bit software surfaces in one fixed layout and reads their pixels back directly.
 * ScopedScreen lends one to the global Screen, then frees it and leaves Screen null, so two such
 * objects must not overlap in time.
 */
#include "surface.h"

#include <cstdlib>

SDL_Surface* MakeSurface(int w, int h)
{
    SDL_Surface* surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, ScreenDepth, RedMask, GreenMask, BlueMask, 0);
    // Ends the program instead of returning null, so callers need no check.
    if (surface == nullptr)
        std::abort();
    return surface;
}

SDL_Surface* MakeScreenSurface()
{
    return MakeSurface(ScreenWidth, ScreenHeight);
}

Uint16 Mapped(SDL_Surface* surface, int r, int g, int b)
{
    return static_cast<Uint16>(SDL_MapRGB(surface->format, static_cast<Uint8>(r),
                                          static_cast<Uint8>(g), static_cast<Uint8>(b)));
}

Uint16 PixelValue(SDL_Surface* surface, int x, int y)
{
    // The pitch is in bytes and may exceed 2 * w. Neither x nor y is checked.
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    return reinterpret_cast<const Uint16*>(row)[x];
}

int CountPixels(SDL_Surface* surface, Uint16 value)
{
    int count = 0;
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x)
            count += PixelValue(surface, x, y) == value;
    return count;
}

ScopedScreen::ScopedScreen()
{
    Screen = MakeScreenSurface();
}

ScopedScreen::~ScopedScreen()
{
    SDL_FreeSurface(Screen);
    Screen = nullptr;
}
