// One overlay-sized draw: three lines, the first 23 characters wide, at scale 2 into an
// 800 x 600 16-bit surface. Reports the time per call and per pixel written.
#include "sdltext.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

char Sample[] = "Thread:12345 (67890123) \nCases :307686\nTime  :4321 ms";
constexpr double PixelsPerCell = 12 * 18;

void BM_OverlayText(benchmark::State& state)
{
    SDL_Surface* surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, ScreenWidth, ScreenHeight, ScreenDepth, 0xF800, 0x07E0, 0x001F, 0);
    if (surface == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const _rect area{1, 1, surface->w, surface->h};
    for (auto _ : state) {
        SDLText(surface, Sample, area, 2.0f, {255, 255, 255}, {0, 0, 0});
        benchmark::ClobberMemory();
    }
    int cells = 0;
    for (const char* c = Sample; *c != '\0'; ++c)
        cells += *c != '\n';
    state.counters["pixels"] = cells * PixelsPerCell;
    state.counters["per_pixel"] = benchmark::Counter(cells * PixelsPerCell,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    SDL_FreeSurface(surface);
}

BENCHMARK(BM_OverlayText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
