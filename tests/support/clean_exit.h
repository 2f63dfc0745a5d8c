// The checks of a program's end that the end-to-end tests share.
#ifndef FLOOD_TESTS_CLEAN_EXIT_H
#define FLOOD_TESTS_CLEAN_EXIT_H

#include "child_process.h"

#include <string>

// Expects the child to end within `timeoutMs` with exit status 0 and nothing on its
// standard error.
void ExpectCleanExit(Child& demo, int timeoutMs);
// Expects the child to end within `timeoutMs` with exit status 1 and one line on its
// standard error: that it could not open the window, and why; that line goes into
// `said` where it is given.
void ExpectNoWindow(Child& demo, int timeoutMs, std::string* said = nullptr);

#endif
