// Preloaded into the demo by the end-to-end tests: time() answers FLOOD_TEST_TIME, so
// the demo seeds its generator with a known value and floods a known grid.
#include <cstdlib>
#include <ctime>

extern "C" time_t time(time_t* now)
{
    const char* fixed = std::getenv("FLOOD_TEST_TIME");
    const time_t value = fixed != nullptr ? static_cast<time_t>(std::strtoll(fixed, nullptr, 10)) : 0;
    if (now != nullptr)
        *now = value;
    return value;
}
