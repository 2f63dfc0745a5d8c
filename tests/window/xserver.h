// A private X server for end-to-end runs, and what a user does to a window on it.
#ifndef FLOOD_HARNESS_XSERVER_H
#define FLOOD_HARNESS_XSERVER_H

#include "picture.h"
#include "private_xserver.h"

#include <string>

// Starts Xvfb on a display number it picks itself, its screen of `depth` bits, and
// points DISPLAY at it. Returns an empty string on success, otherwise what went wrong.
std::string StartXServer(int depth = PrivateXServerDepth);
void StopXServer();
// The X server's process id, for what it costs.
int XServerPid();
// Ends the X server under its clients with `signal`: SIGTERM as at the end of a session,
// SIGKILL as a crash. The test's own connection is closed first, since Xlib would end
// the test process on its loss; nothing here may be asked of the server until
// StartXServer has started another.
void KillXServer(int signal);

// Starts a window manager (Openbox) on the server, which from then on finds the demo's
// window among the manager's own of its size (WaitForWindow) by the state that the
// manager gives the windows it manages. Returns an empty string once the manager has
// taken the screen, otherwise what went wrong. StopWindowManager ends it.
std::string StartWindowManager();
void StopWindowManager();

// An X window id; Xlib's headers stay out of the tests, whose names they would clash with.
using Window = unsigned long;

// The mapped top-level window of exactly w x h pixels that stays mapped from one poll to
// the next, or 0 if none appears in time.
Window WaitForWindow(int w, int h, int timeoutMs);

// Waits up to `timeoutMs` for the window to be destroyed; false if it still exists.
bool WaitForWindowGone(Window window, int timeoutMs);

// The window's picture; an empty capture (w 0) if the window no longer exists.
Capture Grab(Window window);

// A window-manager close request (WM_DELETE_WINDOW).
void RequestClose(Window window);
// What other clients do to the window: map a window of their own over the whole of it
// for `ms` milliseconds and close it again; destroy it, as xdotool windowclose does.
void CoverWindow(Window window, int ms);
void DestroyWindow(Window window);
// Takes the focus and the pointer away from the window, as a user who turns to another
// window does: the focus to the root window, the pointer to the screen's far corner,
// which the window must not cover.
void TurnAway(Window window);
// What a drag from another client's window that has gone meanwhile brings the window:
// the drag's first message (XdndEnter) naming a source window destroyed just before,
// with more types than the message holds, which a receiver reads from the source.
void DragFromAGoneWindow(Window window);
// Under a window manager: minimise the window, as its title bar's button does, and map
// it again, as a task bar does; each waits up to `timeoutMs` for the window to be
// unmapped, or shown again, and says whether it was.
bool Iconify(Window window, int timeoutMs);
bool Restore(Window window, int timeoutMs);
// Focus, a few key presses and a mouse click, through the XTEST extension.
void PressKeysAndClick(Window window);
// Moves the pointer to (x, y) of the window, from outside it: the window's far corner
// must lie inside the screen.
void MovePointer(Window window, int x, int y);
// A click of the first button at (x, y) of the window, through the XTEST extension, the
// pointer moved there as MovePointer does.
void ClickAt(Window window, int x, int y);

#endif
