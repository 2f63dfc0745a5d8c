// One complete flood, painted into an off-screen 16-bit surface, against a breadth-first
// fill of the same grid whose duplicate test is a constant-time mark.
#include "driver.h"
#include "known_seed.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int Standard = 0;
constexpr int ObstacleFree = 1;
constexpr int FillBlue = 255;

// The baseline's own queue and queued-marks, as fixed storage like the flood's.
_vecteur Queue[GridCells];
unsigned char Queued[GridWidth][GridHeight];

SDL_Surface* OffScreen()
{
    static SDL_Surface* surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, ScreenWidth, ScreenHeight, ScreenDepth, 0xF800, 0x07E0, 0x001F, 0);
    return surface;
}

// Puts the grid, the counters and the picture where a run starts: the start cell filled,
// generation 1 queued.
void Prepare(int grid)
{
    Screen = OffScreen();
    if (grid == Standard) {
        std::srand(KnownSeed);
        long long startInstant = 0;
        StartFlood(&startInstant);
        return;
    }
    ClearMatrice();
    InitCounters();
    _vecteur start{GridWidth / 2, GridHeight / 2};
    Propa(&start);
}

void Flood()
{
    for (int n = BeginPass(); n != 0; n = BeginPass())
        PropaGeneration(n);
}

void Offer(int x, int y, int* tail)
{
    if (x < 0 || x >= GridWidth || y < 0 || y >= GridHeight)
        return;
    if (Matrice[x][y] == CellBlocked || Queued[x][y] != 0)
        return;
    Queued[x][y] = 1;
    Queue[++*tail] = {x, y};
}

// The same fill, the same painting, the same queue order; only the duplicate test differs.
void BaselineFlood()
{
    std::memset(Queued, 0, sizeof Queued);
    int tail = NoThread;
    for (int i = 1; i <= tail; ++i) {
        Queue[i] = Stack[i];
        Queued[Stack[i].x][Stack[i].y] = 1;
    }
    for (int head = 1; head <= tail; ++head) {
        const int x = Queue[head].x;
        const int y = Queue[head].y;
        Matrice[x][y] = CellBlocked;
        Point(x, y, 0, 0, FillBlue);
        Offer(x, y - 1, &tail);
        Offer(x, y + 1, &tail);
        Offer(x + 1, y, &tail);
        Offer(x - 1, y, &tail);
    }
    benchmark::DoNotOptimize(tail);
}

// Times `fill` alone, each iteration on the grid prepared afresh.
void Measure(benchmark::State& state, int grid, void (*fill)())
{
    for (auto _ : state) {
        state.PauseTiming();
        Prepare(grid);
        state.ResumeTiming();
        fill();
    }
}

void BM_Flood(benchmark::State& state, int grid)
{
    Measure(state, grid, Flood);
    state.counters["cells"] = NbBlock;
}

void BM_FloodBaseline(benchmark::State& state, int grid)
{
    Measure(state, grid, BaselineFlood);
}

BENCHMARK_CAPTURE(BM_Flood, standard, Standard)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Flood, obstacle_free, ObstacleFree)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloodBaseline, standard, Standard)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloodBaseline, obstacle_free, ObstacleFree)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (OffScreen() == nullptr) {
        std::fprintf(stderr, "flood_bench: no off-screen surface: %s\n", SDL_GetError());
        return 1;
    }
    RatioReporter reporter({std::make_pair(std::string("BM_Flood"), std::string("BM_FloodBaseline"))});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
