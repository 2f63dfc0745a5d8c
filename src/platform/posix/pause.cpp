#include "display.h"

#include <cerrno>
#include <ctime>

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
