// The desktop's whole flood in this process's window, as the benchmarks that set it
// against another build run it, and the median they report of their pairs.
#ifndef FLOOD_BENCH_DESKTOP_FLOOD_H
#define FLOOD_BENCH_DESKTOP_FLOOD_H

#include "driver.h"
#include "overlay.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

struct Flood {
    double ms = 0;  // the overlay's final time
    double frames = 0;
};

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The demo's start and frame loop on the open Screen, its generator seeded with `seed`;
// the time from its last overlay text. Ends the process when the flood cannot start.
inline Flood DesktopFlood(unsigned seed)
{
    constexpr const char* TimeLabel = "Time  :";
    std::srand(seed);
    long long startInstant = 0;
    if (!StartFlood(&startInstant))
        std::exit(1);
    Flood flood;
    flood.frames = FrameLoop(startInstant);
    const char* time = std::strstr(Text, TimeLabel);
    flood.ms = time != nullptr ? std::atof(time + std::strlen(TimeLabel)) : 0;
    return flood;
}

#endif
