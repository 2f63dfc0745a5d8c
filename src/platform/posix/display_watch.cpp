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
// The handler is set in the libX11 that the video library has loaded, found by its
// soname: SDL 2 opens it at run time, classic SDL 1.2 links it, and either way it is
// the one instance in the process. Looking it up keeps the program free of a link to
// libX11, and of Xlib's headers, on systems whose video library draws without X, and
// sets nothing there, where no connection can be lost. SDL 2 sets no I/O error handler;
// classic SDL 1.2 sets one in SDL_Init that marks its display gone and then calls
// Xlib's, which exits: set later, once the window is open, this one replaces it.

// ---- Xlib, as far as it is used here --------------------------------------------------
struct XlibDisplay;  // Xlib's Display, only ever handed back to Xlib
using IoErrorHandler = int (*)(XlibDisplay*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using DisplayNameOf = char* (*)(XlibDisplay*);

// ---- constants -------------------------------------------------------------------
static constexpr const char* XlibSoname = "libX11.so.6";
static constexpr const char* SetHandlerName = "XSetIOErrorHandler";
static constexpr const char* DisplayNameName = "XDisplayString";
static constexpr const char* LostLine = "flood: lost the connection to the display %s\n";

// ---- state -----------------------------------------------------------------------
static DisplayNameOf DisplayName = nullptr;

// Xlib exits should the handler return; it never does.
static int ConnectionLost(XlibDisplay* display)
{
    std::fprintf(stderr, LostLine, DisplayName(display));
    _exit(EXIT_FAILURE);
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

bool WatchDisplay()
{
    // The reference taken here is kept: libX11 holds the handler until the program ends.
    void* xlib = dlopen(XlibSoname, RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr)
        return true;  // the video library draws without X
    void* setHandler = XlibFunction(xlib, SetHandlerName);
    void* displayName = XlibFunction(xlib, DisplayNameName);
    if (setHandler == nullptr || displayName == nullptr)
        return false;
    if (!IgnoreBrokenPipes())
        return false;
    DisplayName = reinterpret_cast<DisplayNameOf>(displayName);
    reinterpret_cast<SetIoErrorHandler>(setHandler)(ConnectionLost);
    return true;
}
