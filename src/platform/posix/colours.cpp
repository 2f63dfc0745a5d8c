#include "posix.h"

// Classic SDL 1.2 converts the 16-bit screen to the display's own colours at every flip,
// and on a display whose components are wider than 8 bits (an X server of depth 30) its
// conversion shifts every component out: the window stays black for the whole run. So
// one white pixel goes through the library's own conversion, from the screen's format
// to the display's as SDL reports it, before anything is shown; white that arrives with
// a component at zero tells that the picture cannot be shown. Where SDL reports the
// display's format without its masks (sdl12-compat does on such a display, and shows the
// picture), or as a palette, which it fills itself, there is nothing to judge. At depth
// 24 the library turns full components into 248 or 252, which is its own conversion.

// ---- constants -------------------------------------------------------------------
static constexpr Uint8 Full = 255;
static constexpr int Side = 1;

static int Bits(Uint32 mask)
{
    int bits = 0;
    for (; mask != 0; mask &= mask - 1)
        ++bits;
    return bits;
}

// White from `from` into `to`, both one pixel of software surfaces, which need no lock;
// false when the blit fails, which leaves the question open.
static bool WhiteThrough(SDL_Surface* from, SDL_Surface* to, Uint32* arrived)
{
    *static_cast<Uint16*>(from->pixels) = static_cast<Uint16>(SDL_MapRGB(from->format, Full, Full, Full));
    if (SDL_BlitSurface(from, nullptr, to, nullptr) < 0)
        return false;
    *arrived = *static_cast<Uint32*>(to->pixels);
    return true;
}

static bool WhiteArrives(SDL_Surface* screen, const SDL_PixelFormat* display)
{
    const SDL_PixelFormat* own = screen->format;
    SDL_Surface* from = SDL_CreateRGBSurface(SDL_SWSURFACE, Side, Side, own->BitsPerPixel, own->Rmask,
                                             own->Gmask, own->Bmask, own->Amask);
    SDL_Surface* to = SDL_CreateRGBSurface(SDL_SWSURFACE, Side, Side, display->BitsPerPixel, display->Rmask,
                                           display->Gmask, display->Bmask, 0);
    // A surface that cannot be made, or a blit that fails, leaves the question open.
    Uint32 white = 0;
    const bool arrives = from == nullptr || to == nullptr || !WhiteThrough(from, to, &white) ||
                         ((white & display->Rmask) != 0 && (white & display->Gmask) != 0 &&
                          (white & display->Bmask) != 0);
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    return arrives;
}

bool PictureReachesDisplay(SDL_Surface* screen)
{
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    const SDL_PixelFormat* display = info != nullptr ? info->vfmt : nullptr;
    // The conversions judged are those from 16 bits to 32, the display's at depth 24 and 30.
    if (display == nullptr || screen->format->BytesPerPixel != sizeof(Uint16) ||
        display->BytesPerPixel != sizeof(Uint32) || display->Rmask == 0 || display->Gmask == 0 ||
        display->Bmask == 0)
        return true;
    if (WhiteArrives(screen, display))
        return true;
    SDL_SetError("the video library cannot show the picture on this display: its %d-bit colours come out "
                 "black (a display of depth 24 shows it)",
                 Bits(display->Rmask) + Bits(display->Gmask) + Bits(display->Bmask));
    return false;
}
