#include "display.h"

#include <windows.h>

static long long Counter()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// Sleep may come back early when the pause is shorter than the system timer's period.
// Sleeping on until the performance counter (finer than a millisecond) has moved `ms`
// on keeps the promise of "at least ms".
void TempWait(int ms)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const long long until = Counter() + (ms * frequency.QuadPart + MsPerSecond - 1) / MsPerSecond;
    for (long long left = until - Counter(); left > 0; left = until - Counter())
        Sleep(static_cast<DWORD>((left * MsPerSecond + frequency.QuadPart - 1) / frequency.QuadPart));
}
