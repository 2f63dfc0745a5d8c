// A display that goes away at a chosen point of its clients' requests: an X display of
// its own (a lock file and a socket, as a server takes them) that passes every
// connection on to the tests' X server (DISPLAY) byte for byte, until its clients have
// sent `cutAfter` bytes in all. Then it closes every connection and stops listening, as
// a server that ends does. It counts the requests that pass, for the benchmarks.
#ifndef FLOOD_TESTS_CUT_DISPLAY_H
#define FLOOD_TESTS_CUT_DISPLAY_H

#include <string>

constexpr long long NeverCut = -1;

// An empty string once it listens, otherwise what went wrong; `display` gets its name.
std::string StartCutDisplay(long long cutAfter, std::string* display);
void StopCutDisplay();

// What has passed so far: the clients' bytes and whole requests, and whether a
// connection had the server's whole answer to its setup (a display opened) before the cut.
long long CutDisplayBytes();
long long CutDisplayRequests();
bool CutDisplayServed();

#endif
