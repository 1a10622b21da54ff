/*
 * Drives an application's life: AppSession binds the app's handlers to the shared event set, runs
 * setup once, and each frame notifies update and draw, then paces or settles, swaps buffers,
 * records timing and polls the window. FrameClock is one object shared by all sessions; it paces
 * frames against a moving deadline derived from targetFps and keeps a smoothed measured rate.
 * Sessions nest through previous_, and the newest is the one Escape asks to exit. The expected
 * order is construct, setup, frame while running() holds, requestExit to stop; the destructor
 * removes the listeners and restores the earlier session.
 */
#include "ofMainLoop.h"

#include <thread>

#include "ofAppGLFWWindow.h"
#include "ofEvents.h"
#include "ofGraphics.h"

namespace of_detail {

// One clock for the whole program; each new session resets it rather than owning its own.
FrameClock& frameClock() {
    static FrameClock clock;
    return clock;
}

void FrameClock::reset() {
    frameNum = 0;
    measuredFps = 0.0f;
    // Clearing haveLastFrame makes the next frameDone only record an end time, since there is no
    // earlier frame to measure against.
    haveLastFrame = false;
    deadline = Clock::now();
}

void FrameClock::waitForDeadline() {
    // A target of zero or below means unpaced: no wait, and the deadline is not advanced.
    if (targetFps <= 0.0f) return;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFps));
    deadline += period;
    auto now = Clock::now();
    // When more than one whole period behind, the deadline jumps to now instead of running
    // catch-up frames back to back; at 60 fps (about 16.7 ms) a 50 ms frame triggers this.
    if (deadline + period < now) {
        deadline = now;
        return;
    }
    // Sleep most of the way, then yield until the deadline: a plain sleep can
    // overshoot by a scheduler tick, which would drift the rate below target.
    const auto margin = std::chrono::milliseconds(2);
    // With less than the margin left, the sleep is skipped and only the yield loop runs.
    if (deadline - now > margin) std::this_thread::sleep_until(deadline - margin);
    while (Clock::now() < deadline) std::this_thread::yield();
}

void FrameClock::frameDone() {
    const auto now = Clock::now();
    if (haveLastFrame) {
        const double seconds = std::chrono::duration<double>(now - lastFrameEnd).count();
        // Two frames ending at the same clock reading would divide by zero, so that sample is
        // dropped.
        if (seconds > 0.0) {
            const float instant = static_cast<float>(1.0 / seconds);
            // The first sample is taken as is, later ones weigh a tenth: at 60 measured, a 20 ms
            // frame (instant 50) gives 60 * 0.9 + 50 * 0.1 = 59.
            measuredFps = measuredFps <= 0.0f ? instant : measuredFps * 0.9f + instant * 0.1f;
        }
    }
    lastFrameEnd = now;
    haveLastFrame = true;
    ++frameNum;
}

namespace {

// Returned by reference so the constructor and destructor can replace the pointer itself.
AppSession*& currentSession() {
    static AppSession* session = nullptr;
    return session;
}

// The toolkit's own Escape handling, after the application has seen the key.
void escapeListener(ofKeyEventArgs& key) {
    if (key.key != OF_KEY_ESC) return;
    // With a session, exit goes through requestExit so the exit event is raised once; without one,
    // only the window is flagged.
    if (AppSession* session = currentSession()) session->requestExit();
    else setWindowShouldClose(true);
}

const int kEscapeOrder = OF_EVENT_ORDER_AFTER_APP + 100;

}  // namespace

AppSession* AppSession::current() { return currentSession(); }

AppSession::AppSession(std::shared_ptr<ofBaseApp> app) : app_(std::move(app)) {
    // The session that was current is kept so the destructor can put it back when this one ends.
    previous_ = currentSession();
    currentSession() = this;
    frameClock().reset();

    // The app is registered by raw pointer; app_ keeps it alive until the destructor's detach has
    // removed every listener.
    ofBaseApp* a = app_.get();
    auto& e = ofEvents();
    const int order = OF_EVENT_ORDER_APP;
    ofAddListener(e.setup, a, &ofBaseApp::setup, order);
    ofAddListener(e.update, a, &ofBaseApp::update, order);
    ofAddListener(e.draw, a, &ofBaseApp::draw, order);
    ofAddListener(e.exit, a, &ofBaseApp::exit, order);
    ofAddListener(e.keyPressed, a, &ofBaseApp::keyPressed, order);
    ofAddListener(e.keyReleased, a, &ofBaseApp::keyReleased, order);
    ofAddListener(e.mouseMoved, a, &ofBaseApp::mouseMoved, order);
    ofAddListener(e.mouseDragged, a, &ofBaseApp::mouseDragged, order);
    ofAddListener(e.mousePressed, a, &ofBaseApp::mousePressed, order);
    ofAddListener(e.mouseReleased, a, &ofBaseApp::mouseReleased, order);
    ofAddListener(e.mouseScrolled, a, &ofBaseApp::mouseScrolled, order);
    ofAddListener(e.mouseEntered, a, &ofBaseApp::mouseEntered, order);
    ofAddListener(e.mouseExited, a, &ofBaseApp::mouseExited, order);
    ofAddListener(e.windowResized, a, &ofBaseApp::windowResized, order);
    ofAddListener(e.fileDragEvent, a, &ofBaseApp::dragged, order);
    ofAddListener(e.messageEvent, a, &ofBaseApp::messageReceived, order);
    ofAddListener(e.keyPressed, &escapeListener, kEscapeOrder);
    attached_ = true;
}

AppSession::~AppSession() {
    detach();
    if (currentSession() == this) currentSession() = previous_;
}

void AppSession::detach() {
    // attached_ makes a second call, such as the destructor's after an explicit detach, remove
    // nothing.
    if (!attached_) return;
    attached_ = false;
    ofBaseApp* a = app_.get();
    auto& e = ofEvents();
    ofRemoveListener(e.setup, a, &ofBaseApp::setup);
    ofRemoveListener(e.update, a, &ofBaseApp::update);
    ofRemoveListener(e.draw, a, &ofBaseApp::draw);
    ofRemoveListener(e.exit, a, &ofBaseApp::exit);
    ofRemoveListener(e.keyPressed, a, &ofBaseApp::keyPressed);
    ofRemoveListener(e.keyReleased, a, &ofBaseApp::keyReleased);
    ofRemoveListener(e.mouseMoved, a, &ofBaseApp::mouseMoved);
    ofRemoveListener(e.mouseDragged, a, &ofBaseApp::mouseDragged);
    ofRemoveListener(e.mousePressed, a, &ofBaseApp::mousePressed);
    ofRemoveListener(e.mouseReleased, a, &ofBaseApp::mouseReleased);
    ofRemoveListener(e.mouseScrolled, a, &ofBaseApp::mouseScrolled);
    ofRemoveListener(e.mouseEntered, a, &ofBaseApp::mouseEntered);
    ofRemoveListener(e.mouseExited, a, &ofBaseApp::mouseExited);
    ofRemoveListener(e.windowResized, a, &ofBaseApp::windowResized);
    ofRemoveListener(e.fileDragEvent, a, &ofBaseApp::dragged);
    ofRemoveListener(e.messageEvent, a, &ofBaseApp::messageReceived);
    ofRemoveListener(e.keyPressed, &escapeListener);
}

void AppSession::setup() {
    if (setupDone_) return;
    setupDone_ = true;
    ofEventArgs args;
    ofEvents().setup.notify(args);
    // Pacing starts from the end of setup, so the first frame's deadline is not measured from
    // construction.
    frameClock().deadline = FrameClock::Clock::now();
}

// False once the exit event was raised or the window was flagged to close by any path.
bool AppSession::running() const { return !exitRaised_ && !windowShouldClose(); }

void AppSession::frame(bool paced) {
    ofEventArgs args;
    ofEvents().update.notify(args);
    ofSetupScreen();
    ofEvents().draw.notify(args);
    if (paced) frameClock().waitForDeadline();
    else ofEvents().settle.notify(args);
    swapBuffers();
    // Timing is taken after the swap, so the measured rate includes the wait and the swap.
    frameClock().frameDone();
    pollEvents();
}

void AppSession::requestExit() {
    // The window is flagged on every call, but the exit event is raised only by the first.
    setWindowShouldClose(true);
    if (exitRaised_) return;
    exitRaised_ = true;
    ofEventArgs args;
    ofEvents().exit.notify(args);
}

}  // namespace of_detail
