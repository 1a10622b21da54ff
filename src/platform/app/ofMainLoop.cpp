/*
 * Frame pacing and the running application's session. One static FrameClock, reached through
 * frameClock(), paces every frame and measures the rate. An AppSession becomes the current session
 * and binds the application's handlers to ofEvents(). It is driven in order: setup once, then
 * frame() repeatedly while running(), then requestExit. Each frame runs update, screen set-up,
 * draw, the deadline wait (or the settle event), the swap, frame counting, the event poll and the
 * delivery of dropped files.
 */
#include "ofMainLoop.h"

#include <thread>

#include "ofAppGLFWWindow.h"
#include "ofEvents.h"
#include "ofGraphics.h"

namespace of_detail {

FrameClock& frameClock() {
    static FrameClock clock;
    return clock;
}

// The deadline restarts at now, so the first wait counts from the start of the session and not
// from when the clock was first used.
void FrameClock::reset() {
    frameNum = 0;
    measuredFps = 0.0f;
    haveLastFrame = false;
    deadline = Clock::now();
}

void FrameClock::waitForDeadline() {
    if (targetFps <= 0.0f) return;
    // At 60 fps the period is about 16.67 ms, and each wait advances the deadline by one period.
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFps));
    deadline += period;
    auto now = Clock::now();
    // Suppose the deadline is 40 ms behind now at 60 fps. That is more than a full period, so
    // pacing restarts from now without sleeping.
    if (deadline + period < now) {
        deadline = now;
        return;
    }
    // Sleep most of the way, then yield until the deadline: a plain sleep can
    // overshoot by a scheduler tick, which would drift the rate below target.
    const auto margin = std::chrono::milliseconds(2);
    // The sleep is skipped when 2 ms or less remain; the yield loop covers that gap alone.
    if (deadline - now > margin) std::this_thread::sleep_until(deadline - margin);
    while (Clock::now() < deadline) std::this_thread::yield();
}

void FrameClock::frameDone() {
    const auto now = Clock::now();
    if (haveLastFrame) {
        const double seconds = std::chrono::duration<double>(now - lastFrameEnd).count();
        // A zero duration would divide by zero, so it leaves the rate unchanged.
        if (seconds > 0.0) {
            const float instant = static_cast<float>(1.0 / seconds);
            // The rate is a moving average. With 60 measured and a 50 fps frame, the new value is
            // 60·0.9 + 50·0.1 = 59.
            measuredFps = measuredFps <= 0.0f ? instant : measuredFps * 0.9f + instant * 0.1f;
        }
    }
    lastFrameEnd = now;
    haveLastFrame = true;
    ++frameNum;
}

namespace {

// The session pointer lives in a function-local static, so it starts null before any session
// exists.
AppSession*& currentSession() {
    static AppSession* session = nullptr;
    return session;
}

// The toolkit's own Escape handling, after the application has seen the key.
void escapeListener(ofKeyEventArgs& key) {
    if (key.key != OF_KEY_ESC) return;
    if (AppSession* session = currentSession()) session->requestExit();
    else setWindowShouldClose(true);
}

// The close button asks whichever application runs then to exit.
void closeButtonPressed() {
    if (AppSession* session = currentSession()) session->requestExit();
}

// This order is 300, so Escape is handled after the application's listeners at 100.
const int kEscapeOrder = OF_EVENT_ORDER_AFTER_APP + 100;

}  // namespace

AppSession* AppSession::current() { return currentSession(); }

AppSession::AppSession(std::shared_ptr<ofBaseApp> app) : app_(std::move(app)) {
    // The previous session is kept so that the destructor can restore it when sessions nest.
    previous_ = currentSession();
    currentSession() = this;
    frameClock().reset();
    setWindowCloseHandler(closeButtonPressed);

    // The application's handlers, then the toolkit's Escape handling after
    // them; all go when the session detaches or ends.
    ofBaseApp* a = app_.get();
    auto& e = ofEvents();
    const int order = OF_EVENT_ORDER_APP;
    listeners_.push_back(ofListen(e.setup, a, &ofBaseApp::setup, order));
    listeners_.push_back(ofListen(e.update, a, &ofBaseApp::update, order));
    listeners_.push_back(ofListen(e.draw, a, &ofBaseApp::draw, order));
    listeners_.push_back(ofListen(e.exit, a, &ofBaseApp::exit, order));
    listeners_.push_back(ofListen(e.keyPressed, a, &ofBaseApp::keyPressed, order));
    listeners_.push_back(ofListen(e.keyReleased, a, &ofBaseApp::keyReleased, order));
    listeners_.push_back(ofListen(e.mouseMoved, a, &ofBaseApp::mouseMoved, order));
    listeners_.push_back(ofListen(e.mouseDragged, a, &ofBaseApp::mouseDragged, order));
    listeners_.push_back(ofListen(e.mousePressed, a, &ofBaseApp::mousePressed, order));
    listeners_.push_back(ofListen(e.mouseReleased, a, &ofBaseApp::mouseReleased, order));
    listeners_.push_back(ofListen(e.mouseScrolled, a, &ofBaseApp::mouseScrolled, order));
    listeners_.push_back(ofListen(e.mouseEntered, a, &ofBaseApp::mouseEntered, order));
    listeners_.push_back(ofListen(e.mouseExited, a, &ofBaseApp::mouseExited, order));
    listeners_.push_back(ofListen(e.windowResized, a, &ofBaseApp::windowResized, order));
    listeners_.push_back(ofListen(e.fileDragEvent, a, &ofBaseApp::dragged, order));
    listeners_.push_back(ofListen(e.messageEvent, a, &ofBaseApp::messageReceived, order));
    listeners_.push_back(ofListen(e.keyPressed, &escapeListener, kEscapeOrder));
}

AppSession::~AppSession() {
    // The pointer is restored only if this session is still current.
    if (currentSession() == this) currentSession() = previous_;
}

void AppSession::detach() { listeners_.clear(); }

void AppSession::setup() {
    if (setupDone_) return;
    setupDone_ = true;
    ofEventArgs args;
    ofEvents().setup.notify(args);
    // The deadline is reset after setup, so a slow setup is not taken as frames fallen behind.
    frameClock().deadline = FrameClock::Clock::now();
}

bool AppSession::running() const { return !exitRaised_ && !windowShouldClose(); }

void AppSession::frame(bool paced) {
    ofEventArgs args;
    ofEvents().update.notify(args);
    ofSetupScreen();
    ofEvents().draw.notify(args);
    // An unpaced frame skips the wait and notifies the settle event instead.
    if (paced) frameClock().waitForDeadline();
    else ofEvents().settle.notify(args);
    swapBuffers();
    frameClock().frameDone();
    pollEvents();
    // Drops are delivered after the poll that recorded them, outside the window layer's callback.
    deliverPendingDrops();
}

void AppSession::requestExit() {
    // The window is marked to close on every call, but the exit event is raised only on the first.
    setWindowShouldClose(true);
    if (exitRaised_) return;
    exitRaised_ = true;
    ofEventArgs args;
    ofEvents().exit.notify(args);
}

}  // namespace of_detail
