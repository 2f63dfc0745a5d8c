// Linked into every unit test program: the program seals its environment and picks SDL's
// dummy video driver before main, so that no test opens a window on a display the caller
// has, nor talks to the caller's session.
#include "sealed_environment.h"

#include <cstdio>
#include <cstdlib>

namespace {

const bool Headless = [] {
    if (!SealEnvironment() || setenv("SDL_VIDEODRIVER", "dummy", 1) != 0) {
        std::fprintf(stderr, "unit tests: could not set their environment\n");
        std::exit(EXIT_FAILURE);
    }
    return true;
}();

}  // namespace
