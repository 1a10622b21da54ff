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

// While off, keyboard, mouse and drop input from the window is dropped: the
// test driver injects its own and must not see the display's pointer.
void setWindowInputEnabled(bool enabled);

// What the close button does: asks the running application to exit (once)
// and marks the window to close.
void windowCloseRequested();

}  // namespace of_detail
