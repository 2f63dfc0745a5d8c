// What a run on a known grid must show, for the end-to-end tests of every window that
// the target's program opens (a bare X server's, a compositor's). The target (target.h)
// draws the grid; each test program compiles this beside the target that it links.
#ifndef FLOOD_TESTS_KNOWN_RUN_H
#define FLOOD_TESTS_KNOWN_RUN_H

#include "picture.h"
#include "replay.h"

// The first seed from 1 on whose start lies in a pocket of a few cells: a flood that
// ends within a few frames.
unsigned PocketSeed();

// The final frame shows the replay's whole flood outside the overlay, and its statistics.
void ExpectTheEndOfTheReplay(const Capture& final, const Replay& want, unsigned seed);

#endif
