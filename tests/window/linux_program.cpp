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

// A session without a display, as users start the program there: no DISPLAY, or one
// that names no server, and SDL left to choose its video driver, which it then takes from
// those that show nothing; and a video driver named that SDL does not have.
std::vector<NoWindow> NoWindowCases()
{
    return {NoWindow{"NoDisplay", {"DISPLAY"}}, NoWindow{"UnknownDisplay", {"DISPLAY=:9999"}},
            NoWindow{"UnknownVideoDriver", {"SDL_VIDEODRIVER=nosuchdriver"}}};
}

void AfterNoWindow() {}

bool EndsOnLostDisplay()
{
    return true;
}
