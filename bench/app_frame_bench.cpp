// One frame of the caption application (update + draw) at 1920 x 1080 with
// the panel shown and the message log full, and the start-up time to the
// first drawn frame. Run under Xvfb; plain timers, medians printed; the GL
// work a frame queued is finished before the clock stops. State the figures
// pinned to two cores (taskset -c 0,1) and unpinned.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <GL/glew.h>

#include "BenchSupport.h"
#include "ofApp.h"
#include "ofAppTestDriver.h"

namespace {

using bench::Clock;
using bench::median;
using bench::ms;
using BenchBundle = bench::Bundle;

// One frame with the message log full, timed from an idle GPU to the end of
// the GL work it queued.
Clock::duration timedFrame(ofApp& app, ofAppTestDriver& driver) {
    while (app.messageLog.size() < 20) app.messageLog.push_back("saving file: /tmp/renders/saved_image0042.png");
    glFinish();
    const auto t0 = Clock::now();
    driver.frame(1);
    glFinish();
    return Clock::now() - t0;
}

}  // namespace

int main() {
    // Start-up to the first drawn frame. The first driver also opens the
    // window, which the program's own start does too.
    std::vector<double> startups;
    for (int run = 0; run < 5; ++run) {
        BenchBundle bundle;
        auto app = std::make_shared<ofApp>();
        const auto t0 = Clock::now();
        ofAppTestDriver driver(app, ofAppTestDriver::Options::runningIn(bundle.binDir()));
        driver.setup();
        driver.frame(1);
        startups.push_back(ms(Clock::now() - t0));
    }

    BenchBundle bundle;
    auto app = std::make_shared<ofApp>();
    ofAppTestDriver driver(app, ofAppTestDriver::Options::runningIn(bundle.binDir()));
    driver.setup();
    app->showGui = true;

    // Per phase: the trace phases resample and draw every contour, Show
    // draws the filled texts.
    struct Phase {
        const char* name;
        int phase;
    } phases[] = {{"In", 1}, {"Show", 3}, {"Out", 2}};
    std::printf("%-40s %10s\n", "case", "median ms");
    for (const Phase& p : phases) {
        std::vector<double> times;
        for (int i = 0; i < 120; ++i) {
            app->animationPhase = p.phase;
            app->revealedPoints = app->totalOutlinePoints / 2;
            app->timelineSlider = 500;
            times.push_back(ms(timedFrame(*app, driver)));
        }
        std::printf("frame, panel shown, log full, %-10s %10.2f  (target <= 15)\n", p.name, median(times));
    }
    // A megabyte name with the caption two million pixels left of the
    // window, then dragged 7 px a frame: the first setName measures what lies
    // before the window once, every frame after works out the shown part and
    // its outlines again from the index.
    {
        std::string name;
        for (int i = 0; i < (1 << 20); ++i) name += static_cast<char>('a' + i % 26);
        app->positionSlider = ofVec2f(-2e6f, 500);
        const auto t0 = Clock::now();
        app->setName(name);
        const double setNameMs = ms(Clock::now() - t0);
        std::vector<double> times;
        for (int i = 0; i < 120; ++i) {
            app->positionSlider = ofVec2f(-2e6f - 7.0f * static_cast<float>(i + 1), 500);
            app->animationPhase = 1;
            app->revealedPoints = app->totalOutlinePoints / 2;
            times.push_back(ms(timedFrame(*app, driver)));
        }
        std::printf("frame, In, megabyte name dragged 7 px    %10.2f  (target <= 15)\n", median(times));
        std::printf("setName, megabyte name 2e6 px left       %10.2f\n", setNameMs);
        app->positionSlider = ofVec2f(0, 0);
        app->setName("Orvek Manstrel");
    }
    // A looping 1920 x 1080 H.264 background video behind it all, paced at
    // 30 frames a second so the player has new pictures to show.
    const std::string movie = "/tmp/quorlex-bench-1080p.mp4";
    const std::string make = "test -s " + movie +
                             " || ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=4"
                             " -c:v libx264 -preset veryfast -pix_fmt yuv420p " + movie;
    if (std::system(make.c_str()) == 0) {
        driver.drop({movie});
        std::vector<double> times;
        for (int i = 0; i < 150; ++i) {
            app->animationPhase = 3;
            app->timelineSlider = 500;
            const auto spent = timedFrame(*app, driver);
            times.push_back(ms(spent));
            std::this_thread::sleep_for(std::chrono::milliseconds(33) - spent);
        }
        std::printf("frame, panel shown, log full, Show, video %7.2f  (target <= 25)\n", median(times));
    } else {
        std::printf("no ffmpeg to make %s: video case left out\n", movie.c_str());
    }
    std::printf("%-40s %10.2f  (target <= 1000)\n", "start-up to first drawn frame", median(startups));
    std::printf("%-40s %10.2f\n", "first start-up (opens the window)", startups.front());
    return 0;
}
