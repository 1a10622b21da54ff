#include "ofAppGLFWWindow.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "ofEvents.h"
#include "ofGlfwInput.h"
#include "ofLog.h"
#include "ofX11Native.h"

namespace of_detail {
namespace {

struct WindowState {
    GLFWwindow* handle = nullptr;
    int requestedWidth = 0;
    int requestedHeight = 0;
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    int heldButton = -1;  // the button a cursor move drags with
    bool inputEnabled = true;
    bool discarding = false;
    // A close request that came while input was being thrown away (a modal
    // dialog was open): raised at the next event poll, by when the dialog's
    // answer has been applied and the exit's save includes it.
    bool closeHeld = false;
    // Where the pointer was at the last event the window layer reported,
    // in event order: a press or release carries this position, not the
    // pointer's position at the time the event is handled.
    double pointerX = 0, pointerY = 0;
    ofGlfwKeyTranslator keys;
    std::vector<ofDragInfo> pendingDrops;
    std::function<void()> onCloseRequested;
};

WindowState& state() {
    static WindowState s;
    return s;
}

// Kept outside the window state: it is asked from other threads and from
// destructors of statics, when that state may already be gone, and GLFW
// must not be asked anything while it is not initialised.
std::atomic<bool> glfwReady{false};

void onError(int code, const char* description) {
    ofLogError("ofAppGLFWWindow") << "GLFW error " << code << ": " << (description ? description : "");
}

void refreshFramebufferSize() {
    auto& s = state();
    if (s.handle) glfwGetFramebufferSize(s.handle, &s.framebufferWidth, &s.framebufferHeight);
}

bool accepting() { return state().inputEnabled && !state().discarding; }

void deliverKey(const ofKeyDelivery& d) {
    if (d.kind == ofKeyDelivery::Press) ofEvents().notifyKeyPressed(d.key, d.isRepeat);
    else if (d.kind == ofKeyDelivery::Release) ofEvents().notifyKeyReleased(d.key);
}

void onKey(GLFWwindow*, int key, int scancode, int action, int /*mods*/) {
    if (!accepting()) return;
    deliverKey(state().keys.onKey(key, scancode, action));
}

void onChar(GLFWwindow*, unsigned int codepoint) {
    if (!accepting()) return;
    deliverKey(state().keys.onChar(codepoint));
}

void onCursor(GLFWwindow*, double x, double y) {
    state().pointerX = x;
    state().pointerY = y;
    if (!accepting()) return;
    auto& events = ofEvents();
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    if (events.getMousePressed()) {
        events.notifyMouseDragged(ix, iy, state().heldButton < 0 ? 0 : state().heldButton);
    } else {
        events.notifyMouseMoved(ix, iy);
    }
}

void onMouseButton(GLFWwindow*, int button, int action, int /*mods*/) {
    if (!accepting()) return;
    const double x = state().pointerX, y = state().pointerY;
    const int b = ofMouseButtonFromGlfw(button);
    if (action == GLFW_PRESS) {
        state().heldButton = b;
        ofEvents().notifyMousePressed(static_cast<int>(x), static_cast<int>(y), b);
    } else {
        ofEvents().notifyMouseReleased(static_cast<int>(x), static_cast<int>(y), b);
        if (state().heldButton == b) state().heldButton = -1;
    }
}

void onScroll(GLFWwindow*, double sx, double sy) {
    if (!accepting()) return;
    const double x = state().pointerX, y = state().pointerY;
    ofEvents().notifyMouseScrolled(static_cast<int>(x), static_cast<int>(y), static_cast<float>(sx),
                                   static_cast<float>(sy));
}

void onEnter(GLFWwindow*, int entered) {
    if (!accepting()) return;
    const double x = state().pointerX, y = state().pointerY;
    if (entered) ofEvents().notifyMouseEntered(static_cast<int>(x), static_cast<int>(y));
    else ofEvents().notifyMouseExited(static_cast<int>(x), static_cast<int>(y));
}

void onDrop(GLFWwindow*, int count, const char** paths) {
    if (!accepting()) return;
    state().pendingDrops.push_back(ofMakeDragInfo(count, paths, state().pointerX, state().pointerY));
}

void onFramebufferSize(GLFWwindow*, int width, int height) {
    state().framebufferWidth = width;
    state().framebufferHeight = height;
    ofEvents().notifyWindowResized(width, height);
}

void onClose(GLFWwindow* window) {
    if (state().discarding) {
        glfwSetWindowShouldClose(window, GLFW_FALSE);
        state().closeHeld = true;
        return;
    }
    windowCloseRequested();
}

// One pass over what the display server sent, with input thrown away and a
// close request held; the window manager's pings are answered by GLFW.
void pollDiscarding() {
    auto& s = state();
    const bool wasDiscarding = s.discarding;
    s.discarding = true;
    glfwPollEvents();
    s.discarding = wasDiscarding;
    // The answers to the window manager may still sit in the connection's
    // buffer; while a dialog runs nothing else would send them.
    flushDisplayConnection();
}

}  // namespace

void openWindow(int width, int height, bool fullscreen) {
    auto& s = state();
    s.requestedWidth = width;
    s.requestedHeight = height;
    if (s.handle) {
        int w = 0, h = 0;
        glfwGetWindowSize(s.handle, &w, &h);
        if (w != width || h != height) {
            glfwSetWindowSize(s.handle, width, height);
            glfwPollEvents();
        }
        refreshFramebufferSize();
        return;
    }

    glfwSetErrorCallback(onError);
    if (!glfwInit()) {
        ofLogFatalError("ofAppGLFWWindow") << "cannot open a window: no display";
        std::exit(EXIT_FAILURE);
    }
    glfwReady = true;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_ANY_PROFILE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
    // Nothing draws with a depth or stencil test. Without those buffers a
    // frame's clear touches the colour alone; on a software renderer the
    // depth clear that keeps stencil intact costs as much as a full-window
    // pass of its own.
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    GLFWmonitor* monitor = fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    s.handle = glfwCreateWindow(width, height, "", monitor, nullptr);
    if (!s.handle) {
        ofLogFatalError("ofAppGLFWWindow") << "cannot create a " << width << "x" << height
                                            << " window with an OpenGL 2.1 context";
        glfwReady = false;
        glfwTerminate();
        std::exit(EXIT_FAILURE);
    }
    glfwMakeContextCurrent(s.handle);
    glewExperimental = GL_TRUE;
    GLenum glewResult = glewInit();
    if (glewResult != GLEW_OK) {
        ofLogError("ofAppGLFWWindow") << "GLEW: " << reinterpret_cast<const char*>(glewGetErrorString(glewResult));
    }

    // Only now: GLFW sets a handler of its own around some of the requests
    // that make the window and its context, and puts Xlib's default back.
    installDisplayErrorHandler();

    glfwGetCursorPos(s.handle, &s.pointerX, &s.pointerY);
    glfwSetKeyCallback(s.handle, onKey);
    glfwSetCharCallback(s.handle, onChar);
    glfwSetCursorPosCallback(s.handle, onCursor);
    glfwSetMouseButtonCallback(s.handle, onMouseButton);
    glfwSetScrollCallback(s.handle, onScroll);
    glfwSetCursorEnterCallback(s.handle, onEnter);
    glfwSetDropCallback(s.handle, onDrop);
    glfwSetFramebufferSizeCallback(s.handle, onFramebufferSize);
    glfwSetWindowCloseCallback(s.handle, onClose);
    refreshFramebufferSize();
}

void closeWindow() {
    auto& s = state();
    if (!s.handle) return;
    glfwDestroyWindow(s.handle);
    s.handle = nullptr;
    s.pendingDrops.clear();
    s.closeHeld = false;
    glfwReady = false;
    glfwTerminate();
}

GLFWwindow* window() { return state().handle; }

bool windowShouldClose() { return state().handle && glfwWindowShouldClose(state().handle); }

void setWindowShouldClose(bool close) {
    if (state().handle) glfwSetWindowShouldClose(state().handle, close ? GLFW_TRUE : GLFW_FALSE);
}

FramebufferSize framebufferSize() {
    const auto& s = state();
    if (!s.handle) return {s.requestedWidth, s.requestedHeight};
    return {s.framebufferWidth, s.framebufferHeight};
}

bool hasCurrentContext() { return glfwReady && glfwGetCurrentContext() != nullptr; }

void focusWindow() {
    if (state().handle) glfwFocusWindow(state().handle);
}

void swapBuffers() {
    if (state().handle) glfwSwapBuffers(state().handle);
}

void pollEvents() {
    auto& s = state();
    if (!s.handle) return;
    glfwPollEvents();
    if (s.closeHeld) {
        s.closeHeld = false;
        windowCloseRequested();
    }
}

void applyVerticalSync(bool sync) {
    if (state().handle) glfwSwapInterval(sync ? 1 : 0);
}

void setWindowInputEnabled(bool enabled) { state().inputEnabled = enabled; }

void deliverPendingDrops() {
    // A handler may poll events itself (a dialog): take the list first.
    std::vector<ofDragInfo> drops;
    drops.swap(state().pendingDrops);
    for (const ofDragInfo& drop : drops) ofEvents().notifyDragEvent(drop);
}

void discardQueuedInput() {
    auto& s = state();
    if (!s.handle) return;
    // The round trip makes the server hand over every event it generated
    // for this connection so far; the poll then runs them past callbacks
    // that ignore them.
    syncWithDisplayServer();
    pollDiscarding();
    // A key whose character never arrived must not pair with a later one.
    s.keys = ofGlfwKeyTranslator();
    unsigned stillDown = 0;
    for (int b = 0; b <= GLFW_MOUSE_BUTTON_LAST; ++b) {
        if (glfwGetMouseButton(s.handle, b) == GLFW_PRESS) stillDown |= 1u << ofMouseButtonFromGlfw(b);
    }
    ofEvents().resetHeldInput(stillDown);
    if (s.heldButton >= 0 && !(stillDown & (1u << s.heldButton))) s.heldButton = -1;
}

void answerDisplayWhileModal() {
    if (state().handle) pollDiscarding();
}

int displayConnectionFd() { return state().handle ? x11ConnectionFd() : -1; }

void reinstateDisplayErrorHandler() {
    if (state().handle) installDisplayErrorHandler();
}

unsigned long nativeWindowId() { return state().handle ? nativeWindowIdOf(state().handle) : 0; }

void windowCloseRequested() {
    setWindowShouldClose(true);
    if (state().onCloseRequested) state().onCloseRequested();
}

void setWindowCloseHandler(std::function<void()> handler) { state().onCloseRequested = std::move(handler); }

}  // namespace of_detail
