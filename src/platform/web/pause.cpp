#include "web.h"

// A pause that blocked would keep the browser from showing anything; the page's side
// suspends the program and resumes it from a timer.
void TempWait(int ms)
{
    PagePause(ms);
}
