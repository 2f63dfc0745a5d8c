#include "display.h"

#include <cerrno>
#include <ctime>

static constexpr long long MsPerSecond = 1000;
static constexpr long NsPerMs = 1000000;

// nanosleep reports the time left when a signal cuts it short; sleeping on with that
// remainder keeps the promise of "at least ms".
void TempWait(int ms)
{
    timespec left{};
    left.tv_sec = static_cast<time_t>(ms / MsPerSecond);
    left.tv_nsec = static_cast<long>(ms % MsPerSecond) * NsPerMs;
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

long long ClockMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * MsPerSecond + now.tv_nsec / NsPerMs;
}
