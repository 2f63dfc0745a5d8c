// Linked into a test build of the Windows program: its time() answers FLOOD_TEST_TIME, so
// the program seeds its generator with a known value and floods a known grid.
//
// MinGW-w64's time() is an inline call of the C runtime's _time64: older headers (Debian
// 12's) call it through the import pointer __imp__time64, newer ones (Debian 13's) call
// _time64 itself. The test build's link wraps both names (--wrap), so the program's own
// reference reaches the definitions here whichever its headers made, and the runtime's
// definitions stay as they are.
#include <cstdlib>
#include <ctime>

extern "C" {

__time64_t __wrap__time64(__time64_t* now)
{
    const char* fixed = std::getenv("FLOOD_TEST_TIME");
    const __time64_t value = fixed != nullptr ? std::strtoll(fixed, nullptr, 10) : 0;
    if (now != nullptr)
        *now = value;
    return value;
}

__time64_t (*__wrap___imp__time64)(__time64_t*) = __wrap__time64;
}
