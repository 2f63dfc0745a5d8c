// Linked into the test programs that start a program of ours, or a browser, to watch it:
// the program seals its environment, which that program inherits, before main, so that
// only the harness's private X server, which a test environment starts and points DISPLAY
// at, and the settings a test gives reach it.
#include "sealed_environment.h"

#include <cstdio>
#include <cstdlib>

namespace {

const bool Sealed = [] {
    if (!SealEnvironment()) {
        std::fprintf(stderr, "tests: could not set their environment\n");
        std::exit(EXIT_FAILURE);
    }
    return true;
}();

}  // namespace
