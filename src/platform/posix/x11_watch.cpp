#include "posix.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

// Xlib ends the program with exit() when its connection to the X server breaks, and the
// exit handlers then run SDL_Quit, which waits for events on the dead connection for
// good, or crashes on it. Xlib's I/O error handler is the one place that hears of the
// loss before exit(); the one here reports it and leaves at once. It is set before SDL's
// first request, so that a server that goes away while the window opens ends the program
// the same way. The video libraries set handlers of their own as they open the display,
// each passing on to the one before, this one last: classic SDL 1.2 marks its display
// gone and calls it; SDL 2 restores the screen's mode on a protocol error and calls it.
//
// A protocol error that says one of the program's own windows is gone means the same:
// another client destroyed it (xdotool windowclose does), or an Xwayland whose
// compositor ended destroyed it before the connection broke. The error handler ends the
// program when the error is BadWindow or BadDrawable and the failed request named one of
// the windows that SDL_GetWMInfo gives: the window drawn in and, under classic SDL 1.2,
// the top-level window around it and its full-screen window. A request on a window of
// another client (the source of a drag, a window manager's frame) fails the same way
// when that client goes, which says nothing about the program's display: that error,
// and every other one that the libraries do not catch themselves, is passed over, as
// the request that met it has simply failed. Xlib's own handler would print six lines
// and exit() into the same wait.
//
// A window destroyed while the program only waits for events meets no failed request
// of its own. Its DestroyNotify arrives among the events that the video library reads
// every round (SDL selects the structure events of its windows), and Xlib's conversion
// of that event from the wire, replaced here for the library's connection, looks at it
// on the way: no request, nothing to do while nothing happens.
//
// SDL_Quit destroys the windows as the program ends, which is no loss: an exit handler,
// registered after SDL_Quit's and so run before it, forgets them first.
//
// libX11 is loaded here by its soname, as the video library loads it: SDL 2 opens it at
// run time, classic SDL 1.2 links it, and either way it is the one instance in the
// process. Without libX11 on the system nothing is set, as no X connection can be lost.

// ---- Xlib, as far as it is used here --------------------------------------------------
struct XlibDisplay;           // Xlib's Display, only ever handed back to Xlib
struct XlibWireEvent;         // Xlib's xEvent, the event as the server sent it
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
struct XlibDestroyed {  // Xlib's XDestroyWindowEvent, the start of an XEvent
    int type;
    unsigned long serial;
    int sendEvent;
    XlibDisplay* display;
    XlibId event;
    XlibId window;
};
union XlibEvent {  // Xlib's XEvent: the converter fills all of it
    XlibDestroyed destroyed;
    long pad[24];
};
using IoErrorHandler = int (*)(XlibDisplay*);
using ErrorHandler = int (*)(XlibDisplay*, XlibError*);
using WireToEvent = int (*)(XlibDisplay*, XlibEvent*, XlibWireEvent*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using SetWireToEvent = WireToEvent (*)(XlibDisplay*, int, WireToEvent);
using DisplayNameOf = char* (*)(XlibDisplay*);

// ---- SDL 1.2's window information, as far as it is used here --------------------------
// SDL_SysWMinfo on X, which SDL_syswm.h declares only with Xlib's headers.
struct WindowInfo {
    SDL_version version;
    int subsystem;
    struct {
        XlibDisplay* display;  // the connection the windows belong to, which reads events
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
static constexpr const char* SetWireToEventName = "XESetWireToEvent";
static constexpr const char* DisplayNameName = "XDisplayString";
static constexpr unsigned char BadWindow = 3;    // X's error codes
static constexpr unsigned char BadDrawable = 9;
static constexpr int DestroyNotify = 17;         // X's event type
static constexpr int SdlOnX = 0;                 // SDL_SYSWM_X11
static constexpr XlibId NoWindow = 0;            // X's None
static constexpr int OwnWindowCount = 3;

// ---- state -----------------------------------------------------------------------
static void* Xlib = nullptr;  // kept: libX11 holds the handlers until the program ends
static DisplayNameOf DisplayName = nullptr;
static WireToEvent EarlierConversion = nullptr;
static XlibId OwnWindows[OwnWindowCount] = {};  // NoWindow until the window is open

// Xlib exits should the handler return; it never does.
static int ConnectionLost(XlibDisplay* display)
{
    EndLost(LostX11Line, DisplayName(display));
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
    return 0;
}

// A DestroyNotify that the server sent, not one that a client made up and sent.
static int Converted(XlibDisplay* display, XlibEvent* event, XlibWireEvent* wire)
{
    const int kept = EarlierConversion(display, event, wire);
    if (event->destroyed.sendEvent == 0 && OwnWindow(event->destroyed.window))
        ConnectionLost(display);
    return kept;
}

// The function `name` of libX11, or null with the reason in SDL_GetError.
static void* XlibFunction(const char* name)
{
    void* function = dlsym(Xlib, name);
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

bool WatchX11Connection()
{
    if (!IgnoreBrokenPipes())
        return false;
    Xlib = dlopen(XlibSoname, RTLD_NOW);
    if (Xlib == nullptr)
        return true;  // no X on this system
    void* setIoHandler = XlibFunction(SetIoHandlerName);
    void* setHandler = XlibFunction(SetHandlerName);
    void* displayName = XlibFunction(DisplayNameName);
    if (setIoHandler == nullptr || setHandler == nullptr || displayName == nullptr)
        return false;
    DisplayName = reinterpret_cast<DisplayNameOf>(displayName);
    reinterpret_cast<SetIoErrorHandler>(setIoHandler)(ConnectionLost);
    reinterpret_cast<SetErrorHandler>(setHandler)(ProtocolError);
    return true;
}

static void ForgetOwnWindows()
{
    for (XlibId& own : OwnWindows)
        own = NoWindow;
}

bool WatchX11Window()
{
    WindowInfo info{};
    SDL_VERSION(&info.version);
    if (Xlib == nullptr || SDL_GetWMInfo(&info) <= 0 || info.subsystem != SdlOnX)
        return true;  // the window is no X window
    void* setConversion = XlibFunction(SetWireToEventName);
    if (setConversion == nullptr)
        return false;
    OwnWindows[0] = info.x11.window;
    OwnWindows[1] = info.x11.topWindow;
    OwnWindows[2] = info.x11.fullScreenWindow;
    std::atexit(ForgetOwnWindows);
    EarlierConversion =
        reinterpret_cast<SetWireToEvent>(setConversion)(info.x11.display, DestroyNotify, Converted);
    return true;
}
