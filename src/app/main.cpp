#include "driver.h"

// SDL 1.2 does not rename main on Linux, so the entry point hands over itself.
int main(int argc, char* argv[])
{
    return SDL_main(argc, argv);
}
