#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include <vector>

#include "ofBaseApp.h"
#include "ofEvent.h"

namespace of_detail {

// Frame pacing and the measured frame rate, shared by the real loop and the
// test driver.
struct FrameClock {
    using Clock = std::chrono::steady_clock;

    float targetFps = 60.0f;
    bool verticalSync = true;
    float measuredFps = 0.0f;
    std::uint64_t frameNum = 0;
    Clock::time_point start = Clock::now();
    Clock::time_point deadline = Clock::now();
    Clock::time_point lastFrameEnd{};
    bool haveLastFrame = false;

    void reset();
    // Sleeps until the next deadline of the target frame rate. A loop that has
    // fallen more than a frame behind starts counting again from now instead of
    // racing to catch up.
    void waitForDeadline();
    // Counts a finished frame and folds its duration into the measured rate.
    void frameDone();
};

FrameClock& frameClock();

// An application attached to the window's events: its handlers listen at the
// application priority, the toolkit's Escape listener after it. One session
// runs at a time; the close button, Escape and ofExit act on it.
class AppSession {
public:
    explicit AppSession(std::shared_ptr<ofBaseApp> app);
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    static AppSession* current();

    void setup();
    // update, screen set-up, draw, then (when paced) the deadline wait, the
    // swap and the event poll.
    void frame(bool paced);
    // Raises the exit event the first time only, and marks the window to close.
    void requestExit();
    bool exitRaised() const { return exitRaised_; }
    bool setupDone() const { return setupDone_; }
    // False once exit was raised or the window was marked to close.
    bool running() const;
    // Removes the application's listeners now; the session's end removes
    // them too.
    void detach();

    ofBaseApp& app() { return *app_; }
    std::shared_ptr<ofBaseApp>& appPtr() { return app_; }

private:
    std::shared_ptr<ofBaseApp> app_;
    AppSession* previous_ = nullptr;
    std::vector<ofEventListener> listeners_;
    bool setupDone_ = false;
    bool exitRaised_ = false;
};

}  // namespace of_detail
