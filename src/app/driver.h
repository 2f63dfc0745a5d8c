// driver — the run: open the window, seed the grid, flood one generation per frame,
// then keep the last picture until the window is closed.
//
//   SDL_main(argc, argv)   the whole run; the arguments are ignored and the generator is
//                          seeded from the calendar time. Returns 0, or 1 after one line
//                          on standard error when the window cannot be opened (no
//                          display to show it on among the reasons) or the surface
//                          cannot be locked. A lost display, or a window destroyed
//                          under it, ends it at once with 1 and one line (WatchDisplay,
//                          CheckConnection).
//   StartUp(seed, &start)  seeds the generator with `seed`, then OpenScreen and
//                          StartFlood; false when either fails.
//   OpenScreen()           the window asked to keep its size (AskForFixedSize), SDL
//                          video, SDL_Quit registered with atexit, a video driver
//                          that shows the window (WindowShown), the 800 x 600 x 16
//                          video mode in Screen, the display watched (WatchDisplay),
//                          the screen cleared to black, and the overlay settings.
//   StartFlood(&start)     clears the grid, seeds the obstacles (red), chooses a free
//                          start cell, resets the counters, stores the start instant
//                          (ClockMs) and fills the start cell, all under the surface lock
//                          where SDL_MUSTLOCK asks for it. Screen may be any 800 x 600
//                          16-bit surface.
//   FrameLoop(start)       one generation per frame, each with the statistics overlay
//                          drawn over it and the connection checked before it is shown
//                          (CheckConnection), ending with the frame whose pass finds
//                          nothing to do. Returns the number of frames shown, or
//                          FrameLoopFailed when a lock fails (nothing more is shown).
//   EndPhase()             every 10 ms checks the connection (CheckConnection) and reads
//                          all queued events until a quit event has been read, which
//                          must not come from a lost display (CheckConnection again).
//                          When any of them was an expose event, and none a quit event,
//                          the screen is shown again as it is (one flip, nothing drawn);
//                          every other event is dropped. Each round ends with
//                          CheckDisplay, so that a window destroyed under the program
//                          ends it as WatchDisplay says.
//
//   RandomColumn(r), RandomRow(r)  map a draw r in 0..32767 to a column 0..799 and a
//                          row 0..599: r * 819225 / 2^25 and r * 2457675 / 2^27,
//                          formed exactly and truncated.
//   RandomCell(&cell)      draws x, then y.
//   SeedObstacles()        marks and paints ObstacleCount distinct random cells.
//   ChooseStart(&cell)     draws until a free cell comes up.
#ifndef FLOOD_DRIVER_H
#define FLOOD_DRIVER_H

#include "flood.h"

// ---- constants -------------------------------------------------------------------
constexpr int ObstacleCount = 160000;
constexpr int RandomMax = 32767;
constexpr int FrameLoopFailed = -1;

// ---- the run ---------------------------------------------------------------------
extern "C" int SDL_main(int argc, char* argv[]);
bool StartUp(unsigned seed, long long* startInstant);
bool OpenScreen();
bool StartFlood(long long* startInstant);
int FrameLoop(long long startInstant);
void EndPhase();

// ---- random cells ----------------------------------------------------------------
int RandomColumn(int r);
int RandomRow(int r);
void RandomCell(_vecteur* cell);
void SeedObstacles();
void ChooseStart(_vecteur* cell);

#endif
