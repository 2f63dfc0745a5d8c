// One overlay-sized draw: three lines, the first 23 characters wide, at scale 2 into an
// 800 x 600 16-bit surface, against a baseline that writes the same pixels with the
// simplest loop: each glyph row's bits from the glyph table, every bit as a 2 x 2 square
// of 16-bit pixels stored directly, with no clipping and the two colours mapped once.
// The baseline is checked once to give exactly SDLText's pixels. The repetitions of the
// two run interleaved in random order, so that whatever the machine does meanwhile
// weighs on both, and the ratio is that of their medians. Reports the time per call and
// per pixel written.
#include "ratio_reporter.h"
#include "sdltext.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

char Sample[] = "Thread:12345 (67890123) \nCases :307686\nTime  :4321 ms";
constexpr int Scale = 2;
constexpr int CellWidth = GlyphColumns * Scale;
constexpr int CellHeight = GlyphRows * Scale;
constexpr double PixelsPerCell = CellWidth * CellHeight;
constexpr _rect Area{1, 1, ScreenWidth, ScreenHeight};
constexpr _color White{255, 255, 255};
constexpr _color Black{0, 0, 0};
constexpr Uint16 Unwritten = 0x5AA5;  // neither colour: shows a pixel that one draw missed
constexpr int Repetitions = 15;

SDL_Surface* MakeSurface()
{
    SDL_Surface* surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, ScreenWidth, ScreenHeight, ScreenDepth, 0xF800, 0x07E0, 0x001F, 0);
    if (surface != nullptr)
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x)
                *PixelAddress(surface, x, y) = Unwritten;
    return surface;
}

void DrawText(SDL_Surface* surface, char* text)
{
    SDLText(surface, text, Area, static_cast<float>(Scale), White, Black);
}

// Every cell of the text lies inside the surface, so nothing needs clipping.
void DrawBaseline(SDL_Surface* surface, char* text)
{
    const Uint16 ink = static_cast<Uint16>(SDL_MapRGB(surface->format, White.r, White.g, White.b));
    const Uint16 paper = static_cast<Uint16>(SDL_MapRGB(surface->format, Black.r, Black.g, Black.b));
    int cellX = Area.x;
    int cellY = Area.y;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            cellX = Area.x;
            cellY += CellHeight;
            continue;
        }
        const auto& glyph = TableCar[static_cast<unsigned char>(*c)];
        for (int i = 0; i < CellHeight; ++i) {
            Uint16* row = PixelAddress(surface, cellX, cellY + i);
            for (int j = 0; j < CellWidth; ++j)
                row[j] = glyph[i / Scale][j / Scale] == GlyphInk ? ink : paper;
        }
        cellX += CellWidth;
    }
}

int Cells(const char* text)
{
    int cells = 0;
    for (const char* c = text; *c != '\0'; ++c)
        cells += *c != '\n';
    return cells;
}

void Measure(benchmark::State& state, void (*draw)(SDL_Surface*, char*), char* text)
{
    SDL_Surface* surface = MakeSurface();
    if (surface == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (auto _ : state) {
        draw(surface, text);
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = Cells(text) * PixelsPerCell;
    state.counters["per_pixel"] = benchmark::Counter(Cells(text) * PixelsPerCell,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    SDL_FreeSurface(surface);
}

void BM_OverlayText(benchmark::State& state, char* text)
{
    Measure(state, DrawText, text);
}

void BM_OverlayTextBaseline(benchmark::State& state, char* text)
{
    Measure(state, DrawBaseline, text);
}

BENCHMARK_CAPTURE(BM_OverlayText, sample, Sample)->Repetitions(Repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OverlayTextBaseline, sample, Sample)->Repetitions(Repetitions)->Unit(benchmark::kMicrosecond);

// The baseline draws exactly what SDLText draws, over the same surface.
bool SamePixels()
{
    SDL_Surface* text = MakeSurface();
    SDL_Surface* baseline = MakeSurface();
    bool same = text != nullptr && baseline != nullptr;
    if (same) {
        DrawText(text, Sample);
        DrawBaseline(baseline, Sample);
        for (int y = 0; y < text->h && same; ++y)
            same = std::memcmp(PixelAddress(text, 0, y), PixelAddress(baseline, 0, y),
                               sizeof(Uint16) * static_cast<std::size_t>(text->w)) == 0;
    } else {
        std::fprintf(stderr, "text_bench: no off-screen surface: %s\n", SDL_GetError());
    }
    SDL_FreeSurface(text);
    SDL_FreeSurface(baseline);
    return same;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    static char interleaved[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleaved);  // the caller's flags, after it, still win
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    SDLTextInit();
    if (!SamePixels()) {
        std::fprintf(stderr, "text_bench: the baseline does not draw SDLText's pixels\n");
        return 1;
    }
    RatioReporter reporter({std::make_pair(std::string("BM_OverlayText"), std::string("BM_OverlayTextBaseline"))});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
