#include "display.h"

// A Windows window has no connection to a display server that could go away.
bool WatchDisplay()
{
    return true;
}

void CheckDisplay() {}

void CheckConnection() {}
