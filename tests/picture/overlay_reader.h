// Reads the statistics overlay back from a picture: each 12 x 18 cell at
// (1 + 12j, 1 + 18k) is matched against every glyph of the font at scale 2.
#ifndef FLOOD_HARNESS_OVERLAY_READER_H
#define FLOOD_HARNESS_OVERLAY_READER_H

#include <functional>
#include <string>
#include <vector>

enum class Tone { Ink, Background, Other };

// The overlay's cells: 23 characters wide (the longest first line a run gives), 3 lines.
constexpr int OverlayColumns = 23;
constexpr int OverlayLines = 3;
constexpr int OverlayCellW = 12;
constexpr int OverlayCellH = 18;
constexpr int OverlayLeft = 1;
constexpr int OverlayTop = 1;

// True if pixel (x, y) lies in a cell the overlay can reach.
bool InOverlay(int x, int y);

// The text of each line, one character per cell, '?' where a cell matches no glyph.
std::vector<std::string> ReadOverlay(const std::function<Tone(int x, int y)>& tone);

#endif
