#include "display.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

// Where SDL 2, beneath sdl12-compat, finds no display (no DISPLAY, or one naming no
// server, and no Wayland compositor), it falls back to its "offscreen" video driver: the
// window then opens, unseen, and the program would flood and wait for a close that can
// never come. Its other drivers that show nothing, and classic SDL 1.2's "dummy", are
// taken only when SDL_VIDEODRIVER names them. A user who names one of these drivers asks
// for the unseen window (the unit tests do, with "dummy"); anyone else is told what is
// missing.

// ---- constants -------------------------------------------------------------------
static constexpr const char* UnseenDrivers[] = {"offscreen", "dummy", "evdev"};
static constexpr const char* DriverVariable = "SDL_VIDEODRIVER";
static constexpr char DriverSeparator = ',';  // SDL 2 takes a list of drivers to try
static constexpr int DriverNameSize = 64;

// ---- functions -------------------------------------------------------------------
static bool Unseen(const char* driver)
{
    for (const char* unseen : UnseenDrivers)
        if (strcasecmp(driver, unseen) == 0)
            return true;
    return false;
}

// Whether SDL_VIDEODRIVER names `driver`, in any case, as SDL compares the names.
static bool NamedByUser(const char* driver)
{
    const char* named = std::getenv(DriverVariable);
    const std::size_t length = std::strlen(driver);
    while (named != nullptr && *named != '\0') {
        const char* end = std::strchr(named, DriverSeparator);
        const std::size_t namedLength = end != nullptr ? static_cast<std::size_t>(end - named) : std::strlen(named);
        if (namedLength == length && strncasecmp(named, driver, length) == 0)
            return true;
        named = end != nullptr ? end + 1 : nullptr;
    }
    return false;
}

bool WindowShown()
{
    char driver[DriverNameSize];
    if (SDL_VideoDriverName(driver, sizeof driver) == nullptr)
        return true;  // no driver to judge: the window's own opening decides
    if (!Unseen(driver) || NamedByUser(driver))
        return true;
    SDL_SetError("no display to show it on (SDL found none and fell back to its \"%s\" video driver, which shows "
                 "nothing)",
                 driver);
    return false;
}
