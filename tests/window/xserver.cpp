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

#ifndef FLOOD_OPENBOX_REMEDY
#error "FLOOD_OPENBOX_REMEDY names what brings Openbox, from the table of needs"
#endif

namespace {

Child Server;
Child Manager;  // the window manager, once StartWindowManager has started it
Display* Connection = nullptr;
constexpr int PollMs = 50;
constexpr int ManagerTimeoutMs = 20000;
// Openbox with no configuration of its own, on its defaults, whatever the caller's
// ~/.config holds; no session manager to find.
constexpr const char* ManagerCommand[] = {"openbox", "--sm-disable", "--config-file", "/dev/null"};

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

// A window that a window manager manages carries WM_STATE.
bool Managed(Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(Connection, window, XInternAtom(Connection, "WM_STATE", False), 0, 0, False, AnyPropertyType,
                       &type, &format, &count, &after, &data);
    if (data != nullptr)
        XFree(data);
    return type != None;
}

bool Viewable(Window window)
{
    XWindowAttributes a;
    return XGetWindowAttributes(Connection, window, &a) != 0 && a.map_state == IsViewable;
}

// Under a window manager only a window it manages is taken: the frame that it puts
// around the demo's window holds windows of its own of the same size.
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
        if (a.map_state == IsViewable && a.width == w && a.height == h && (Manager.pid == 0 || Managed(children[i])))
            found = children[i];
        else if (depth > 0)
            found = FindWindow(children[i], w, h, depth - 1);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

}  // namespace

std::string StartXServer(int depth)
{
    std::string display;
    const std::string error = StartPrivateXServer(&Server, &display, depth);
    if (!error.empty())
        return error;
    setenv("DISPLAY", display.c_str(), 1);
    Connection = XOpenDisplay(display.c_str());
    XSetErrorHandler(IgnoreError);
    return Connection != nullptr ? "" : "could not connect to Xvfb on " + display;
}

int XServerPid()
{
    return Server.pid;
}

void StopXServer()
{
    KillXServer(SIGTERM);
}

std::string StartWindowManager()
{
    Manager = Spawn({std::begin(ManagerCommand), std::end(ManagerCommand)}, {},
                    Streams{Stream::Discarded, Stream::Discarded, ""});
    if (Manager.pid <= 0) {
        Stop(Manager);
        return "could not start openbox (" FLOOD_OPENBOX_REMEDY ")";
    }
    // A window manager owns the selection WM_S<screen> once it manages the screen.
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(Connection));
    const Atom owned = XInternAtom(Connection, selection.c_str(), False);
    if (PollUntil([&] { return XGetSelectionOwner(Connection, owned) != None || !StillRunning(Manager); },
                  ManagerTimeoutMs) &&
        StillRunning(Manager))
        return "";
    StopWindowManager();
    return "openbox did not take the screen";
}

void StopWindowManager()
{
    Stop(Manager);
    Manager = Child{};
}

void KillXServer(int signal)
{
    StopWindowManager();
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

// Sends `window` a client message of the type `type`, with `first` and `second` as its
// first two longs.
static void SendClientMessage(Window window, const char* type, long first, long second)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(Connection, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    XSendEvent(Connection, window, False, NoEventMask, &event);
}

void RequestClose(Window window)
{
    SendClientMessage(window, "WM_PROTOCOLS", static_cast<long>(XInternAtom(Connection, "WM_DELETE_WINDOW", False)),
                      CurrentTime);
    XFlush(Connection);
}

void CoverWindow(Window window, int ms)
{
    int x = 0, y = 0;
    Window child = 0;
    XWindowAttributes a;
    if (XGetWindowAttributes(Connection, window, &a) == 0 ||
        !XTranslateCoordinates(Connection, window, DefaultRootWindow(Connection), 0, 0, &x, &y, &child))
        return;
    // Left where it is put, above every other window, whatever manages them; green.
    XSetWindowAttributes cover;
    cover.override_redirect = True;
    cover.background_pixel = DefaultVisual(Connection, DefaultScreen(Connection))->green_mask;
    const Window over = XCreateWindow(Connection, DefaultRootWindow(Connection), x, y, a.width, a.height, 0,
                                      CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                      &cover);
    XMapRaised(Connection, over);
    XSync(Connection, False);
    Sleep(ms);
    XDestroyWindow(Connection, over);
    XSync(Connection, False);
}

void DestroyWindow(Window window)
{
    XDestroyWindow(Connection, window);
    XSync(Connection, False);
}

static void PointerToTheFarCorner()
{
    const int screen = DefaultScreen(Connection);
    XWarpPointer(Connection, None, DefaultRootWindow(Connection), 0, 0, 0, 0, DisplayWidth(Connection, screen) - 1,
                 DisplayHeight(Connection, screen) - 1);
}

void TurnAway(Window)
{
    PointerToTheFarCorner();
    XSetInputFocus(Connection, DefaultRootWindow(Connection), RevertToNone, CurrentTime);
    XSync(Connection, False);
}

void DragFromAGoneWindow(Window window)
{
    constexpr long XdndVersion = 5;
    constexpr int VersionShift = 24;
    constexpr long MoreTypes = 1;  // the types are in the source's XdndTypeList
    const Window source = XCreateSimpleWindow(Connection, DefaultRootWindow(Connection), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(Connection, source);
    SendClientMessage(window, "XdndEnter", static_cast<long>(source), XdndVersion << VersionShift | MoreTypes);
    XSync(Connection, False);
}

bool Iconify(Window window, int timeoutMs)
{
    XIconifyWindow(Connection, window, DefaultScreen(Connection));
    XFlush(Connection);
    return PollUntil([&] { return !Viewable(window); }, timeoutMs);
}

bool Restore(Window window, int timeoutMs)
{
    XMapWindow(Connection, window);
    XFlush(Connection);
    return PollUntil([&] { return Viewable(window); }, timeoutMs);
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
    PointerToTheFarCorner();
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
