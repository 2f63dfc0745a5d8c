// web — the display's platform part in the browser: the few SDL 1.2 calls the program
// makes, over a true 16-bit surface that every flip shows on the page's canvas, the
// pause, which yields to the browser, and the browser's clock.
//
// These definitions are the program's SDL, declared by the SDL 1.2 headers of emscripten's
// sysroot; emscripten's own SDL, whose video surface ignores the requested depth and whose
// flip shows nothing, stays out of the build. For what the program uses they keep SDL
// 1.2's contracts:
//
//   SDL_Init(flags)              the video subsystem only (anything else fails); from
//                                then on the page being left is watched for.
//   SDL_SetVideoMode(w, h, 16, f)
//                                the one video surface: w x h, at most 800 x 600, 5-6-5
//                                in 16 bits, pitch 2 w, its pixels in static memory that
//                                keeps them across flips. The page's canvas (`canvas` of
//                                the page's Module) takes the size. Null, with the reason
//                                in SDL_GetError, for another depth or a size that does
//                                not fit, before SDL_Init, or when the page has no canvas
//                                or the canvas cannot draw in 2D. The flags change nothing.
//   SDL_MapRGB(format, r, g, b)  the pixel value of the colour under the format's masks.
//   SDL_LockSurface(s)           counts a lock (SDL_MUSTLOCK is always true under
//   SDL_UnlockSurface(s)         emscripten's headers) and releases one.
//   SDL_FillRect(s, rect, value) fills the rectangle, or the whole surface for null,
//                                clipped to it; 16-bit surfaces only.
//   SDL_Flip(screen)             turns every pixel into RGBA and puts the picture on the
//                                canvas; fails for any surface but the video surface, and
//                                while that is locked.
//   SDL_PollEvent(event)         one SDL_QUIT once the page is being left (pagehide or
//                                beforeunload); every other event of the page is ignored.
//   SDL_SetError(format, ...)    the reason of the last failure, formatted; SDL_GetError
//                                gives it back.
//   SDL_Quit()                   stops watching the page; the canvas keeps its picture.
//   TempWait(ms)                 gives the browser its turn and comes back after at
//                                least ms milliseconds of real time.
//   ClockMs()                    the browser's monotonic clock (performance.now()), in
//                                whole milliseconds since the page began.
//
// The Page* functions are the page's side, in page.js. Nothing here allocates.
#ifndef FLOOD_WEB_H
#define FLOOD_WEB_H

#include "display.h"

// ---- constants -------------------------------------------------------------------
constexpr int RgbaBytes = 4;
constexpr int VideoPixelCount = ScreenWidth * ScreenHeight;  // the largest mode offered
constexpr int CanvasOpened = 1;      // what PageOpenCanvas answers
constexpr int CanvasMissing = 0;
constexpr int CanvasWithout2d = -1;

// ---- globals ---------------------------------------------------------------------
extern SDL_Surface VideoSurface;
extern SDL_PixelFormat VideoFormat;
extern Uint16 VideoPixels[VideoPixelCount];
extern Uint8 FrameRgba[VideoPixelCount * RgbaBytes];  // what the canvas shows
extern bool VideoOn;                                  // between SDL_Init and SDL_Quit

// ---- functions -------------------------------------------------------------------
// Builds the RGBA value of every 16-bit pixel value under VideoFormat.
void BuildFrameColours();

// ---- the page's side (page.js) ---------------------------------------------------
extern "C" {
// Sizes the canvas to width x height and shows the `rgba` buffer there from now on;
// CanvasOpened, CanvasMissing or CanvasWithout2d.
int PageOpenCanvas(int width, int height, Uint8* rgba);
void PageShowFrame();
void PageWatchLeaving();
void PageStopWatching();
// 1 while a quit is pending (the page is being left), else 0; a non-zero `take` clears it.
int PageTakeQuit(int take);
void PagePause(int ms);
}

#endif
