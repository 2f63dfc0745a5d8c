// What the demo must show for a given seed, worked out independently: the obstacles and
// the start drawn with a C library's generator exactly as the demo draws them, then a
// plain breadth-first labelling of the start's free region.
#ifndef FLOOD_HARNESS_REPLAY_H
#define FLOOD_HARNESS_REPLAY_H

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct Replay {
    std::vector<char> obstacle;  // by y * 800 + x
    std::vector<char> filled;
    std::vector<int> generation;  // of each filled cell, the start's being 0; -1 elsewhere
    std::vector<int> sizes;       // cells in each generation, from the start's on
    int region = 0;               // cells filled, the start included
    int largestGeneration = 0;
    int generations = 0;          // not counting the start
};

// What rand() spans: 0..2^31 - 1 in glibc and the browser's C library, 0..32767 in the
// Windows C runtime. The demo takes the high 15 bits of the first and the second whole.
constexpr int WideRandMax = 0x7FFFFFFF;
constexpr int WindowsRandMax = 0x7FFF;

// The run of the host C library's generator, seeded with `seed`.
Replay ReplayRun(unsigned seed);
// The run of any generator: each call of `draw` is one rand() of a C library whose
// rand() spans 0..randMax.
Replay ReplayDraws(const std::function<int()>& draw, int randMax = WideRandMax);
// The first `count` cells (x, y) that the demo draws from the same generator.
std::vector<std::pair<int, int>> ReplayCells(const std::function<int()>& draw, int count,
                                             int randMax = WideRandMax);
// The first seed from 1 on whose start lies in a pocket of a few cells, as `replay` gives
// each seed's run: a flood that ends within a few frames.
unsigned FirstPocketSeed(const std::function<Replay(unsigned)>& replay);

// The generator of the browser build's C library (musl): a 64-bit linear congruence
// whose top 31 bits are each draw. Seeded the way its srand seeds it.
struct BrowserRand {
    explicit BrowserRand(unsigned seed) : state(seed - 1u) {}
    int operator()()
    {
        state = 6364136223846793005ULL * state + 1;
        return static_cast<int>(state >> 33);
    }
    std::uint64_t state;
};

// The generator of the Windows C runtime (msvcrt): a 32-bit linear congruence whose bits
// 16..30 are each draw. Its srand sets the state to the seed.
struct WindowsRand {
    explicit WindowsRand(unsigned seed) : state(seed) {}
    int operator()()
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & WindowsRandMax);
    }
    std::uint32_t state;
};

#endif
