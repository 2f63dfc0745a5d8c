// Reading the demo's window back: the ink of a pixel, the statistics that the overlay
// shows, and the wait for the final frame. Shared by the end-to-end tests of the built
// and of the installed demo.
#ifndef FLOOD_TESTS_SCREEN_H
#define FLOOD_TESTS_SCREEN_H

#include "xserver.h"

#include <string>
#include <vector>

constexpr int GrabEveryMs = 100;

enum class Ink { Red, Blue, Black, White, Other };

Ink Classify(const Rgb& p);

// The overlay's three lines, one character per cell, '?' where a cell matches no glyph.
std::vector<std::string> ReadText(const Capture& c);

// The three values and the time as the overlay shows them; `read` is false when the
// picture holds no readable overlay.
struct Statistics {
    bool read = false;
    long long frontier = 0;
    long long largest = 0;
    long long cases = 0;
    long long ms = 0;
};

Statistics Parse(const std::vector<std::string>& lines);

// Grabs until the picture stops changing: the flood has ended and nothing draws any
// more. What the overlay showed on the way is kept in `seen`. An empty capture (w 0)
// when the picture never settles.
Capture WaitForFinalFrame(Window window, std::vector<Statistics>* seen);

#endif
