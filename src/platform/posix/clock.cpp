/*
 * Reads monotonic time, truncated to whole milliseconds: 1 s plus 2999999 ns gives 1002.
 */
#include "display.h"

#include <ctime>

long long ClockMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * MsPerSecond + now.tv_nsec / NsPerMs;
}
