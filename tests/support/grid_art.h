// Small hand-drawn grids and ASCII pictures of the grid for failure messages.
#ifndef FLOOD_TESTS_GRID_ART_H
#define FLOOD_TESTS_GRID_ART_H

#include "flood.h"

#include <vector>
#include <string>

// The cell values the demo's rules give the grid: 0 free, 1 an obstacle or a filled cell.
constexpr unsigned char Free = 0;
constexpr unsigned char Blocked = 1;

// Maps that several tests draw: a start walled in on every side, whose run is one frame,
// and a corridor of five cells beside the start, whose run is five generations and six
// frames.
inline const std::vector<std::string> WalledInStart = {"###", "#S#", "###"};
inline const std::vector<std::string> Corridor = {"S.....", "######"};

// Blocks every cell of the grid, then frees the cells of `rows` marked '.' or 'S',
// with the map's top-left corner at cell (x0, y0). Returns the cell marked 'S'.
_vecteur DrawMap(int x0, int y0, const std::vector<std::string>& rows);

// The grid around (x0, y0): '#' blocked and red, 'o' filled (blocked and blue),
// 'q' queued and waiting (entries MinThread..NoThread), '.' free.
std::string Picture(int x0, int y0, int w, int h);

#endif
