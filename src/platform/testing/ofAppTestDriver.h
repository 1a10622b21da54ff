#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ofBaseApp.h"

namespace of_detail {
class AppSession;
}

// The driver's window size and working directory. Declared outside the driver
// so that it can serve as a default argument inside it.
struct ofAppTestDriverOptions {
    int width = 1920;
    int height = 1080;
    std::string workingDirectory;  // chdir here before setup if not empty

    // The program's own window size, run from `directory` (a bundle's bin/).
    static ofAppTestDriverOptions runningIn(std::string directory) {
        ofAppTestDriverOptions options;
        options.workingDirectory = std::move(directory);
        return options;
    }
};

// Runs an application as the main loop would, one step at a time, inside the
// real window (opened through ofSetupOpenGL on first use and kept for the
// whole process). Input goes through the same delivery path as the window's
// callbacks, so listener priorities and consumption apply. One driver at a time.
class ofAppTestDriver {
public:
    using Options = ofAppTestDriverOptions;

    explicit ofAppTestDriver(std::shared_ptr<ofBaseApp> app, Options options = Options());
    ~ofAppTestDriver();  // runs exit if it has not run, unregisters, destroys the app
    ofAppTestDriver(const ofAppTestDriver&) = delete;
    ofAppTestDriver& operator=(const ofAppTestDriver&) = delete;

    void setup();          // setup once
    void frame(int n = 1);  // n x (update, ofSetupScreen, draw, swap, poll) without waiting for deadlines

    // Each answers whether a listener consumed the event.
    bool keyPress(int key, bool repeat = false);
    bool keyRelease(int key);
    bool mouseMove(int x, int y);
    bool mousePress(int x, int y, int button = 0);
    bool mouseDrag(int x, int y, int button = 0);
    bool mouseRelease(int x, int y, int button = 0);
    bool mouseScroll(int x, int y, float sx, float sy);
    void drop(const std::vector<std::string>& files, int x = 0, int y = 0);
    void close();  // as the window's close button
    bool hasExited() const;
    ofBaseApp& app();

private:
    Options options_;
    std::unique_ptr<of_detail::AppSession> session_;
    std::string previousDirectory_;
};
