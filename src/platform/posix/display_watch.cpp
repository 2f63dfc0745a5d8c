#include "display.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

// Xlib ends the program with exit() when its connection to the X server breaks, and the
// exit handlers then run SDL_Quit, which under sdl12-compat waits for events on the dead
// connection for good. Xlib's I/O error handler is the one place that hears of the loss
// before exit(); the one here reports it and leaves with _exit.
//
// A protocol error that says the program's own window is gone means the same: another
// client destroyed it (xdotool windowclose does), or an Xwayland whose compositor ended
// destroyed it before the connection broke. Xlib's default error handler would print six
// lines and exit() into the same wait. The error handler here ends the program as the
// I/O error handler does when the error is BadWindow or BadDrawable and the failed
// request named one of the windows that SDL_GetWMInfo gives: the window drawn in and,
// under classic SDL 1.2, the top-level window around it and its full-screen window.
// Neither the error code alone nor the client part of the id would do: a request on a
// window of another client (the source of a drag, a window manager's) fails the same way
// when that client goes, which says nothing about the program's display, and the client
// part needs the mask that only Xlib's private fields hold. Every other error goes on to
// the handler set before this one: SDL 2's, or classic SDL 1.2's, which passes over some
// errors of its extensions. Errors that SDL 2 expects reach its own handlers, which it
// sets around the requests concerned and then sets this one back.
//
// A window destroyed while the program only waits for events meets no failed request
// of its own; CheckDisplay makes one, a round trip for the window's geometry.
//
// The handlers are set in the libX11 that the video library has loaded, found by its
// soname: SDL 2 opens it at run time, classic SDL 1.2 links it, and either way it is
// the one instance in the process. Looking it up keeps the program free of a link to
// libX11, and of Xlib's headers, on systems whose video library draws without X, and
// sets nothing there, where no connection can be lost. SDL 2 sets no I/O error handler;
// classic SDL 1.2 sets one in SDL_Init that marks its display gone and then calls
// Xlib's, which exits: set later, once the window is open, this one replaces it.

// ---- Xlib, as far as it is used here --------------------------------------------------
struct XlibDisplay;           // Xlib's Display, only ever handed back to Xlib
using XlibId = unsigned long;  // Xlib's XID, a Window among them
struct XlibError {            // Xlib's XErrorEvent
    int type;
    XlibDisplay* display;
    XlibId resource;
    unsigned long serial;
    unsigned char errorCode;
    unsigned char requestCode;
    unsigned char minorCode;
};
using IoErrorHandler = int (*)(XlibDisplay*);
using ErrorHandler = int (*)(XlibDisplay*, XlibError*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using DisplayNameOf = char* (*)(XlibDisplay*);
using GeometryOf = int (*)(XlibDisplay*, XlibId, XlibId*, int*, int*, unsigned*, unsigned*, unsigned*,
                           unsigned*);

// ---- SDL 1.2's window information, as far as it is used here --------------------------
// SDL_SysWMinfo on X, which SDL_syswm.h declares only with Xlib's headers.
struct WindowInfo {
    SDL_version version;
    int subsystem;
    struct {
        XlibDisplay* display;  // the connection the windows belong to
        XlibId window;         // the window drawn in
        void (*lock)();
        void (*unlock)();
        XlibId fullScreenWindow;
        XlibId topWindow;      // classic SDL 1.2's parent of `window`
        XlibDisplay* drawingDisplay;
    } x11;
};
extern "C" int SDL_GetWMInfo(WindowInfo* info);

// ---- constants -------------------------------------------------------------------
static constexpr const char* XlibSoname = "libX11.so.6";
static constexpr const char* SetIoHandlerName = "XSetIOErrorHandler";
static constexpr const char* SetHandlerName = "XSetErrorHandler";
static constexpr const char* DisplayNameName = "XDisplayString";
static constexpr const char* GeometryName = "XGetGeometry";
static constexpr const char* LostLine = "flood: lost the connection to the display %s\n";
static constexpr unsigned char BadWindow = 3;    // X's error codes
static constexpr unsigned char BadDrawable = 9;
static constexpr int SdlOnX = 0;                 // SDL_SYSWM_X11
static constexpr XlibId NoWindow = 0;            // X's None
static constexpr int OwnWindowCount = 3;

// ---- state -----------------------------------------------------------------------
static DisplayNameOf DisplayName = nullptr;
static GeometryOf Geometry = nullptr;        // null until the window is known to be on X
static ErrorHandler EarlierHandler = nullptr;
static XlibDisplay* WindowDisplay = nullptr;
static XlibId OwnWindows[OwnWindowCount] = {};  // the shown window first; NoWindow where none

// Xlib exits should the handler return; it never does.
static int ConnectionLost(XlibDisplay* display)
{
    std::fprintf(stderr, LostLine, DisplayName(display));
    _exit(EXIT_FAILURE);
}

static bool OwnWindow(XlibId id)
{
    if (id == NoWindow)
        return false;
    for (const XlibId own : OwnWindows)
        if (own == id)
            return true;
    return false;
}

static int ProtocolError(XlibDisplay* display, XlibError* error)
{
    const bool gone = error->errorCode == BadWindow || error->errorCode == BadDrawable;
    if (gone && OwnWindow(error->resource))
        ConnectionLost(display);
    return EarlierHandler(display, error);
}

// The function `name` of libX11, or null with the reason in SDL_GetError.
static void* XlibFunction(void* xlib, const char* name)
{
    void* function = dlsym(xlib, name);
    if (function == nullptr)
        SDL_SetError("%s has no %s: %s", XlibSoname, name, dlerror());
    return function;
}

// A write to a connection whose server has gone raises SIGPIPE, which would end the
// program by that signal before Xlib sees the write fail; ignored, the write fails with
// EPIPE and Xlib calls the handler. The only other writes go to standard error, where a
// reader that has gone then costs a line rather than the program.
static bool IgnoreBrokenPipes()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGPIPE, &ignore, nullptr) == 0)
        return true;
    SDL_SetError("cannot ignore SIGPIPE: %s", std::strerror(errno));
    return false;
}

// The window's X ids and connection; false when the window is no X window (the video
// driver draws without X, libX11 loaded all the same), which has none to watch.
static bool LearnOwnWindows()
{
    WindowInfo info{};
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SdlOnX)
        return false;
    WindowDisplay = info.x11.display;
    OwnWindows[0] = info.x11.window;
    OwnWindows[1] = info.x11.topWindow;
    OwnWindows[2] = info.x11.fullScreenWindow;
    return true;
}

bool WatchDisplay()
{
    // The reference taken here is kept: libX11 holds the handlers until the program ends.
    void* xlib = dlopen(XlibSoname, RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr)
        return true;  // the video library draws without X
    void* setIoHandler = XlibFunction(xlib, SetIoHandlerName);
    void* setHandler = XlibFunction(xlib, SetHandlerName);
    void* displayName = XlibFunction(xlib, DisplayNameName);
    void* geometry = XlibFunction(xlib, GeometryName);
    if (setIoHandler == nullptr || setHandler == nullptr || displayName == nullptr || geometry == nullptr)
        return false;
    if (!IgnoreBrokenPipes())
        return false;
    DisplayName = reinterpret_cast<DisplayNameOf>(displayName);
    reinterpret_cast<SetIoErrorHandler>(setIoHandler)(ConnectionLost);
    if (!LearnOwnWindows())
        return true;
    EarlierHandler = reinterpret_cast<SetErrorHandler>(setHandler)(ProtocolError);
    Geometry = reinterpret_cast<GeometryOf>(geometry);
    return true;
}

// The answer itself does not matter: a window that is gone makes the request fail, and
// the error handler ends the program.
void CheckDisplay()
{
    if (Geometry == nullptr)
        return;
    XlibId root = NoWindow;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    Geometry(WindowDisplay, OwnWindows[0], &root, &x, &y, &width, &height, &border, &depth);
}
