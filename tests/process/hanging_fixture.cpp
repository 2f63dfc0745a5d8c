// The program of the small CTest project that children_test.sh builds: it starts
// children as the tests do (one directly, one that leaves a grandchild to init in a
// session of its own, as Wine's server does, and a private X server), writes "started" to the file
// FLOOD_FIXTURE_LOG, and then, as its argument says, returns with them still running,
// fails, or hangs until ctest's timeout kills it.
#include "child_process.h"
#include "private_xserver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {
constexpr const char* LongSleep = "1000";
}  // namespace

int main(int argc, char** argv)
{
    const std::string ending = argc == 2 ? argv[1] : "";
    const char* log = std::getenv("FLOOD_FIXTURE_LOG");
    if ((ending != "returns" && ending != "fails" && ending != "hangs") || log == nullptr) {
        std::fprintf(stderr, "hanging_fixture: FLOOD_FIXTURE_LOG=FILE hanging_fixture returns|fails|hangs\n");
        return 2;
    }
    Child sleeper = Spawn({"sleep", LongSleep});
    Child escaper = Spawn({"sh", "-c", std::string("(setsid sleep ") + LongSleep + " &); exec sleep " + LongSleep});
    Child server;
    std::string display;
    const std::string error = StartPrivateXServer(&server, &display);
    if (sleeper.pid <= 0 || escaper.pid <= 0 || !error.empty()) {
        std::fprintf(stderr, "hanging_fixture: could not start its children: %s\n", error.c_str());
        return 2;
    }
    std::ofstream(log, std::ios::app) << "started " << ending << "\n";
    if (ending == "returns")
        return 0;
    if (ending == "fails")
        std::abort();
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
