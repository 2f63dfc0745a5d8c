// Watching the demo's window until its flood has ended. Shared by the end-to-end tests
// of the built and of the installed demo.
#ifndef FLOOD_HARNESS_SCREEN_H
#define FLOOD_HARNESS_SCREEN_H

#include "picture.h"
#include "xserver.h"

#include <functional>
#include <vector>

constexpr int GrabEveryMs = 100;

// Grabs until the picture shows the end of the flood (the overlay's first line reads
// "Thread:0 (") and has stopped changing. A picture that merely holds still, as a demo
// starved of processor time may, is not taken. What the overlay showed on the way is
// kept in `seen`. An empty capture (w 0) when no final frame appears in time, or when
// no overlay has appeared within 20 s, both times `slowdown`: how many times longer than
// the Linux build run directly the demo may take (the target's Slowdown()).
// Should `window` vanish (a window of the same size that the video library dropped, taken
// under load for the demo's), the demo's window is found again and `window` names it.
Capture WaitForFinalFrame(Window& window, std::vector<Statistics>* seen, int slowdown);
// The same wait for a picture that `grab` takes, empty (w 0) while it finds none.
Capture WaitForFinalFrame(const std::function<Capture()>& grab, std::vector<Statistics>* seen, int slowdown);

#endif
