// Run under Wine by the tests of the Windows platform part (tests/wine/platform_test.cpp):
// it reads the pause and the clock against the system's wall clock, a clock of its own,
// and reports on standard error what it saw, one reading a line; the tests judge them.
//
//   platform-probe pause MS...   "pause MS CLOCK_MS WALL_100NS": what ClockMs and the wall
//                                clock saw TempWait(MS) take
//   platform-probe steps         "step MS": the first StepCount changes of ClockMs, read
//                                as fast as the loop can, or as many as come in StepLimitMs
//   platform-probe span          "span INNER_100NS CLOCK_MS OUTER_100NS": across a Sleep of
//                                SpanMs, ClockMs read between two wall readings on each
//                                side, and the wall time between the inner and the outer two
#include "display.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// SDL.h renames main for SDL's own entry point; the probe is a plain console program.
#undef main

namespace {

// ---- constants -------------------------------------------------------------------
constexpr int StepCount = 50;
constexpr long long StepLimitMs = 5000;
constexpr DWORD SpanMs = 500;

// ---- functions -------------------------------------------------------------------
// The system's wall clock in units of 100 ns.
long long Wall()
{
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    ULARGE_INTEGER value;
    value.LowPart = now.dwLowDateTime;
    value.HighPart = now.dwHighDateTime;
    return static_cast<long long>(value.QuadPart);
}

void Pause(int ms)
{
    const long long wallBefore = Wall();
    const long long clockBefore = ClockMs();
    TempWait(ms);
    const long long clockAfter = ClockMs();
    const long long wallAfter = Wall();
    std::fprintf(stderr, "pause %d %lld %lld\n", ms, clockAfter - clockBefore, wallAfter - wallBefore);
}

void Steps()
{
    const long long start = ClockMs();
    long long last = start;
    int seen = 0;
    while (seen < StepCount && last - start < StepLimitMs) {
        const long long now = ClockMs();
        if (now != last) {
            std::fprintf(stderr, "step %lld\n", now - last);
            last = now;
            ++seen;
        }
    }
}

void Span()
{
    const long long outerBefore = Wall();
    const long long clockBefore = ClockMs();
    const long long innerBefore = Wall();
    Sleep(SpanMs);
    const long long innerAfter = Wall();
    const long long clockAfter = ClockMs();
    const long long outerAfter = Wall();
    std::fprintf(stderr, "span %lld %lld %lld\n", innerAfter - innerBefore, clockAfter - clockBefore,
                 outerAfter - outerBefore);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "pause") == 0) {
        for (int i = 2; i < argc; ++i)
            Pause(std::atoi(argv[i]));
    } else if (argc == 2 && std::strcmp(argv[1], "steps") == 0) {
        Steps();
    } else if (argc == 2 && std::strcmp(argv[1], "span") == 0) {
        Span();
    } else {
        std::fprintf(stderr, "usage: platform-probe pause MS... | steps | span\n");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
