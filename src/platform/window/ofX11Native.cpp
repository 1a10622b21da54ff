#include "ofX11Native.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>

namespace of_detail {

void syncWithDisplayServer() {
    if (Display* display = glfwGetX11Display()) XSync(display, False);
}

unsigned long nativeWindowIdOf(GLFWwindow* window) { return window ? glfwGetX11Window(window) : 0; }

}  // namespace of_detail
