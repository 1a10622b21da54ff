#include "ofAppRunner.h"

#include <limits.h>
#include <unistd.h>

#include <string>

#include "ofAppGLFWWindow.h"
#include "ofLog.h"
#include "ofMainLoop.h"

namespace {

// Elapsed time counts from program start.
const auto& kClockAtStart = of_detail::frameClock();

// A desktop bundle starts with its executable's folder as the working
// directory, which is what the data folder root is relative to; do the same
// so that the program runs from any shell folder.
void enterExecutableFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) {
        ofLogError("ofAppRunner") << "cannot find the executable's folder";
        return;
    }
    std::string path(buffer, static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    if (chdir(folder.c_str()) != 0) ofLogError("ofAppRunner") << "cannot enter " << folder;
}

}  // namespace

void ofSetupOpenGL(int width, int height, ofWindowMode mode) {
    of_detail::openWindow(width, height, mode == OF_FULLSCREEN);
    of_detail::applyVerticalSync(of_detail::frameClock().verticalSync);
}

int ofRunApp(ofBaseApp* app) { return ofRunApp(std::shared_ptr<ofBaseApp>(app)); }

int ofRunApp(std::shared_ptr<ofBaseApp> app) {
    if (!app) return 0;
    if (!of_detail::window()) ofSetupOpenGL(1024, 768, OF_WINDOW);
    {
        of_detail::AppSession session(std::move(app));
        enterExecutableFolder();
        session.setup();
        while (session.running()) session.frame(true);
        // A window closed by other means than the close button or Escape
        // still ends with the application's exit.
        session.requestExit();
        session.detach();
        session.appPtr().reset();
    }
    of_detail::closeWindow();
    return 0;
}

void ofExit(int /*status*/) {
    if (auto* session = of_detail::AppSession::current()) session->requestExit();
    else of_detail::setWindowShouldClose(true);
}

void ofSetFrameRate(int fps) { of_detail::frameClock().targetFps = static_cast<float>(fps); }
float ofGetTargetFrameRate() { return of_detail::frameClock().targetFps; }
float ofGetFrameRate() { return of_detail::frameClock().measuredFps; }

void ofSetVerticalSync(bool sync) {
    of_detail::frameClock().verticalSync = sync;
    of_detail::applyVerticalSync(sync);
}

int ofGetWidth() { return of_detail::framebufferSize().width; }
int ofGetHeight() { return of_detail::framebufferSize().height; }
std::uint64_t ofGetFrameNum() { return of_detail::frameClock().frameNum; }

float ofGetElapsedTimef() {
    const auto& clock = of_detail::frameClock();
    return std::chrono::duration<float>(of_detail::FrameClock::Clock::now() - clock.start).count();
}
