/*
 * Wraps the few Xlib calls on GLFW's display connection; each does nothing or answers -1 or 0 when
 * GLFW has no X11 display. The handler that installDisplayErrorHandler puts in place logs errors
 * on that connection and hands errors on other connections to the handler it displaced, which
 * passedOn keeps.
 */
#include "ofX11Native.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>

#include <ios>

#include "ofLog.h"

namespace of_detail {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

// The handler found on top when ours went in; it keeps the other
// connections' errors.
ErrorHandler& passedOn() {
    static ErrorHandler handler = nullptr;
    return handler;
}

int logDisplayError(Display* display, XErrorEvent* error) {
    // When no earlier handler was kept, errors on other connections are logged like this
    // connection's.
    if (display != glfwGetX11Display() && passedOn()) return passedOn()(display, error);
    char text[128] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    ofLogError("ofAppGLFWWindow") << "X server error ignored: " << text << " (request "
                                  << static_cast<int>(error->request_code) << "."
                                  << static_cast<int>(error->minor_code) << ", resource 0x" << std::hex
                                  << error->resourceid << ")";
    // Returning instead of exiting lets the program carry on after the error.
    return 0;
}

}  // namespace

void syncWithDisplayServer() {
    // False keeps the queued events, so the following poll still handles them.
    if (Display* display = glfwGetX11Display()) XSync(display, False);
}

void flushDisplayConnection() {
    if (Display* display = glfwGetX11Display()) XFlush(display);
}

unsigned long nativeWindowIdOf(GLFWwindow* window) { return window ? glfwGetX11Window(window) : 0; }

int x11ConnectionFd() {
    Display* display = glfwGetX11Display();
    return display ? ConnectionNumber(display) : -1;
}

void installDisplayErrorHandler() {
    const ErrorHandler previous = XSetErrorHandler(logDisplayError);
    // Reinstalling while ours is on top returns ours; skipping it keeps the earlier handler as the
    // one errors are passed to, so the handler never forwards to itself.
    if (previous != logDisplayError) passedOn() = previous;
}

}  // namespace of_detail
