#include "posix.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Where SDL 2, beneath sdl12-compat, finds no display (no DISPLAY, or one naming no
// server, and no Wayland compositor), it falls back to its "offscreen" video driver: the
// window then opens, unseen, and the program would flood and wait for a close that can
// never come. Its other drivers that show nothing, and classic SDL 1.2's "dummy", are
// taken only when SDL_VIDEODRIVER names them. A user who names one of these drivers asks
// for the unseen window (the unit tests do, with "dummy"); anyone else is told what is
// missing, as is a user whose SDL found no video driver at all.
//
// SDL says only that it found nothing. What the user needs to hear is which of three it
// is: an X server that is there but refused the connection (no cookie, as under sudo),
// a Wayland display named that cannot be reached, or no display at all. An X server is
// there when its socket takes a connection: the local socket of DISPLAY's number, in the
// abstract namespace where the server listens first and as the file, or TCP to the host
// that DISPLAY names, as Xlib tries them; the connection is closed unused.

// ---- constants -------------------------------------------------------------------
static constexpr const char* UnseenDrivers[] = {"offscreen", "dummy", "evdev"};
static constexpr const char* DriverVariable = "SDL_VIDEODRIVER";
static constexpr const char* XDriver = "x11";
static constexpr const char* WaylandDriver = "wayland";
static constexpr char DriverSeparator = ',';  // SDL 2 takes a list of drivers to try
static constexpr int DriverNameSize = 64;
static constexpr const char* XVariable = "DISPLAY";
static constexpr const char* WaylandVariable = "WAYLAND_DISPLAY";
static constexpr const char* DefaultWayland = "wayland-0";
static constexpr const char* LocalSocketFormat = "/tmp/.X11-unix/X%ld";
static constexpr const char* UnixHost = "unix";
static constexpr long XBasePort = 6000;
static constexpr int PortSize = 24;
static constexpr std::size_t SocketPathSize = sizeof(sockaddr_un::sun_path);
static constexpr std::size_t HostSize = 256;

// ---- the video driver -----------------------------------------------------------------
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

// Whether SDL may have looked for a display of this kind: no driver named, or this one.
static bool MayLookFor(const char* driver)
{
    const char* named = std::getenv(DriverVariable);
    return named == nullptr || *named == '\0' || NamedByUser(driver);
}

// ---- an X server there ----------------------------------------------------------------
static bool Takes(int domain, const sockaddr* address, socklen_t size)
{
    const int probe = socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    const bool connected = connect(probe, address, size) == 0;
    close(probe);
    return connected;
}

static bool LocalServerTakes(long number)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The abstract name is the file's path behind a zero byte.
    std::snprintf(address.sun_path + 1, SocketPathSize - 1, LocalSocketFormat, number);
    const auto abstractSize = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                                      std::strlen(address.sun_path + 1));
    if (Takes(AF_UNIX, reinterpret_cast<sockaddr*>(&address), abstractSize))
        return true;
    std::snprintf(address.sun_path, SocketPathSize, LocalSocketFormat, number);
    return Takes(AF_UNIX, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

static bool RemoteServerTakes(const char* host, long number)
{
    char port[PortSize];
    std::snprintf(port, sizeof port, "%ld", XBasePort + number);
    addrinfo wanted{};
    wanted.ai_socktype = SOCK_STREAM;
    wanted.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, port, &wanted, &found) != 0)
        return false;
    bool taken = false;
    for (const addrinfo* a = found; a != nullptr && !taken; a = a->ai_next)
        taken = Takes(a->ai_family, a->ai_addr, a->ai_addrlen);
    freeaddrinfo(found);
    return taken;
}

// Whether an X server takes connections at `display`, "[host]:number[.screen]".
static bool XServerThere(const char* display)
{
    const char* colon = std::strrchr(display, ':');
    if (colon == nullptr || colon - display >= static_cast<std::ptrdiff_t>(HostSize))
        return false;
    char* end = nullptr;
    const long number = std::strtol(colon + 1, &end, 10);
    if (end == colon + 1 || number < 0)
        return false;
    char host[HostSize] = {};
    std::memcpy(host, display, static_cast<std::size_t>(colon - display));
    if (host[0] == '\0' || std::strcmp(host, UnixHost) == 0)
        return LocalServerTakes(number);
    return RemoteServerTakes(host, number);
}

// ---- what to tell ---------------------------------------------------------------------
static void SayWhy()
{
    const char* x = std::getenv(XVariable);
    const char* wayland = std::getenv(WaylandVariable);
    const bool xSet = x != nullptr && *x != '\0' && MayLookFor(XDriver);
    const bool waylandNamed = NamedByUser(WaylandDriver) || (wayland != nullptr && *wayland != '\0');
    if (xSet && XServerThere(x))
        SDL_SetError("the X display %s refused the connection", x);
    else if (waylandNamed && MayLookFor(WaylandDriver))
        SDL_SetError("the Wayland display %s cannot be reached",
                     wayland != nullptr && *wayland != '\0' ? wayland : DefaultWayland);
    else if (xSet)
        SDL_SetError("no display to show it on (no X server answers at the display %s)", x);
    else
        SDL_SetError("no display to show it on (neither DISPLAY nor WAYLAND_DISPLAY names one)");
}

bool DriverShowsWindows()
{
    char driver[DriverNameSize];
    if (SDL_VideoDriverName(driver, sizeof driver) == nullptr)
        return true;  // no driver to judge: the window's own opening decides
    if (!Unseen(driver) || NamedByUser(driver))
        return true;
    SayWhy();
    return false;
}

// A driver that the user named and SDL does not have, or that is not one of the two
// that show a window here, is SDL's to explain.
void ExplainNoDisplay()
{
    if (MayLookFor(XDriver) || MayLookFor(WaylandDriver))
        SayWhy();
}
