// The end phase's cost while it only waits, against the plainest SDL 1.2 loop that polls
// every 10 ms (poll_loop.cpp), both on one private Xvfb: the processor time of each
// program and of the X server while it serves that program, and the X requests that
// each sends a second, counted on their way through a display that passes everything on
// (tests/window/cut_display.h). The two take turns, the other stopped (SIGSTOP), one
// slice each per pair, so that whatever the machine does meanwhile weighs on both; the
// ratios are the pairs' medians.
#include "child_process.h"
#include "cut_display.h"
#include "known_run.h"
#include "screen.h"
#include "target.h"
#include "xserver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef FLOOD_POLL_LOOP
#error "FLOOD_POLL_LOOP names the baseline program"
#endif

namespace {

constexpr int Pairs = 7;
constexpr int SliceMs = 2000;
constexpr int SettleMs = 200;  // after a program has been woken, before the slice counts
constexpr int ReadyTimeoutMs = 20000;
constexpr double NsPerSecond = 1e9;

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The processor time of every thread of the process, in seconds.
double CpuSeconds(int pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (folder == nullptr)
        return 0;
    double ns = 0;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        double onCpu = 0;
        if (stat >> onCpu)
            ns += onCpu;
    }
    closedir(folder);
    return ns / NsPerSecond;
}

struct Slice {
    double program = 0;  // processor share of the program
    double server = 0;   // of the X server
    double requests = 0; // requests a second
};

Slice Measure(Child& running, Child& stopped)
{
    kill(stopped.pid, SIGSTOP);
    kill(running.pid, SIGCONT);
    Sleep(SettleMs);
    const double program = CpuSeconds(running.pid);
    const double server = CpuSeconds(XServerPid());
    const long long requests = CutDisplayRequests();
    const auto start = std::chrono::steady_clock::now();
    Sleep(SliceMs);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {(CpuSeconds(running.pid) - program) / wall, (CpuSeconds(XServerPid()) - server) / wall,
            static_cast<double>(CutDisplayRequests() - requests) / wall};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool Ready(Child& loop)
{
    pollfd wait{loop.errors, POLLIN, 0};
    char said[8] = {};
    return poll(&wait, 1, ReadyTimeoutMs) > 0 && read(loop.errors, said, sizeof said) > 0;
}

void BM_EndPhaseAgainstPollingLoop(benchmark::State& state)
{
    std::string display;
    if (const std::string error = StartCutDisplay(NeverCut, &display); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    Child demo = LaunchSeeded(PocketSeed(), {"DISPLAY=" + display});
    Window window = WaitForWindow(PictureWidth, PictureHeight, ReadyTimeoutMs);
    std::vector<Statistics> seen;
    const bool ended = window != 0 && WaitForFinalFrame(window, &seen, 1).w != 0;
    Child loop = Spawn({FLOOD_POLL_LOOP}, {"DISPLAY=" + display}, Streams{Stream::Piped, Stream::Discarded, ""});
    if (!ended || !Ready(loop)) {
        state.SkipWithError("the demo did not reach its end phase, or the loop did not open its window");
        StopGroup(demo);
        StopGroup(loop);
        StopCutDisplay();
        return;
    }
    std::vector<double> cpu, server, demoRequests, loopRequests, demoCpu, loopCpu, demoServer, loopServer;
    for (auto _ : state) {
        const Slice d = Measure(demo, loop);
        const Slice l = Measure(loop, demo);
        cpu.push_back(d.program / l.program);
        // An idle X server may spend no measurable time on the loop: the shares are kept.
        server.push_back(l.server > 0 ? d.server / l.server : 0);
        demoCpu.push_back(d.program);
        loopCpu.push_back(l.program);
        demoServer.push_back(d.server);
        loopServer.push_back(l.server);
        demoRequests.push_back(d.requests);
        loopRequests.push_back(l.requests);
    }
    kill(demo.pid, SIGCONT);
    kill(loop.pid, SIGCONT);
    StopGroup(demo);
    StopGroup(loop);
    StopCutDisplay();
    state.counters["cpu_ratio"] = Median(cpu);
    state.counters["xserver_cpu_ratio"] = Median(server);
    state.counters["demo_cpu_%"] = 100 * Median(demoCpu);
    state.counters["loop_cpu_%"] = 100 * Median(loopCpu);
    state.counters["xserver_demo_%"] = 100 * Median(demoServer);
    state.counters["xserver_loop_%"] = 100 * Median(loopServer);
    state.counters["demo_requests_per_s"] = Median(demoRequests);
    state.counters["loop_requests_per_s"] = Median(loopRequests);
}

BENCHMARK(BM_EndPhaseAgainstPollingLoop)->Iterations(Pairs)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

// Its own X server, whose processor time it reads; the one that bench.sh gives it stays
// out of the way.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (const std::string error = StartXServer(); !error.empty()) {
        std::fprintf(stderr, "end_phase_bench: %s\n", error.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopXServer();
    return 0;
}
