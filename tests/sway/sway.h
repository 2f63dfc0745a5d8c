// sway, a tiling compositor, for one test: headless (wlroots' headless backend, drawn by
// its software renderer) with one 1024 x 768 output and no Xwayland, its Wayland socket
// in a runtime folder of its own. What it shows is read with grim.
//
// sway refuses to run as root, and the tests run as root in CI: there it runs as the
// unprivileged user nobody, whose runtime folder it is then, with its privileges dropped
// for good by setpriv (sway checks that it cannot take root back). As an ordinary user
// it runs as that user. Either way the demo and grim run as the tests do, and reach the
// socket: root passes the folder's permissions.
#ifndef FLOOD_TESTS_SWAY_H
#define FLOOD_TESTS_SWAY_H

#include "child_process.h"
#include "picture.h"

#include <string>
#include <vector>

struct Sway {
    Child process;
    std::string runtimeDir;  // its XDG_RUNTIME_DIR, made for it
    std::string socket;      // its WAYLAND_DISPLAY, the name it chose there
};

// Starts sway and waits until its socket is there and grim captures its output. An
// empty string on success, otherwise what went wrong (its log among it).
std::string StartSway(Sway* sway);
// Ends sway and its clients, and removes its runtime folder.
void StopSway(Sway* sway);

// What a client of this sway has in its environment: its socket and runtime folder, and
// no DISPLAY, as where no Xwayland runs.
std::vector<std::string> SwayClientEnvironment(const Sway& sway);

// The whole output as grim captures it; an empty capture (w 0) when grim fails.
Capture GrabOutput(const Sway& sway);

#endif
