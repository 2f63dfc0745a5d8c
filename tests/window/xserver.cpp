#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "xserver.h"

#include "private_xserver.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

Child Server;
Display* Connection = nullptr;
constexpr int PollMs = 50;

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::uint8_t Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<std::uint8_t>((((pixel & mask) >> shift) * 255 + max / 2) / max);
}

// Asks `ready` every PollMs until it says yes or `timeoutMs` have passed.
template <typename Ready>
bool PollUntil(Ready ready, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += PollMs) {
        if (ready())
            return true;
        Sleep(PollMs);
    }
    return false;
}

// Windows of other clients come and go while the tests look at them: one that the demo's
// video library makes and drops at start-up, a closed demo's window before the server
// has let it go. Xlib's default handler ends the whole test process on the first such
// BadWindow; this one lets the call that met it fail, which every caller handles.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

bool Exists(Window window)
{
    XWindowAttributes a;
    return XGetWindowAttributes(Connection, window, &a) != 0;
}

Window FindWindow(Window parent, int w, int h, int depth)
{
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(Connection, parent, &root, &up, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(Connection, children[i], &a) == 0)
            continue;
        if (a.map_state == IsViewable && a.width == w && a.height == h)
            found = children[i];
        else if (depth > 0)
            found = FindWindow(children[i], w, h, depth - 1);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

}  // namespace

std::string StartXServer()
{
    std::string display;
    const std::string error = StartPrivateXServer(&Server, &display);
    if (!error.empty())
        return error;
    setenv("DISPLAY", display.c_str(), 1);
    Connection = XOpenDisplay(display.c_str());
    XSetErrorHandler(IgnoreError);
    return Connection != nullptr ? "" : "could not connect to Xvfb on " + display;
}

void StopXServer()
{
    KillXServer(SIGTERM);
}

void KillXServer(int signal)
{
    if (Connection != nullptr)
        XCloseDisplay(Connection);
    Connection = nullptr;
    EndPrivateXServer(&Server, signal);
}

// The video library maps and drops windows of the same size at start-up: a window is
// taken only when it is still there one poll later.
Window WaitForWindow(int w, int h, int timeoutMs)
{
    Window window = 0;
    Window before = 0;
    PollUntil(
        [&] {
            const Window now = FindWindow(DefaultRootWindow(Connection), w, h, 2);
            const bool stayed = now != 0 && now == before;
            before = now;
            if (stayed)
                window = now;
            return stayed;
        },
        timeoutMs);
    return window;
}

bool WaitForWindowGone(Window window, int timeoutMs)
{
    return PollUntil([&] { return !Exists(window); }, timeoutMs);
}

Capture Grab(Window window)
{
    Capture capture;
    XWindowAttributes a;
    if (XGetWindowAttributes(Connection, window, &a) == 0)
        return capture;
    XImage* image = XGetImage(Connection, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return capture;
    capture.w = a.width;
    capture.h = a.height;
    capture.pixels.resize(static_cast<std::size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            capture.pixels[static_cast<std::size_t>(y) * a.width + x] = {
                Channel(p, image->red_mask), Channel(p, image->green_mask), Channel(p, image->blue_mask)};
        }
    XDestroyImage(image);
    return capture;
}

void RequestClose(Window window)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(Connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(Connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(Connection, window, False, NoEventMask, &event);
    XFlush(Connection);
}

void PressKeysAndClick(Window window)
{
    XSetInputFocus(Connection, window, RevertToParent, CurrentTime);
    XWarpPointer(Connection, None, window, 0, 0, 0, 0, 400, 300);
    const KeySym keys[] = {XK_Escape, XK_q, XK_space, XK_Return};
    for (const KeySym key : keys) {
        const KeyCode code = XKeysymToKeycode(Connection, key);
        XTestFakeKeyEvent(Connection, code, True, CurrentTime);
        XTestFakeKeyEvent(Connection, code, False, CurrentTime);
    }
    XTestFakeButtonEvent(Connection, 1, True, CurrentTime);
    XTestFakeButtonEvent(Connection, 1, False, CurrentTime);
    XFlush(Connection);
}

// The pointer first leaves for the screen's far corner: a client that follows it by its
// crossings (a nested compositor's window) then sees it enter at (x, y).
void MovePointer(Window window, int x, int y)
{
    const Window root = DefaultRootWindow(Connection);
    const int screen = DefaultScreen(Connection);
    XWarpPointer(Connection, None, root, 0, 0, 0, 0, DisplayWidth(Connection, screen) - 1,
                 DisplayHeight(Connection, screen) - 1);
    XWarpPointer(Connection, None, window, 0, 0, 0, 0, x, y);
    XFlush(Connection);
}

void ClickAt(Window window, int x, int y)
{
    MovePointer(window, x, y);
    XTestFakeButtonEvent(Connection, 1, True, CurrentTime);
    XTestFakeButtonEvent(Connection, 1, False, CurrentTime);
    XFlush(Connection);
}
