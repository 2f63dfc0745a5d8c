// A private X server: Xvfb on a display number it picks itself, for the end-to-end
// tests, the benchmarks and, through with-private-xserver, the scripts.
#ifndef FLOOD_TESTS_PRIVATE_XSERVER_H
#define FLOOD_TESTS_PRIVATE_XSERVER_H

#include "child_process.h"

#include <string>
#include <vector>

// The server's screen depth, unless a test asks for another.
constexpr int PrivateXServerDepth = 24;

// Starts the server as a child (see Spawn), its screen of `depth` bits and the server
// `options` added (such as "-auth" FILE); its display (":N") in `display`. An empty
// string on success, otherwise what went wrong, with nothing left running.
std::string StartPrivateXServer(Child* server, std::string* display, int depth = PrivateXServerDepth,
                                const std::vector<std::string>& options = {});
// Ends the server with `signal` (SIGTERM as at the end of a session, SIGKILL as a crash)
// and waits for it.
void EndPrivateXServer(Child* server, int signal);

#endif
