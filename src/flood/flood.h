// flood — the cell grid, the frontier queue and the breadth-first propagation step.
//
// The grid `Matrice` has one byte per display pixel, stored column by column
// (Matrice[x][y], position x * 600 + y): 0 is free, 1 is blocked (an obstacle or a
// filled cell). A cell only ever changes from 0 to 1.
//
// The frontier queue `Stack` is append-only and numbered from 1 (entry 0 is never used).
// Entries 1..NoThread hold every cell queued so far, in queuing order; the generation
// being processed starts at MinThread. "Thread" means a queue entry, nothing concurrent.
//
//   Propa(cell)        fills `cell` (stores 1, paints it blue through Point, counts it
//                      in NbBlock) and offers its neighbours above, below, right and
//                      left, in that order, to AddThread. `cell` must lie in the grid.
//   AddThread(cell)    appends `cell` to the queue if it lies in the grid, is free, and
//                      is not already among entries MinThread..NoThread; otherwise it
//                      does nothing. Any coordinates may be offered.
//   ClearMatrice()     stores 0 into every cell.
//   InitCounters()     gives the five counters their start values.
//   BeginPass()        opens a pass: returns n, the generation waiting (NbThread), raises
//                      MaxThread to it and sets NbThread to 0.
//   PropaGeneration(n) calls Propa on entries MinThread..MinThread+n-1 in order, then
//                      advances MinThread by n. A pass that opens with n = 0 ends the flood.
//
// Nothing here allocates; everything is fixed global storage for the whole run.
#ifndef FLOOD_FLOOD_H
#define FLOOD_FLOOD_H

#include "display.h"

// ---- constants -------------------------------------------------------------------
constexpr int GridWidth = ScreenWidth;    // one cell per pixel
constexpr int GridHeight = ScreenHeight;
constexpr int GridCells = GridWidth * GridHeight;
constexpr unsigned char CellFree = 0;
constexpr unsigned char CellBlocked = 1;

// ---- types -----------------------------------------------------------------------
struct _vecteur {
    int x;  // column, 0..799 from the left
    int y;  // row, 0..599 from the top
};

// ---- globals ---------------------------------------------------------------------
extern unsigned char Matrice[GridWidth][GridHeight];
extern _vecteur Stack[GridCells];
extern int NbThread;   // entries appended since the last BeginPass
extern int MaxThread;  // largest generation processed so far
extern int MinThread;  // first entry of the generation being processed
extern int NoThread;   // index of the last appended entry
extern int NbBlock;    // cells filled so far

// ---- functions -------------------------------------------------------------------
void Propa(_vecteur* cell);
void AddThread(_vecteur* cell);
void ClearMatrice();
void InitCounters();
int BeginPass();
void PropaGeneration(int n);

#endif
