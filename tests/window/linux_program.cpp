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
// those that show nothing; each with and without a runtime folder, which cron, sudo and
// containers lack. An X server that refuses the connection, as one does to a client
// without its cookie; a Wayland display named that is not there; and a video driver
// named that SDL does not have.
std::vector<NoWindow> NoWindowCases()
{
    constexpr const char* None = "no display to show it on (neither DISPLAY nor WAYLAND_DISPLAY names one)";
    constexpr const char* Unknown = "no display to show it on (no X server answers at the display :9999)";
    return {NoWindow{"NoDisplay", {"DISPLAY"}, None},
            NoWindow{"NoDisplayNorRuntimeFolder", {"DISPLAY", "XDG_RUNTIME_DIR"}, None},
            NoWindow{"UnknownDisplay", {"DISPLAY=:9999"}, Unknown},
            NoWindow{"UnknownDisplayWithoutRuntimeFolder", {"DISPLAY=:9999", "XDG_RUNTIME_DIR"}, Unknown},
            NoWindow{"RefusingDisplay", {}, "the X display %s refused the connection", true},
            NoWindow{"UnreachableWaylandDisplay", {"DISPLAY", "WAYLAND_DISPLAY=wayland-nowhere"},
                     "the Wayland display wayland-nowhere cannot be reached"},
            NoWindow{"UnknownVideoDriver", {"SDL_VIDEODRIVER=nosuchdriver"}}};
}

void AfterNoWindow() {}

bool EndsOnLostDisplay()
{
    return true;
}
