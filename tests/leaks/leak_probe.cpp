// A program that leaks on purpose, one way per argument, linked with the suppressions of
// the test programs: what LeakSanitizer says of it at exit shows which leaks those
// suppressions leave out of a report.
//   ours           a block our own code allocates and drops
//   video-library  a surface the tests' own MakeSurface has SDL allocate, and drops
//   bus-library    a string the session bus client allocates, and drops; ends with
//                  ProbeSkipped where that library is not installed
#include "leak_probe.h"
#include "surface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

constexpr std::size_t BlockBytes = 4096;
constexpr std::size_t StackBytes = 64 * 1024;
constexpr int SurfaceSide = 8;
constexpr const char* BusLibrary = "libdbus-1.so.3";
constexpr const char* EscapedText = "a value that the bus library escapes into a string of its own";
using EscapeValue = char* (*)(const char* value);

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

// A call deep into a library leaves copies of the pointers it handled in the stack below
// its caller, which LeakSanitizer may still scan at exit and take for live references:
// overwriting that stretch leaves the dropped block unreachable.
__attribute__((noinline)) void ClearStack()
{
    volatile char stack[StackBytes];
    for (std::size_t i = 0; i < StackBytes; ++i)
        stack[i] = 0;
}

// The library stays loaded, so that the report can name it. The escaped string is the
// caller's to free and nothing in the library refers to it, in every version (a message,
// say, may stay reachable from the library's own state).
__attribute__((noinline)) int LeakThroughTheBusLibrary()
{
    void* library = dlopen(BusLibrary, RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "leak_probe: %s\n", dlerror());
        return ProbeSkipped;
    }
    const auto escapeValue = reinterpret_cast<EscapeValue>(dlsym(library, "dbus_address_escape_value"));
    Dropped = escapeValue != nullptr ? escapeValue(EscapedText) : nullptr;
    if (Dropped == nullptr) {
        std::fprintf(stderr, "leak_probe: %s made no string\n", BusLibrary);
        return EXIT_FAILURE;
    }
    Dropped = nullptr;
    ClearStack();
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
