#include "GlContext.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

bool ensureGlContext(int width, int height) {
    static const bool ready = [&] {
        if (!glfwInit()) return false;
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
        GLFWwindow* window = glfwCreateWindow(width, height, "tests", nullptr, nullptr);
        if (!window) return false;
        glfwMakeContextCurrent(window);
        glewExperimental = GL_TRUE;
        return glewInit() == GLEW_OK;
    }();
    return ready;
}
