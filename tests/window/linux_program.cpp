// What a Linux program under test does alike, run directly (native.cpp) or under
// qemu-user (qemu.cpp): glibc's generator, the same on every architecture, draws its
// grid; SIGTERM asks it to end, and qemu hands the signal on to the program it runs; and
// it fails to open a window, and ends on losing its display, in the same ways.
#include "target.h"

#include <csignal>

Replay ReplaySeeded(unsigned seed)
{
    return ReplayRun(seed);
}

bool AskToEnd(Child& demo)
{
    return kill(demo.pid, SIGTERM) == 0;
}

// SDL_VIDEODRIVER=x11 keeps the video library from trying another driver instead.
std::vector<NoWindow> NoWindowCases()
{
    return {NoWindow{"NoDisplay", {"DISPLAY", "SDL_VIDEODRIVER=x11"}},
            NoWindow{"UnknownDisplay", {"DISPLAY=:9999", "SDL_VIDEODRIVER=x11"}},
            NoWindow{"UnknownVideoDriver", {"SDL_VIDEODRIVER=nosuchdriver"}}};
}

void AfterNoWindow() {}

bool EndsOnLostDisplay()
{
    return true;
}
