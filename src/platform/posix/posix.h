// posix — what the files of the POSIX platform part give each other behind OpenWindow
// and KeepWatch (display.h), each named after what it watches or checks.
//
//   AskForFixedSize()      before SDL_Init: the video driver is asked to show the window
//                          as a fixed-size window, also on a tiling compositor. False,
//                          with SDL_GetError saying why, when it cannot be asked.
//
//   SilenceLibraries()     from now on the libraries' writes to standard error go
//                          nowhere, until HearLibraries(); the program's own lost line
//                          still reaches the standard error that the program was given.
//   EndLost(format, name)  writes the one line `format`, which names `name`, to that
//                          standard error and ends the program with status 1 at once,
//                          skipping the exit handlers. Safe from any thread, and said
//                          once where two threads end the program at the same time.
//   EndWith(line, length)  the same with a line formed before: safe in a signal handler.
//
//   WatchX11Connection()   before SDL's first request: in the libX11 that the video
//                          library loads, a lost connection ends the program (EndLost),
//                          and so does an error that says one of the program's windows
//                          is gone; every other error is passed over. False, with
//                          SDL_GetError saying why, when it cannot be set.
//   WatchX11Window()       once the window is open: learns the program's windows and
//                          hears of their destruction among the events that the video
//                          library reads, at no cost of its own, until the program
//                          ends (SDL_Quit, registered before, then destroys them).
//
//   WatchWaylandConnection()  once SDL's video is up: where SDL draws as a Wayland
//                          client, a compositor that hangs up ends the program (EndLost)
//                          at once, even inside the library's own loops. False, with
//                          SDL_GetError saying why, when it cannot be set.
//   CheckWaylandConnection()  asks, without waiting, whether the compositor has hung up,
//                          and ends the program if it has.
//   GuardDisplayFaults()   before SDL_Init: from then on, a fault of the video library
//                          where the display that its driver uses (the compositor, or a
//                          local X server) was there at the start and has gone is that
//                          display lost, and ends the program (EndWith) in its words;
//                          any other fault stays a crash.
//
//   DriverShowsWindows()   once SDL's video is up: false, with SDL_GetError saying why
//                          there is no display, when SDL fell back to a video driver
//                          that shows nothing and the user did not name it.
//   ExplainNoDisplay()     after SDL's video failed to start: SDL_GetError says why there
//                          is no display, in the user's words, where it can be told.
//   PictureReachesDisplay(screen)  false, with SDL_GetError saying so, when the video
//                          library turns the screen's white into black on the display's
//                          colours, and so would show a black window.
#ifndef FLOOD_POSIX_H
#define FLOOD_POSIX_H

#include <SDL.h>

#include <cstddef>

bool AskForFixedSize();
void SilenceLibraries();
void HearLibraries();
// The one line of a lost X display, which names it.
constexpr const char* LostX11Line = "flood: lost the connection to the display %s\n";

[[noreturn]] void EndLost(const char* format, const char* name);
[[noreturn]] void EndWith(const char* line, std::size_t length);

bool WatchX11Connection();
bool WatchX11Window();

bool WatchWaylandConnection();
void CheckWaylandConnection();
void GuardDisplayFaults();

bool DriverShowsWindows();
void ExplainNoDisplay();
bool PictureReachesDisplay(SDL_Surface* screen);

#endif
