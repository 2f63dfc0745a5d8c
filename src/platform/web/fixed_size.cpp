#include "display.h"

// The page lays out its canvas itself (index.html): no desktop sizes it.
bool AskForFixedSize()
{
    return true;
}
