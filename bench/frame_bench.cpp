// The demo's real frame loop in a real window, against a baseline that shows as many
// frames doing nothing but the 1 ms pause and the flip of the same surface. Needs an X
// display (scripts/bench.sh starts Xvfb). A second benchmark splits a frame's time into
// propagation, overlay, pause and flip.
#include "driver.h"
#include "known_seed.h"
#include "overlay.h"
#include "window_main.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Pairs = 7;
constexpr int PauseMs = 1;
int Frames = 0;  // counted by the demo's run, shown again by the baseline

long long Start()
{
    std::srand(KnownSeed);
    long long startInstant = 0;
    if (!StartFlood(&startInstant))
        std::exit(1);
    return startInstant;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Each iteration is one pair, the demo's run and then the baseline's, so that whatever
// the machine does meanwhile weighs on both; the ratio reported is the pairs' median.
void BM_FrameLoop(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    double demo = 0;
    double baseline = 0;
    for (auto _ : state) {
        const long long startInstant = Start();
        const auto t0 = Clock::now();
        Frames = FrameLoop(startInstant);
        const auto t1 = Clock::now();
        for (int frame = 0; frame < Frames; ++frame) {
            TempWait(PauseMs);
            SDL_Flip(Screen);
        }
        const auto t2 = Clock::now();
        demo += Seconds(t1 - t0);
        baseline += Seconds(t2 - t1);
        ratios.push_back(Seconds(t1 - t0) / Seconds(t2 - t1));
    }
    std::sort(ratios.begin(), ratios.end());
    const double runs = static_cast<double>(ratios.size());
    state.counters["frames"] = Frames;
    state.counters["demo_ms"] = 1000 * demo / runs;
    state.counters["baseline_ms"] = 1000 * baseline / runs;
    state.counters["ratio"] = ratios[ratios.size() / 2];
}

// The frame loop's steps timed one by one, in microseconds per frame.
void BM_FrameSplit(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration propagation{}, overlay{}, pause{}, flip{};
    int frames = 0;
    for (auto _ : state) {
        const long long startInstant = Start();
        int n = 0;
        do {
            auto t0 = Clock::now();
            n = BeginPass();
            PropaGeneration(n);
            auto t1 = Clock::now();
            DrawOverlay(startInstant);
            auto t2 = Clock::now();
            TempWait(PauseMs);
            auto t3 = Clock::now();
            SDL_Flip(Screen);
            auto t4 = Clock::now();
            propagation += t1 - t0;
            overlay += t2 - t1;
            pause += t3 - t2;
            flip += t4 - t3;
            ++frames;
        } while (n != 0);
    }
    const auto perFrameUs = [frames](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / frames;
    };
    state.counters["propagation_us"] = perFrameUs(propagation);
    state.counters["overlay_us"] = perFrameUs(overlay);
    state.counters["pause_us"] = perFrameUs(pause);
    state.counters["flip_us"] = perFrameUs(flip);
}

BENCHMARK(BM_FrameLoop)->Iterations(Pairs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameSplit)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return RunInTheWindow("frame_bench", argc, argv);
}
