// The whole flood in headless Chromium in real time (no virtual time) against the desktop
// build's frame loop in a real window under Xvfb, on the same grid, pair by pair. Needs
// an X display (scripts/bench.sh starts Xvfb). Both times are what the final overlay
// shows: from the start cell to the last frame's statistics, pauses and flips included.
#include "desktop_flood.h"
#include "known_seed.h"
#include "window_main.h"
#include "page_run.h"
#include "picture.h"
#include "replay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The desktop floods the browser's grid: in this program only, the C library's generator
// is replaced by the one of the browser's C library.
namespace {
BrowserRand Generator(1);
}

extern "C" void srand(unsigned seed) noexcept
{
    Generator = BrowserRand(seed);
}

extern "C" int rand() noexcept
{
    return Generator();
}

namespace {

constexpr int Pairs = 7;
constexpr int QuietMs = 500;

struct WebFlood {
    Flood flood;
    double pauseMedianUs = 0;
    double pauseMinUs = 0;
};

WebFlood PageFlood()
{
    PageOptions options;
    options.query = "seed=" + std::to_string(KnownSeed) + "&quiet=" + std::to_string(QuietMs) + "&timers";
    options.settings.virtualTime = false;
    const PageRun run = RunPage(options);
    const Statistics last = Parse(ReadText(Frame(run, "final")));
    if (!run.error.empty() || !last.read) {
        std::fprintf(stderr, "web_bench: the page did not finish: %s\n%s\n", run.error.c_str(),
                     run.browserOutput.c_str());
        std::exit(1);
    }
    WebFlood web;
    web.flood.ms = static_cast<double>(last.ms);
    web.flood.frames = static_cast<double>(InfoNumber(run, "flipsWhenQuiet"));
    web.pauseMedianUs = static_cast<double>(InfoNumber(run, "timerMedianUs"));
    web.pauseMinUs = static_cast<double>(InfoNumber(run, "timerMinUs"));
    return web;
}

// Each iteration is one pair, the desktop's flood and then the page's, so that whatever
// the machine does meanwhile weighs on both; every figure is the pairs' median.
void BM_WebFlood(benchmark::State& state)
{
    std::vector<double> desktopMs, webMs, desktopFrameUs, webFrameUs, ratios, pauseUs, pauseMinUs;
    double desktopFrames = 0, webFrames = 0;
    for (auto _ : state) {
        const Flood desktop = DesktopFlood(KnownSeed);
        const WebFlood web = PageFlood();
        desktopMs.push_back(desktop.ms);
        webMs.push_back(web.flood.ms);
        desktopFrameUs.push_back(1000 * desktop.ms / desktop.frames);
        webFrameUs.push_back(1000 * web.flood.ms / web.flood.frames);
        ratios.push_back(web.flood.ms / desktop.ms);
        pauseUs.push_back(web.pauseMedianUs);
        pauseMinUs.push_back(web.pauseMinUs);
        desktopFrames = desktop.frames;
        webFrames = web.flood.frames;
    }
    state.counters["desktop_frames"] = desktopFrames;
    state.counters["web_frames"] = webFrames;
    state.counters["desktop_ms"] = Median(desktopMs);
    state.counters["web_ms"] = Median(webMs);
    state.counters["desktop_frame_us"] = Median(desktopFrameUs);
    state.counters["web_frame_us"] = Median(webFrameUs);
    state.counters["web_pause_us"] = Median(pauseUs);
    state.counters["web_pause_min_us"] = *std::min_element(pauseMinUs.begin(), pauseMinUs.end());
    state.counters["ratio"] = Median(ratios);
}

BENCHMARK(BM_WebFlood)->Iterations(Pairs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return RunInTheWindow("web_bench", argc, argv);
}
