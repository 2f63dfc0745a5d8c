// A program that leaks on purpose, one way per argument, linked with the suppressions of
// the test programs: what LeakSanitizer says of it at exit shows which leaks those
// suppressions leave out of a report.
//   ours           a block our own code allocates and drops
//   video-library  a surface the tests' own MakeSurface has SDL allocate, and drops
//   bus-library    a message the session bus client allocates, and drops; ends with
//                  ProbeSkipped where that library is not installed
#include "leak_probe.h"
#include "surface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

constexpr std::size_t BlockBytes = 4096;
constexpr int SurfaceSide = 8;
constexpr const char* BusLibrary = "libdbus-1.so.3";
using NewSignal = void* (*)(const char* path, const char* interface, const char* name);

// The last pointer to each leaked block, cleared at once: only the leak stays.
void* volatile Dropped = nullptr;

__attribute__((noinline)) void LeakOfOurs()
{
    Dropped = std::malloc(BlockBytes);
    Dropped = nullptr;
}

// MakeSurface ends the program when SDL cannot make the surface.
__attribute__((noinline)) void LeakThroughTheVideoLibrary()
{
    Dropped = MakeSurface(SurfaceSide, SurfaceSide);
    Dropped = nullptr;
}

// The library stays loaded, so that the report can name it.
__attribute__((noinline)) int LeakThroughTheBusLibrary()
{
    void* library = dlopen(BusLibrary, RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "leak_probe: %s\n", dlerror());
        return ProbeSkipped;
    }
    const auto newSignal = reinterpret_cast<NewSignal>(dlsym(library, "dbus_message_new_signal"));
    Dropped = newSignal != nullptr ? newSignal("/probe", "org.example.Probe", "Leaked") : nullptr;
    if (Dropped == nullptr) {
        std::fprintf(stderr, "leak_probe: %s made no message\n", BusLibrary);
        return EXIT_FAILURE;
    }
    Dropped = nullptr;
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* way = argc == 2 ? argv[1] : "";
    if (std::strcmp(way, OurLeak) == 0) {
        LeakOfOurs();
        return EXIT_SUCCESS;
    }
    if (std::strcmp(way, VideoLibraryLeak) == 0) {
        LeakThroughTheVideoLibrary();
        return EXIT_SUCCESS;
    }
    if (std::strcmp(way, BusLibraryLeak) == 0)
        return LeakThroughTheBusLibrary();
    std::fprintf(stderr, "usage: leak_probe %s|%s|%s\n", OurLeak, VideoLibraryLeak, BusLibraryLeak);
    return EXIT_FAILURE;
}
