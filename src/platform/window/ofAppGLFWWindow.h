#pragma once

// The one GLFW window and its OpenGL context, opened by ofSetupOpenGL. Its
// callbacks turn raw input into deliveries on ofEvents(); the close button
// goes to the close handler (the main loop's: the running application's exit).

#include <functional>

struct GLFWwindow;

namespace of_detail {

// Opens the window, or resizes the existing one: there is only ever one.
void openWindow(int width, int height, bool fullscreen);
// Destroys the window and shuts GLFW down.
void closeWindow();

GLFWwindow* window();
bool windowShouldClose();
void setWindowShouldClose(bool close);

// The window's framebuffer size in pixels, as the window layer last saw it;
// the requested size while there is no window. Everything that needs the
// window's size asks here.
struct FramebufferSize {
    int width = 0;
    int height = 0;
};
FramebufferSize framebufferSize();

// Whether this thread has the window's OpenGL context current. False on
// other threads and once the window (and with it the context) is gone:
// objects that outlive it, such as fonts kept in statics, then just forget
// their GL names. Safe to ask at any time, even during static destruction.
bool hasCurrentContext();

// Gives the window the keyboard focus (after a dialog), if there is one.
void focusWindow();

void swapBuffers();
void pollEvents();
void applyVerticalSync(bool sync);

// Drops that the window layer announced during the last event poll, handed
// to the application now. The window layer's drop callback only records
// them: loading a file there would keep the drag source waiting, and its
// window may be gone by the time the answer goes out.
void deliverPendingDrops();

// Throws away every input event that reached the window until now (a modal
// dialog was open meanwhile): nothing typed or clicked there is acted on
// later. The pointer's position is still followed. A close request among
// them is held until the next pollEvents, so that the dialog's caller acts
// on its answer before the application is asked to exit.
void discardQueuedInput();

// While a modal dialog keeps the loop from running: handles what the display
// server has sent the window so far, as discardQueuedInput does, which also
// answers the window manager's pings (without answers it marks the window
// as not responding and offers to kill it). Call whenever
// displayConnectionFd() becomes readable.
void answerDisplayWhileModal();
// The file descriptor of the window's display connection, or -1 without a
// window.
int displayConnectionFd();

// Puts the window layer's handler of X server errors back on top after
// another library (the dialogs' toolkit) set its own: such an error, from a
// window of another program that vanished under a request, is logged and
// the program carries on.
void reinstateDisplayErrorHandler();

// The window's X11 id, or 0 without a window.
unsigned long nativeWindowId();

// While off, keyboard, mouse and drop input from the window is dropped: the
// test driver injects its own and must not see the display's pointer.
void setWindowInputEnabled(bool enabled);

// What the close button does: marks the window to close, then runs the
// close handler.
void windowCloseRequested();
// The main loop sets this (to ask the running application to exit once); the
// window itself knows nothing of applications.
void setWindowCloseHandler(std::function<void()> handler);

}  // namespace of_detail
