#include "display.h"

// A window of SDL for Windows that SDL_SetVideoMode opens without SDL_RESIZABLE has a
// fixed frame already, which no Windows desktop resizes.
bool AskForFixedSize()
{
    return true;
}
