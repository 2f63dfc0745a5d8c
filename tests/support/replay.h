// What the demo must show for a given seed, worked out independently: the obstacles and
// the start drawn with the C library's generator exactly as the demo draws them, then a
// plain breadth-first labelling of the start's free region.
#ifndef FLOOD_TESTS_REPLAY_H
#define FLOOD_TESTS_REPLAY_H

#include <vector>

struct Replay {
    std::vector<char> obstacle;  // by y * 800 + x
    std::vector<char> filled;
    int region = 0;              // cells filled, the start included
    int largestGeneration = 0;
    int generations = 0;         // not counting the start
};

Replay ReplayRun(unsigned seed);

#endif
