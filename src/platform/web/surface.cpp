/*
 * Packs colours into pixel values and stores them in 16-bit surfaces. SDL_MapRGB follows the
 * losses and shifts of the format it is given, and SDL_FillRect writes the low 16 bits of such a
 * value. The lock count kept here is what SDL_Flip checks before it shows a picture.
 */
#include "web.h"

#include <algorithm>

// ---- colour mapping --------------------------------------------------------------
static Uint32 Channel(Uint8 value, Uint8 loss, Uint8 shift)
{
    // The low `loss` bits go first: 255 with loss 3 and shift 11 becomes 31 << 11, 0xF800.
    return static_cast<Uint32>(value >> loss) << shift;
}

Uint32 SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b)
{
    return Channel(r, format->Rloss, format->Rshift) | Channel(g, format->Gloss, format->Gshift) |
           Channel(b, format->Bloss, format->Bshift) | format->Amask;
}

// ---- locks -----------------------------------------------------------------------
int SDL_LockSurface(SDL_Surface* surface)
{
    if (surface == nullptr) {
        SDL_SetError("there is no surface to lock");
        return -1;
    }
    ++surface->locked;
    return 0;
}

void SDL_UnlockSurface(SDL_Surface* surface)
{
    // A surplus unlock is ignored, so the count cannot fall below zero.
    if (surface != nullptr && surface->locked > 0)
        --surface->locked;
}

// ---- filling ---------------------------------------------------------------------
int SDL_FillRect(SDL_Surface* dst, const SDL_Rect* rect, Uint32 color)
{
    if (dst == nullptr || dst->format->BitsPerPixel != ScreenDepth) {
        SDL_SetError("only 16-bit surfaces can be filled");
        return -1;
    }
    const SDL_Rect area = rect != nullptr ? *rect : SDL_Rect{0, 0, dst->w, dst->h};
    // An x of -5 with a width of 20 fills columns 0 to 14; a rectangle wholly outside leaves the
    // loops empty and still succeeds.
    const int left = std::max(area.x, 0);
    const int top = std::max(area.y, 0);
    const int right = std::min(area.x + area.w, dst->w);
    const int bottom = std::min(area.y + area.h, dst->h);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            *PixelAddress(dst, x, y) = static_cast<Uint16>(color);
    return 0;
}
