// The fixed time of the test builds of the demo: every call that tells it the calendar
// time answers FLOOD_TEST_TIME, so that it seeds its generator with a known value and
// floods a known grid. Each form of the shim compiles this one file:
// - preloaded into a Linux program (the native and the ARM demo, the frame hold), it
//   defines time() itself, ahead of the C library's;
// - linked with --wrap into a test build (FLOOD_FIXED_TIME_WRAPPED: the spied unit tests,
//   the Windows program under Wine), it defines the wrappers of the C library's names.
//
// FLOOD_TEST_TIME is a whole number of seconds in decimal, with an optional sign, that fits
// in 64 bits; a narrower time_t keeps its low bits, as the demo's unsigned seed does.
// Without the variable the answer is KnownSeed. Anything else is a fault of the caller's,
// which stops the program with a line on standard error rather than seed another grid.
#include "known_seed.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr const char* Variable = "FLOOD_TEST_TIME";
constexpr int Decimal = 10;

long long FixedSeconds()
{
    const char* text = std::getenv(Variable);
    if (text == nullptr)
        return KnownSeed;
    // strtoll alone takes leading blanks and stops at the first stray character.
    const bool digitFirst = (*text >= '0' && *text <= '9') || *text == '-' || *text == '+';
    char* end = nullptr;
    errno = 0;
    const long long seconds = std::strtoll(text, &end, Decimal);
    if (!digitFirst || end == text || *end != '\0' || errno == ERANGE) {
        std::fprintf(stderr, "%s=%s is not a whole number of seconds\n", Variable, text);
        std::abort();
    }
    return seconds;
}

template <typename Time>
Time Answer(Time* now)
{
    const Time value = static_cast<Time>(FixedSeconds());
    if (now != nullptr)
        *now = value;
    return value;
}

}  // namespace

extern "C" {

#if defined(_WIN32)
// MinGW-w64's time() is an inline call of the C runtime's _time64: older headers
// (Debian 12's) call it through the import pointer __imp__time64, newer ones (Debian 13's)
// call _time64 itself. The link wraps both names, so the program's own reference reaches
// the definitions here whichever its headers made, and the runtime keeps its own.
__time64_t __wrap__time64(__time64_t* now)
{
    return Answer(now);
}

__time64_t (*__wrap___imp__time64)(__time64_t*) = __wrap__time64;
#elif defined(FLOOD_FIXED_TIME_WRAPPED)
time_t __wrap_time(time_t* now)
{
    return Answer(now);
}

// Where a 32-bit system's time_t has 64 bits (Debian 13 on armhf), the C library's headers
// name time() __time64.
time_t __wrap___time64(time_t* now)
{
    return Answer(now);
}
#else
// Under a 64-bit time_t on a 32-bit system the headers name this definition __time64, the
// name that the program calls.
time_t time(time_t* now)
{
    return Answer(now);
}
#endif
}
