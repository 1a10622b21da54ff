#pragma once

// The few X11 calls the window layer needs, kept apart: Xlib's headers
// define macros (None, Status, Bool...) that clash with ordinary names.

struct GLFWwindow;

namespace of_detail {

// Waits until the X server has handled every request of the window layer's
// connection, so every event it generated for that connection so far has
// arrived.
void syncWithDisplayServer();

// Sends the requests the window layer's connection holds in its buffer.
void flushDisplayConnection();

// The X11 window id of a GLFW window.
unsigned long nativeWindowIdOf(GLFWwindow* window);

// The file descriptor of the window layer's display connection.
int x11ConnectionFd();

// Makes an error the X server reports on the window's connection a logged
// line instead of the end of the program. Such errors come from other
// clients' windows vanishing under a request (a drag source that gave up
// while the program was busy, then gets its answer), which nothing here
// can prevent; Xlib's own handler would exit with status 1, skipping the
// application's exit and its save. Errors on other connections (the
// dialogs' toolkit has its own) go to the handler that was in place.
// Installing again puts it back on top, keeping what it passes on to.
void installDisplayErrorHandler();

}  // namespace of_detail
