#include "display.h"

// SDL for Windows always has a desktop to show the window on; its dummy video driver,
// which shows nothing, it takes only when SDL_VIDEODRIVER names it.
bool WindowShown()
{
    return true;
}
