// The known grid of the page's tests: the first seed from KnownSeed on whose start lies in
// the large region, in the browser's C library, which the pinned calendar time gives the
// program; and the page's run on it, recorded once per page (record_run.cpp) for the
// tests that read it (web_test.cpp).
#ifndef FLOOD_TESTS_WEB_KNOWN_GRID_H
#define FLOOD_TESTS_WEB_KNOWN_GRID_H

#include "known_seed.h"
#include "replay.h"

#include <string>

constexpr int FloodedCases = 100000;  // the large region of a grid holds about 300,000
constexpr int EarlyFlip = 20;         // the canvas is captured right after this flip

inline unsigned FloodSeed()
{
    for (unsigned seed = KnownSeed;; ++seed)
        if (ReplayDraws(BrowserRand(seed)).region >= FloodedCases)
            return seed;
}

// The first seed from 1 on whose start lies in a pocket, in the browser's C library: a
// run that goes quiet within a few flips, for the tests of what the page does once its
// flood has ended.
inline unsigned BrowserPocketSeed()
{
    return FirstPocketSeed([](unsigned seed) { return ReplayDraws(BrowserRand(seed)); });
}

// What hooks.js is given for the run on the known grid.
inline std::string KnownGridQuery(unsigned seed)
{
    return "seed=" + std::to_string(seed) + "&early=" + std::to_string(EarlyFlip);
}

#endif
