#include "posix.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// SDL 2's Wayland driver, beneath sdl12-compat, opens the window of one size that
// SDL_SetVideoMode asks for (no SDL_RESIZABLE) as a bare xdg-shell toplevel where the
// compositor draws the title bars itself (sway, KDE's kwin), and that toplevel has no
// minimum and maximum size when it is first shown. A tiling compositor, which floats a
// toplevel at its own size only when the two are equal then, tiles it to the output's
// size instead, and the driver, taking that size, has the picture scaled to fit.
//
// Through the decoration library, which the driver takes where the compositor draws no
// title bars (GNOME, Weston), the window is shown as a fixed-size window is: its frame,
// set not resizable, gives the toplevel the window's size as both its minimum and its
// maximum before it is first shown, and the driver keeps that size whatever the
// compositor proposes. Asked to prefer it, the driver takes it everywhere; the library
// asks a compositor that draws title bars for its own, so that each desktop shows the
// window as before. A user who sets the hint keeps their choice; classic SDL 1.2 and
// SDL 2's other drivers do not read it.

// ---- constants -------------------------------------------------------------------
static constexpr const char* PreferLibdecor = "SDL_VIDEO_WAYLAND_PREFER_LIBDECOR";
static constexpr const char* Preferred = "1";
static constexpr int KeepUsersChoice = 0;  // setenv's overwrite

bool AskForFixedSize()
{
    if (setenv(PreferLibdecor, Preferred, KeepUsersChoice) == 0)
        return true;
    SDL_SetError("cannot set %s: %s", PreferLibdecor, std::strerror(errno));
    return false;
}
