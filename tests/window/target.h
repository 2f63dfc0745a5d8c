// The demo program under test, as the end-to-end tests start it, seed it, ask it to end
// and replay it. Each end-to-end test program (tests/CMakeLists.txt, flood_e2e_tests)
// links one form of it: the Linux build run directly (native.cpp), the shipped program
// in the every-test build and the sanitized one in a sanitizer build; an ARM build's
// program, arm64 or armhf, under qemu-user (qemu.cpp); or the Windows build, from its
// zip, under Wine (../wine/target/wine.cpp). The tests ask the target what it cannot do
// (EndsOnLostDisplay) rather than being left out of its list.
#ifndef FLOOD_HARNESS_TARGET_H
#define FLOOD_HARNESS_TARGET_H

#include "child_process.h"
#include "replay.h"

#include <ostream>
#include <string>
#include <vector>

// Readies what the demo needs once the tests' X server is up; an empty string on
// success, otherwise what went wrong. CleanUpTarget undoes it.
std::string PrepareTarget();
void CleanUpTarget();

// The program, for messages.
std::string TargetName();

// The demo with `args` and the changes `env` makes to the test's environment (see Spawn).
Child Launch(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
// The demo with its calendar time fixed at `seed`, so that it floods a known grid, and
// the changes `env` makes to the test's environment.
Child LaunchSeeded(unsigned seed, const std::vector<std::string>& env = {});
// What the demo started by LaunchSeeded(seed) must show, drawn with its C library's
// generator.
Replay ReplaySeeded(unsigned seed);

// Asks the running demo to end the way its system asks a program to: SIGTERM, or under
// Wine what Windows' taskkill sends. False when the request could not be made.
bool AskToEnd(Child& demo);
// How long the demo may take to end once asked, by a close request or AskToEnd.
int ExitTimeoutMs();
// How many times longer than the Linux build run directly the demo may take to show its
// window and to flood: 1, or the slowdown of an emulator.
int Slowdown();

// The ways of starting the demo without a window it can open, and what to do after each:
// the changes to the environment, made after the test has given the demo a runtime
// folder of its own (XDG_RUNTIME_DIR), whether DISPLAY is to name an X server that
// refuses the demo's connection, and the reason that the demo's one line must give
// ("%s" standing for that display), or null where any reason will do.
struct NoWindow {
    const char* name;
    std::vector<std::string> env;
    const char* says = nullptr;
    bool refusing = false;
};
inline void PrintTo(const NoWindow& c, std::ostream* out)
{
    *out << c.name;
}
std::vector<NoWindow> NoWindowCases();
void AfterNoWindow();

// Whether the program ends at once, with status 1 and one line naming the display, when
// its X server goes away under it.
bool EndsOnLostDisplay();

#endif
