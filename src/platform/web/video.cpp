/*
 * Holds the one video surface and the state of the video subsystem. SDL_Init must come first: it
 * sets VideoOn, without which SDL_SetVideoMode and SDL_Flip fail. SDL_SetVideoMode then opens the
 * canvas on FrameRgba, describes VideoPixels as a 5-6-5 surface and has the colour table built. A
 * later mode reuses the same static surface, so a pointer from an earlier call sees the new size.
 */
#include "web.h"

// ---- constants -------------------------------------------------------------------
static constexpr Uint32 RedMask565 = 0xF800;
static constexpr Uint32 GreenMask565 = 0x07E0;
static constexpr Uint32 BlueMask565 = 0x001F;
static constexpr Uint8 RedShift565 = 11;
static constexpr Uint8 GreenShift565 = 5;
static constexpr Uint8 BlueShift565 = 0;
static constexpr Uint8 RedLoss565 = 3;  // 8 bits less the channel's width
static constexpr Uint8 GreenLoss565 = 2;
static constexpr Uint8 BlueLoss565 = 3;
static constexpr Uint8 AlphaLoss565 = 8;  // no alpha channel at all
static constexpr int BytesPerPixel565 = 2;

// ---- globals ---------------------------------------------------------------------
SDL_Surface VideoSurface;
SDL_PixelFormat VideoFormat;
Uint16 VideoPixels[VideoPixelCount];
bool VideoOn = false;

// ---- functions -------------------------------------------------------------------
int SDL_Init(Uint32 flags)
{
    if ((flags & ~static_cast<Uint32>(SDL_INIT_VIDEO)) != 0) {
        SDL_SetError("the browser offers the video subsystem only");
        return -1;
    }
    // A repeated call does not start the page's watch again; flags of 0 succeed but leave the
    // video off.
    if ((flags & SDL_INIT_VIDEO) != 0 && !VideoOn) {
        PageWatchLeaving();
        VideoOn = true;
    }
    return 0;
}

void SDL_Quit()
{
    // Without a matching SDL_Init, or on a second call, the page is not asked to stop a watch that
    // is not running.
    if (VideoOn)
        PageStopWatching();
    VideoOn = false;
}

static void SetFormat565()
{
    VideoFormat = SDL_PixelFormat{};
    VideoFormat.format = SDL_PIXELFORMAT_RGB565;
    VideoFormat.BitsPerPixel = ScreenDepth;
    VideoFormat.BytesPerPixel = BytesPerPixel565;
    VideoFormat.Rmask = RedMask565;
    VideoFormat.Gmask = GreenMask565;
    VideoFormat.Bmask = BlueMask565;
    VideoFormat.Amask = 0;
    VideoFormat.Rloss = RedLoss565;
    VideoFormat.Gloss = GreenLoss565;
    VideoFormat.Bloss = BlueLoss565;
    VideoFormat.Aloss = AlphaLoss565;
    VideoFormat.Rshift = RedShift565;
    VideoFormat.Gshift = GreenShift565;
    VideoFormat.Bshift = BlueShift565;
    VideoFormat.refcount = 1;
}

static void SetSurface(int width, int height)
{
    // Starting from an empty surface also resets the lock count to zero; VideoPixels itself is not
    // cleared and keeps its earlier contents.
    VideoSurface = SDL_Surface{};
    VideoSurface.flags = SDL_SWSURFACE;
    VideoSurface.format = &VideoFormat;
    VideoSurface.w = width;
    VideoSurface.h = height;
    // Rows are packed to the mode's own width, without padding: 800 pixels take 1600 bytes.
    VideoSurface.pitch = width * BytesPerPixel565;
    VideoSurface.pixels = VideoPixels;
    VideoSurface.clip_rect = SDL_Rect{0, 0, width, height};
    VideoSurface.refcount = 1;
}

// VideoPixels and FrameRgba are sized for the largest mode, so a larger one would run past their
// ends.
static bool Fits(int width, int height)
{
    return width > 0 && width <= ScreenWidth && height > 0 && height <= ScreenHeight;
}

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    (void)flags;  // the page has one kind of surface
    if (!VideoOn) {
        SDL_SetError("the video subsystem has not been initialised");
        return nullptr;
    }
    if (bpp != ScreenDepth) {
        SDL_SetError("only %d bits per pixel are offered, not %d", ScreenDepth, bpp);
        return nullptr;
    }
    if (!Fits(width, height)) {
        SDL_SetError("%d x %d pixels do not fit the page's %d x %d", width, height, ScreenWidth, ScreenHeight);
        return nullptr;
    }
    const int opened = PageOpenCanvas(width, height, FrameRgba);
    if (opened == CanvasMissing) {
        SDL_SetError("the page has no canvas to draw on");
        return nullptr;
    }
    if (opened != CanvasOpened) {
        SDL_SetError("the browser cannot draw on the page's canvas");
        return nullptr;
    }
    // The order matters: BuildFrameColours reads the masks, shifts and losses that SetFormat565
    // stores. A canvas that fails to open returns before this, leaving the surface as it was.
    SetFormat565();
    SetSurface(width, height);
    BuildFrameColours();
    return &VideoSurface;
}
