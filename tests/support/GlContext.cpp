#include "GlContext.h"

#include <cstdlib>

#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"

bool ensureGlContext(int width, int height) {
    static const bool ready = [&] {
        // The window path ends the program when it cannot open a window;
        // without a display the GL tests skip instead.
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) return false;
        // The program's own window and context, as the test driver opens
        // them; the display's input is none of these tests' business.
        ofSetupOpenGL(width, height, OF_WINDOW);
        of_detail::setWindowInputEnabled(false);
        return of_detail::window() != nullptr;
    }();
    return ready;
}
