#include "display.h"

#include <emscripten.h>

// The browser's monotonic clock, performance.now(), in milliseconds since the page began.
// The C library's clock_gettime(CLOCK_MONOTONIC) reads this same clock, only split into
// seconds and nanoseconds and with a failure of its own where the runtime doubts the
// clock is monotonic; the calendar time (Date.now()) would follow the system's clock as
// it is set, and the page's tests pin it.
long long ClockMs()
{
    return static_cast<long long>(emscripten_get_now());
}
