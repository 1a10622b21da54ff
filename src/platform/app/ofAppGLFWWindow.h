#pragma once

// The one GLFW window and its OpenGL context, opened by ofSetupOpenGL. Its
// callbacks turn raw input into deliveries on ofEvents(); the close button
// goes to the running application's exit.

struct GLFWwindow;

namespace of_detail {

// Opens the window, or resizes the existing one: there is only ever one.
void openWindow(int width, int height, bool fullscreen);
// Destroys the window and shuts GLFW down.
void closeWindow();

GLFWwindow* window();
bool windowShouldClose();
void setWindowShouldClose(bool close);
// Framebuffer size in pixels; the requested size while there is no window.
int windowWidth();
int windowHeight();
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
// later. The pointer's position is still followed.
void discardQueuedInput();

// The window's X11 id, or 0 without a window.
unsigned long nativeWindowId();

// While off, keyboard, mouse and drop input from the window is dropped: the
// test driver injects its own and must not see the display's pointer.
void setWindowInputEnabled(bool enabled);

// What the close button does: asks the running application to exit (once)
// and marks the window to close.
void windowCloseRequested();

}  // namespace of_detail
