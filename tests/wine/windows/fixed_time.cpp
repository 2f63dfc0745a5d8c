// Linked into a test build of the Windows program: time() answers FLOOD_TEST_TIME, so the
// program seeds its generator with a known value and floods a known grid. MinGW-w64's
// time() calls the C runtime's _time64 through the import pointer __imp__time64; the
// definition here takes the place of the runtime's.
#include <cstdlib>
#include <ctime>

static __time64_t FixedTime(__time64_t* now)
{
    const char* fixed = std::getenv("FLOOD_TEST_TIME");
    const __time64_t value = fixed != nullptr ? std::strtoll(fixed, nullptr, 10) : 0;
    if (now != nullptr)
        *now = value;
    return value;
}

extern "C" {
__time64_t (*__imp__time64)(__time64_t*) = FixedTime;
}
