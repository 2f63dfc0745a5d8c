#include "flood.h"

int BeginPass()
{
    const int n = NbThread;
    if (n > MaxThread)
        MaxThread = n;
    NbThread = 0;
    return n;
}

// MinThread stays put while the generation runs, so the entries appended behind it
// wait for the next pass.
void PropaGeneration(int n)
{
    for (int i = 0; i < n; ++i)
        Propa(&Stack[MinThread + i]);
    MinThread += n;
}
