// Runs an empty application through the real main loop for about three
// seconds at a target of 30 frames per second and prints the rate achieved.
// Run it on a display (or under Xvfb):  ./build/bench/loop_rate

#include <chrono>
#include <cstdio>

#include "ofAppRunner.h"

namespace {

class EmptyApp : public ofBaseApp {
public:
    using Clock = std::chrono::steady_clock;

    void setup() override {
        ofSetVerticalSync(false);
        ofSetFrameRate(30);
        start = Clock::now();
    }
    void update() override {
        ++frames;
        // The first swaps of a fresh window can be slow; also measure after them.
        if (frames == 31) settled = Clock::now();
        if (Clock::now() - start >= std::chrono::seconds(3)) ofExit();
    }
    void exit() override {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // The first update starts the clock, so frames - 1 frame periods passed.
        std::printf("loop_rate: %d frames in %.3f s = %.2f fps (target %.0f, smoothed ofGetFrameRate %.2f)\n",
                    frames, seconds, (frames - 1) / seconds, ofGetTargetFrameRate(), ofGetFrameRate());
        const double settledSeconds = std::chrono::duration<double>(Clock::now() - settled).count();
        std::printf("loop_rate: after the first second: %.2f fps\n", (frames - 31) / settledSeconds);
    }

    Clock::time_point start;
    Clock::time_point settled;
    int frames = 0;
};

}  // namespace

int main() {
    ofSetupOpenGL(1920, 1080, OF_WINDOW);
    return ofRunApp(new EmptyApp());
}
