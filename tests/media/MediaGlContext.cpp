/*
 * On the first call, creates a hidden GLFW window with a 2.1 context, makes it current and
 * initialises GLEW. Every later call returns that first result and ignores its size.
 */
#include "MediaGlContext.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

bool ensureMediaGlContext(int width, int height) {
    static const bool ready = [&] {
        if (!glfwInit()) return false;
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
        GLFWwindow* window = glfwCreateWindow(width, height, "media tests", nullptr, nullptr);
        if (!window) return false;
        glfwMakeContextCurrent(window);
        glewExperimental = GL_TRUE;
        return glewInit() == GLEW_OK;
    }();
    return ready;
}
