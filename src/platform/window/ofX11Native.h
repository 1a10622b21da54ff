#pragma once

// The few X11 calls the window layer needs, kept apart: Xlib's headers
// define macros (None, Status, Bool...) that clash with ordinary names.

struct GLFWwindow;

namespace of_detail {

// Waits until the X server has handled every request of the window layer's
// connection, so every event it generated for that connection so far has
// arrived.
void syncWithDisplayServer();

// The X11 window id of a GLFW window.
unsigned long nativeWindowIdOf(GLFWwindow* window);

}  // namespace of_detail
