// Weston as a desktop's compositor for one test: its X11 backend shows its output as a
// window of the tests' own X server (Weston's headless backend has no seat, without
// which SDL 2's Wayland driver cannot start), its Wayland socket lies in a runtime
// folder of its own, and it starts Xwayland for X clients. What the demo shows there is
// read from that output window, and the user's clicks go to it.
#ifndef FLOOD_TESTS_WESTON_H
#define FLOOD_TESTS_WESTON_H

#include "child_process.h"
#include "picture.h"
#include "xserver.h"

#include <string>
#include <vector>

struct Weston {
    Child process;
    std::string runtimeDir;  // its XDG_RUNTIME_DIR, made for it
    std::string socket;      // its WAYLAND_DISPLAY
    std::string xwayland;    // its Xwayland's DISPLAY
    Window output = 0;       // its output window on the tests' X server
};

// Starts Weston on the tests' X server (DISPLAY) with the options that its version
// takes, and waits until its output window, its socket and its Xwayland are there. An
// empty string on success, otherwise what went wrong (its log's end among it).
std::string StartWeston(Weston* weston);
// Ends Weston with `signal` (SIGKILL as a crash, SIGTERM as at the end of a session),
// and with it its Xwayland and its own clients, and waits for it.
void KillWeston(Weston* weston, int signal);
// KillWeston if it still runs, and its runtime folder removed.
void StopWeston(Weston* weston);

// What a client of this Weston has in its environment: the Wayland socket and runtime
// folder, DISPLAY naming Xwayland, and the decoration library's cairo plugin as its one
// plugin. SDL 2 opens its window through Xwayland then.
std::vector<std::string> SessionEnvironment(const Weston& weston);

// The demo's picture as Weston shows it; an empty capture (w 0) while it shows none.
Capture GrabDemo(const Weston& weston);
// A click on the close button of the demo's title bar, drawn by Weston for an X window
// and by the decoration library for a Wayland one: at the right end of the bar, above
// the picture. True once the picture has gone; false when it is not shown, or stays.
bool ClickClose(const Weston& weston);

#endif
