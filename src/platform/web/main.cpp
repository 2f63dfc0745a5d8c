#include <SDL.h>

#include <cstdlib>

// Once the run has yielded to the browser, the value main returns no longer reaches the
// page, so the entry point passes SDL_main's status on through exit.
int main(int argc, char* argv[])
{
    std::exit(SDL_main(argc, argv));
}
