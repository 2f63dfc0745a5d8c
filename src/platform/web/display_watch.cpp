#include "display.h"

// The page's canvas lives as long as the page, which ends the program itself.
bool WatchDisplay()
{
    return true;
}

void CheckDisplay() {}

void CheckConnection() {}
