// What the leak probe and its test share: the ways it leaks, one per run, and its status
// where the library a way leaks through is not installed.
#ifndef FLOOD_TESTS_LEAK_PROBE_H
#define FLOOD_TESTS_LEAK_PROBE_H

constexpr const char* OurLeak = "ours";
constexpr const char* VideoLibraryLeak = "video-library";
constexpr const char* BusLibraryLeak = "bus-library";
constexpr int ProbeSkipped = 77;

#endif
