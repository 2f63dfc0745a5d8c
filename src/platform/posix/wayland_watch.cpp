#include "posix.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

// Under SDL 2's Wayland driver a compositor that has gone is no error the program hears
// of: the driver turns the failed read into a quit event, which the end phase would take
// for the user's close; while the window opens, its wait for the compositor's answer
// dispatches the dead connection for good; and when the loss is first read outside its
// event loop (the GL library reads while it presents a frame), the events left queued
// make the decoration library's dispatch, inside every later event poll, spin for good.
// So the connection itself is watched: the driver's Unix socket to the compositor,
// found once SDL_Init has connected by the socket file that it leads to. A thread of its
// own waits on a duplicate of it for the compositor's hang-up, and nothing else, which
// ends the program wherever the main thread is; KeepWatch asks the same without waiting,
// so that a quit that the loss brought is never taken for the user's. The duplicate
// stays open when SDL_Quit closes the library's socket, so that the thread never wakes
// for that.
//
// The socket is found the way libwayland names it: WAYLAND_DISPLAY, a path or a name in
// XDG_RUNTIME_DIR, "wayland-0" when unset. A connection handed over by the compositor
// (WAYLAND_SOCKET) leads to no socket file and is not watched.

// ---- constants -------------------------------------------------------------------
static constexpr const char* WaylandDriver = "wayland";
static constexpr const char* DefaultName = "wayland-0";
static constexpr const char* NameVariable = "WAYLAND_DISPLAY";
static constexpr const char* RuntimeVariable = "XDG_RUNTIME_DIR";
static constexpr const char* XNameVariable = "DISPLAY";
static constexpr const char* DriverVariable = "SDL_VIDEODRIVER";
static constexpr const char* XSocketFormat = "/tmp/.X11-unix/X%d";
static constexpr int DriverNameSize = 32;
static constexpr std::size_t SocketPathSize = sizeof(sockaddr_un::sun_path);
// The library connects as the window opens, among the program's first few descriptors.
static constexpr int DescriptorsSearched = 1024;
static constexpr short HungUpEvents = POLLHUP | POLLRDHUP | POLLERR;
static constexpr int NotWatched = -1;
static constexpr int FirstFree = 3;
static constexpr int Forever = -1;
static constexpr const char* LostLine = "flood: lost the connection to the Wayland display %s\n";

static constexpr int FaultSignals[] = {SIGSEGV, SIGBUS};
static constexpr int FaultKinds = sizeof FaultSignals / sizeof FaultSignals[0];
static constexpr std::size_t LineSize = 512;
// How often, and how far apart, a fault asks whether the compositor is gone.
static constexpr int GoneAsks = 10;
static constexpr long GoneAskPauseNs = 10000000;

// ---- state -----------------------------------------------------------------------
static int Connection = NotWatched;  // the duplicate of the socket, once found
static const char* DisplayName = nullptr;
static struct sigaction Unguarded[FaultKinds];  // what a fault took before the guard
static std::atomic<bool> DriverIsWayland{false};  // the driver's, once SDL_Init chose it

// ---- the connection --------------------------------------------------------------
static bool UsesWayland()
{
    char driver[DriverNameSize];
    return SDL_VideoDriverName(driver, DriverNameSize) != nullptr && std::strcmp(driver, WaylandDriver) == 0;
}

// The compositor's socket file into `path`, as libwayland forms it; false when it forms
// none.
static bool SocketPath(const char* name, char (&path)[SocketPathSize])
{
    const char* runtime = std::getenv(RuntimeVariable);
    int length = 0;
    if (name[0] == '/')
        length = std::snprintf(path, sizeof path, "%s", name);
    else if (runtime != nullptr && runtime[0] == '/')
        length = std::snprintf(path, sizeof path, "%s/%s", runtime, name);
    else
        return false;
    return length > 0 && static_cast<std::size_t>(length) < sizeof path;
}

// Whether `fd` is a Unix socket connected to the socket file `path`: the peer's name is
// the path the compositor bound, which may be another name of the same file.
static bool LeadsTo(int fd, const char* path)
{
    sockaddr_un peer{};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sun_family != AF_UNIX)
        return false;
    if (size <= offsetof(sockaddr_un, sun_path) || peer.sun_path[0] == '\0')
        return false;  // an unnamed or abstract peer
    peer.sun_path[SocketPathSize - 1] = '\0';
    if (std::strcmp(peer.sun_path, path) == 0)
        return true;
    struct stat bound {};
    struct stat named {};
    return stat(peer.sun_path, &bound) == 0 && stat(path, &named) == 0 && bound.st_dev == named.st_dev &&
           bound.st_ino == named.st_ino;
}

static int FindConnection()
{
    if (!UsesWayland())
        return NotWatched;
    const char* set = std::getenv(NameVariable);
    DisplayName = set != nullptr ? set : DefaultName;
    char path[SocketPathSize];
    if (!SocketPath(DisplayName, path))
        return NotWatched;
    for (int fd = 0; fd < DescriptorsSearched; ++fd)
        if (LeadsTo(fd, path))
            return fd;
    return NotWatched;
}

// ---- the watch -------------------------------------------------------------------
static bool HungUp(int timeoutMs)
{
    pollfd socket{Connection, POLLRDHUP, 0};
    return poll(&socket, 1, timeoutMs) > 0 && (socket.revents & HungUpEvents) != 0;
}

static void* AwaitHangUp(void*)
{
    while (!HungUp(Forever)) {
    }
    EndLost(LostLine, DisplayName);
}

bool WatchWaylandConnection()
{
    DriverIsWayland = UsesWayland();
    const int found = FindConnection();
    if (found == NotWatched)
        return true;
    Connection = fcntl(found, F_DUPFD_CLOEXEC, FirstFree);
    if (Connection < 0) {
        SDL_SetError("cannot watch the Wayland display %s: %s", DisplayName, std::strerror(errno));
        return false;
    }
    pthread_attr_t detached;
    pthread_t watcher;
    pthread_attr_init(&detached);
    pthread_attr_setdetachstate(&detached, PTHREAD_CREATE_DETACHED);
    const int failed = pthread_create(&watcher, &detached, AwaitHangUp, nullptr);
    pthread_attr_destroy(&detached);
    if (failed != 0) {
        SDL_SetError("cannot watch the Wayland display %s: %s", DisplayName, std::strerror(failed));
        return false;
    }
    return true;
}

void CheckWaylandConnection()
{
    if (Connection != NotWatched && HungUp(0))
        EndLost(LostLine, DisplayName);
}

// ---- the library's faults --------------------------------------------------------
// When the display goes while SDL_Init or SDL_SetVideoMode waits for its answers, or
// while a frame is shown, SDL 2 can go on with the answers that never came and fault, as
// its Wayland driver does in libwayland, destroying what it made on the connection that
// has gone, before a watch can hear of the loss. So a fault where the display that the
// video driver uses was there at the start and no longer takes a connection (or, for the
// compositor, has hung up on the watched one) is that loss, said in that display's words;
// any other fault, with the display still there, is let through as the crash that it is.
// A display that is being killed may still take a connection for a moment: it is asked
// again a few times before the fault is let through. Until SDL_Init has chosen its
// driver, the one that it takes is the one that the environment makes likely.
struct GuardedDisplay {
    bool guarded = false;
    char path[SocketPathSize];
    char line[LineSize];
    std::size_t length = 0;
};
static GuardedDisplay Compositor;
static GuardedDisplay XServer;

// Without waiting: a display whose queue of connections is full is there all the same.
static bool Answers(const char* path)
{
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0)
        return true;  // nothing is known of the display: no loss is claimed
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path, sizeof address.sun_path);
    const bool answered = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ||
                          errno == EAGAIN || errno == EINPROGRESS;
    close(probe);
    return answered;
}

static bool Gone(const GuardedDisplay& display, bool watched)
{
    if (!display.guarded)
        return false;
    const timespec pause{0, GoneAskPauseNs};
    for (int asked = 0; asked < GoneAsks; ++asked) {
        if ((watched && Connection != NotWatched && HungUp(0)) || !Answers(display.path))
            return true;
        nanosleep(&pause, nullptr);
    }
    return false;
}

static void OnFault(int signal)
{
    const bool wayland = DriverIsWayland.load();
    const GuardedDisplay& used = wayland ? Compositor : XServer;
    if (Gone(used, wayland))
        EndWith(used.line, used.length);
    // The fault comes again on return, and takes what was set before: a crash.
    for (int kind = 0; kind < FaultKinds; ++kind)
        if (FaultSignals[kind] == signal)
            sigaction(signal, &Unguarded[kind], nullptr);
}

// Guards `display`, whose socket file is `path`, with the one line `format` naming
// `name`, where that socket is there now.
static void Guard(GuardedDisplay* display, const char* path, const char* format, const char* name)
{
    struct stat socketFile {};
    if (stat(path, &socketFile) != 0 || !S_ISSOCK(socketFile.st_mode))
        return;
    const int length = std::snprintf(display->line, sizeof display->line, format, name);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof display->line)
        return;
    std::snprintf(display->path, sizeof display->path, "%s", path);
    display->length = static_cast<std::size_t>(length);
    display->guarded = true;
}

// The socket file of a local X display (":N" or ":N.S") into `path`; false for another.
static bool XSocketPath(const char* name, char (&path)[SocketPathSize])
{
    int number = 0;
    int consumed = 0;
    if (name == nullptr || std::sscanf(name, ":%d%n", &number, &consumed) != 1 ||
        (name[consumed] != '\0' && name[consumed] != '.'))
        return false;
    const int length = std::snprintf(path, sizeof path, XSocketFormat, number);
    return length > 0 && static_cast<std::size_t>(length) < sizeof path;
}

void GuardDisplayFaults()
{
    const char* set = std::getenv(NameVariable);
    const char* name = set != nullptr ? set : DefaultName;
    char path[SocketPathSize];
    if (SocketPath(name, path))
        Guard(&Compositor, path, LostLine, name);
    const char* x = std::getenv(XNameVariable);
    if (XSocketPath(x, path))
        Guard(&XServer, path, LostX11Line, x);
    const char* driver = std::getenv(DriverVariable);
    DriverIsWayland = (driver != nullptr && std::strcmp(driver, WaylandDriver) == 0) || x == nullptr || x[0] == '\0';
    if (!Compositor.guarded && !XServer.guarded)
        return;  // no display to lose
    struct sigaction onFault {};
    onFault.sa_handler = OnFault;
    sigemptyset(&onFault.sa_mask);
    for (int kind = 0; kind < FaultKinds; ++kind)
        sigaction(FaultSignals[kind], &onFault, &Unguarded[kind]);
}
