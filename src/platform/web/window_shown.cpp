#include "display.h"

// The program runs in a page, whose canvas shows it.
bool WindowShown()
{
    return true;
}
