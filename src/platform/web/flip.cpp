#include "web.h"

#include <cstring>

// ---- constants -------------------------------------------------------------------
static constexpr int PixelValues = 1 << ScreenDepth;
static constexpr int ByteBits = 8;
static constexpr Uint32 ChannelMax = 0xFF;
static constexpr Uint32 OpaqueAlpha = ChannelMax << (3 * ByteBits);  // bytes R, G, B, A in memory

// ---- globals ---------------------------------------------------------------------
Uint8 FrameRgba[VideoPixelCount * RgbaBytes];

// The RGBA value of each 16-bit pixel value, as the canvas stores it.
static Uint32 FrameColours[PixelValues];

// ---- functions -------------------------------------------------------------------
// A channel of `pixel` widened to 8 bits: its own bits, then their top bits repeated
// below them, so that the channel's largest value becomes 255.
static Uint32 Widen(Uint32 pixel, Uint32 mask, Uint8 shift, Uint8 loss)
{
    const Uint32 value = (pixel & mask) >> shift;
    const int width = ByteBits - loss;
    return ((value << loss) | (value >> (width - loss))) & ChannelMax;
}

void BuildFrameColours()
{
    const SDL_PixelFormat& f = VideoFormat;
    for (Uint32 pixel = 0; pixel < PixelValues; ++pixel) {
        const Uint32 r = Widen(pixel, f.Rmask, f.Rshift, f.Rloss);
        const Uint32 g = Widen(pixel, f.Gmask, f.Gshift, f.Gloss);
        const Uint32 b = Widen(pixel, f.Bmask, f.Bshift, f.Bloss);
        FrameColours[pixel] = r | g << ByteBits | b << (2 * ByteBits) | OpaqueAlpha;
    }
}

static void ConvertFrame(SDL_Surface* screen)
{
    Uint8* out = FrameRgba;
    for (int y = 0; y < screen->h; ++y) {
        const Uint16* row = PixelAddress(screen, 0, y);
        for (int x = 0; x < screen->w; ++x, out += RgbaBytes)
            std::memcpy(out, &FrameColours[row[x]], RgbaBytes);
    }
}

int SDL_Flip(SDL_Surface* screen)
{
    if (screen != &VideoSurface || !VideoOn) {
        SDL_SetError("only the video surface can be flipped");
        return -1;
    }
    if (screen->locked > 0) {
        SDL_SetError("the video surface is still locked");
        return -1;
    }
    ConvertFrame(screen);
    PageShowFrame();
    return 0;
}
