// The seeds whose grids the tests know. Each is a calendar time: the time shim
// (fixed_time.cpp) makes the demo's time() answer it, and the demo seeds its generator
// with what time() answers.
#ifndef FLOOD_TESTS_KNOWN_SEED_H
#define FLOOD_TESTS_KNOWN_SEED_H

// What the time shim answers when a test fixes no time. With the GNU C library's rand(),
// its grid's start lies in the large free region: a whole run of 1,142 frames.
constexpr unsigned KnownSeed = 20261230;
// A second known grid: midnight UTC on a day of 2025, a seed of the size that a calendar
// time has today.
constexpr unsigned AnotherKnownSeed = 1767052800;

// The seeds whose grids and draws the tests of the seeding check on every C library: the
// smallest and the largest that the demo's unsigned seed can take, and the known seeds.
constexpr unsigned CheckedSeeds[] = {1u, KnownSeed, AnotherKnownSeed, 4294967295u};

#endif
