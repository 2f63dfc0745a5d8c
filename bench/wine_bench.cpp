// The time per frame of the Windows build under Wine against the Linux build's frame loop
// in a real window, both on the bench's own Xvfb and on the same grid, pair by pair. Each
// time is what the final overlay shows (from the start cell to the last frame's
// statistics, pauses and flips included) over the frames shown. Wine's window is watched
// for its final frame by grabbing it every tenth of a second, which costs the X server a
// little; the desktop's run is not watched.
#include "desktop_flood.h"
#include "known_seed.h"
#include "picture.h"
#include "replay.h"
#include "screen.h"
#include "target.h"
#include "xserver.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// The desktop floods the Windows program's grid: in this program only, the C library's
// generator is replaced by the Windows C runtime's, its 15 bits put where the desktop
// build takes them from glibc's 31.
namespace {
WindowsRand Generator(1);
constexpr int WideShift = 16;
}  // namespace

extern "C" void srand(unsigned seed) noexcept
{
    Generator = WindowsRand(seed);
}

extern "C" int rand() noexcept
{
    return Generator() << WideShift;
}

namespace {

constexpr int Pairs = 7;
constexpr int WindowTimeoutMs = 20000;

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "wine_bench: %s\n", what.c_str());
    std::exit(1);
}

// The demo's start and frame loop in this process's window, which is closed afterwards
// so that Wine's window is the only one of its size.
Flood DesktopFloodInItsWindow()
{
    if (!OpenScreen())
        Fail("could not open the desktop's window");
    const Flood flood = DesktopFlood(KnownSeed);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return flood;
}

Flood WineFlood(int frames)
{
    Child demo = LaunchSeeded(KnownSeed);
    Window window = WaitForWindow(PictureWidth, PictureHeight, WindowTimeoutMs * Slowdown());
    if (window == 0)
        Fail("no window of the Windows build appeared");
    std::vector<Statistics> seen;
    const Statistics last = Parse(ReadText(WaitForFinalFrame(window, &seen, Slowdown())));
    RequestClose(window);
    int status = 0;
    WaitForExit(demo, ExitTimeoutMs(), &status);
    Stop(demo);
    WaitForWindowGone(window, ExitTimeoutMs());
    if (!last.read || last.frontier != 0)
        Fail("the Windows build did not reach its final frame");
    return {static_cast<double>(last.ms), static_cast<double>(frames)};
}

// Each iteration is one pair, the desktop's flood and then Wine's, so that whatever the
// machine does meanwhile weighs on both; every figure is the pairs' median.
void BM_WineFlood(benchmark::State& state)
{
    const int frames = ReplaySeeded(KnownSeed).generations + 1;
    std::vector<double> desktopFrameUs, wineFrameUs, ratios;
    double desktopFrames = 0;
    for (auto _ : state) {
        const Flood desktop = DesktopFloodInItsWindow();
        const Flood wine = WineFlood(frames);
        desktopFrames = desktop.frames;
        const double desktopUs = 1000 * desktop.ms / desktop.frames;
        const double wineUs = 1000 * wine.ms / wine.frames;
        desktopFrameUs.push_back(desktopUs);
        wineFrameUs.push_back(wineUs);
        ratios.push_back(wineUs / desktopUs);
    }
    state.counters["desktop_frames"] = desktopFrames;
    state.counters["wine_frames"] = frames;
    state.counters["desktop_frame_us"] = Median(desktopFrameUs);
    state.counters["wine_frame_us"] = Median(wineFrameUs);
    state.counters["ratio"] = Median(ratios);
}

BENCHMARK(BM_WineFlood)->Iterations(Pairs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::error_code ignored;
    std::filesystem::remove_all(FLOOD_WINE_RUN, ignored);  // a fresh prefix for every run
    std::string error = StartXServer();
    if (error.empty())
        error = PrepareTarget();
    if (!error.empty())
        Fail(error);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CleanUpTarget();
    StopXServer();
    std::filesystem::remove_all(FLOOD_WINE_RUN, ignored);
    return 0;
}
