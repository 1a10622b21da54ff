/*
 * Drives an application frame by frame under a test's control in a real OpenGL window. The
 * constructor makes the window and a session around the app. setup() enters the optional working
 * directory once and runs the app's setup, and frame() steps the session's loop. Input calls go
 * straight to the shared event dispatcher and are dropped once the session has raised exit. The
 * destructor ends the session and restores the window flags and the earlier directory for the next
 * driver.
 */
#include "ofAppTestDriver.h"

#include <unistd.h>

#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofMainLoop.h"

ofAppTestDriver::ofAppTestDriver(std::shared_ptr<ofBaseApp> app, Options options)
    : options_(std::move(options)) {
    ofSetupOpenGL(options_.width, options_.height, OF_WINDOW);
    // The window outlives earlier drivers, which may have marked it to close.
    of_detail::setWindowShouldClose(false);
    // Window input stays off for the driver's whole lifetime and is switched back on by the
    // destructor.
    of_detail::setWindowInputEnabled(false);
    session_ = std::make_unique<of_detail::AppSession>(std::move(app));
}

ofAppTestDriver::~ofAppTestDriver() {
    session_->requestExit();
    session_->detach();
    session_->appPtr().reset();
    session_.reset();
    // Cleared again so that the next driver's window does not start out marked to close by
    // whatever this session's exit left behind.
    of_detail::setWindowShouldClose(false);
    of_detail::setWindowInputEnabled(true);
    if (!previousDirectory_.empty() && chdir(previousDirectory_.c_str()) != 0) {
        ofLogError("ofAppTestDriver") << "cannot return to " << previousDirectory_;
    }
}

void ofAppTestDriver::setup() {
    // Every call after the first does nothing, including the one at the start of each frame(), so
    // previousDirectory_ is captured only once.
    if (session_->setupDone()) return;
    if (!options_.workingDirectory.empty()) {
        previousDirectory_ = ofFilePath::getCurrentWorkingDirectory();
        if (chdir(options_.workingDirectory.c_str()) != 0) {
            ofLogError("ofAppTestDriver") << "cannot enter " << options_.workingDirectory;
        }
    }
    session_->setup();
}

void ofAppTestDriver::frame(int n) {
    setup();
    // Stops early once the session no longer runs: frame(10) with an exit raised in the third
    // frame runs three frames.
    for (int i = 0; i < n && session_->running(); ++i) session_->frame(false);
}

// After exit the real loop delivers nothing more; neither does the driver.
bool ofAppTestDriver::keyPress(int key, bool repeat) {
    return !hasExited() && ofEvents().notifyKeyPressed(key, repeat);
}
bool ofAppTestDriver::keyRelease(int key) { return !hasExited() && ofEvents().notifyKeyReleased(key); }
bool ofAppTestDriver::mouseMove(int x, int y) { return !hasExited() && ofEvents().notifyMouseMoved(x, y); }
bool ofAppTestDriver::mousePress(int x, int y, int button) {
    return !hasExited() && ofEvents().notifyMousePressed(x, y, button);
}
bool ofAppTestDriver::mouseDrag(int x, int y, int button) {
    return !hasExited() && ofEvents().notifyMouseDragged(x, y, button);
}
bool ofAppTestDriver::mouseRelease(int x, int y, int button) {
    return !hasExited() && ofEvents().notifyMouseReleased(x, y, button);
}
bool ofAppTestDriver::mouseScroll(int x, int y, float sx, float sy) {
    return !hasExited() && ofEvents().notifyMouseScrolled(x, y, sx, sy);
}

void ofAppTestDriver::drop(const std::vector<std::string>& files, int x, int y) {
    if (hasExited()) return;
    ofDragInfo info;
    info.files = files;
    info.position = ofVec2f(static_cast<float>(x), static_cast<float>(y));
    ofEvents().notifyDragEvent(info);
}

void ofAppTestDriver::close() {
    // Asks for the close through the window layer's own close request, and does nothing once exit
    // has been raised.
    if (!hasExited()) of_detail::windowCloseRequested();
}

bool ofAppTestDriver::hasExited() const { return session_->exitRaised(); }

ofBaseApp& ofAppTestDriver::app() { return session_->app(); }
