// The Linux build run directly; its time() is fixed through a preloaded shim. What it
// shares with an ARM build under qemu is in linux_program.cpp.
#include "target.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef FLOOD_BINARY
#error "FLOOD_BINARY names the demo under test"
#endif
#ifndef FLOOD_FIXED_TIME
#error "FLOOD_FIXED_TIME names the preloadable shim that fixes time()"
#endif

namespace {
constexpr int CloseTimeoutMs = 5000;
}

std::string PrepareTarget()
{
    return "";
}

void CleanUpTarget() {}

std::string TargetName()
{
    return FLOOD_BINARY;
}

Child Launch(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    std::vector<std::string> command{FLOOD_BINARY};
    command.insert(command.end(), args.begin(), args.end());
    return Spawn(command, env);
}

// LD_PRELOAD names the shim alone, found through LD_LIBRARY_PATH: the loader cuts
// LD_PRELOAD at blanks, which a build folder's path may hold.
Child LaunchSeeded(unsigned seed, const std::vector<std::string>& env)
{
    const std::filesystem::path shim = FLOOD_FIXED_TIME;
    const char* before = std::getenv("LD_LIBRARY_PATH");
    std::string path = shim.parent_path().string();
    if (before != nullptr && *before != '\0')
        path += std::string(":") + before;
    std::vector<std::string> seeded{"LD_LIBRARY_PATH=" + path, "LD_PRELOAD=" + shim.filename().string(),
                                    "FLOOD_TEST_TIME=" + std::to_string(seed)};
    seeded.insert(seeded.end(), env.begin(), env.end());
    return Launch({}, seeded);
}

int ExitTimeoutMs()
{
    return CloseTimeoutMs;
}

int Slowdown()
{
    return 1;
}
