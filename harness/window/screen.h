// Watching the demo's window until its flood has ended. Shared by the end-to-end tests
// of the built and of the installed demo.
#ifndef FLOOD_HARNESS_SCREEN_H
#define FLOOD_HARNESS_SCREEN_H

#include "picture.h"
#include "xserver.h"

#include <vector>

constexpr int GrabEveryMs = 100;

// Grabs until the picture stops changing: the flood has ended and nothing draws any
// more. What the overlay showed on the way is kept in `seen`. An empty capture (w 0)
// when the picture never settles.
Capture WaitForFinalFrame(Window window, std::vector<Statistics>* seen);

#endif
