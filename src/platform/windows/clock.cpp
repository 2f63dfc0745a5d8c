#include "display.h"

#include <windows.h>

// The performance counter is monotonic and never wraps in practice; whole seconds and
// the rest are scaled apart, so the product cannot overflow however long the run.
long long ClockMs()
{
    LARGE_INTEGER frequency;
    LARGE_INTEGER now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    const long long perSecond = frequency.QuadPart;
    return now.QuadPart / perSecond * MsPerSecond + now.QuadPart % perSecond * MsPerSecond / perSecond;
}
