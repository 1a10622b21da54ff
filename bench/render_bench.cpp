// A render as the operator starts it, on the real main loop at 30 frames per
// second: from the update that writes frame 0000 to the moment the last file
// is on disk (the render is done only then). 234 frames take 7.8 s at 30 fps;
// the target is 7.9 s. An argument sets the Show interval (30000 for the
// long render; target 1.02 x its length at 30 fps).
//
// Then the main thread's own cost of the recording step (naming the file,
// starting the read-back, handing earlier frames to the writer), timed with
// glFinish before the clock stops and the worker left a frame's time to
// write, as in the loop; the target is 2 ms.
//
// State the figures pinned to two cores (taskset -c 0,1) and unpinned.

#include <GL/glew.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "RenderRecording.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofAppTestDriver.h"
#include "ofFolderOpener.h"
#include "ofSystemUtils.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::ms;

namespace {

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

// The application as the program runs it, starting a render once the
// window has settled and leaving the loop when the render is over.
class RenderingApp : public ofApp {
public:
    RenderingApp(int show, std::string binDir) : show_(show), binDir_(std::move(binDir)) {}
    void setup() override {
        // The loop enters the executable's own folder before setup; the
        // render runs in the throw-away bundle instead, so the settings it
        // saves at exit (its Show interval included) never reach a later run.
        fs::current_path(binDir_);
        ofApp::setup();
        if (show_ > 0) showIntervalSlider = show_;
    }
    void update() override {
        frameStart_ = Clock::now();
        ++frames_;
        if (frames_ == 10) renderStart = frameStart_;
        const bool wasRecording = isRecording;
        ofApp::update();
        if (wasRecording) ++written;
        if (wasRecording && !isRecording) {
            renderEnd = Clock::now();
            ofExit();
        }
    }

    void draw() override {
        ofApp::draw();
        glFinish();
        // As the Render button does: between two frames.
        if (frames_ == 9) startRecording();
        if (written > 0 && frameMs.size() < std::size_t(written)) frameMs.push_back(ms(Clock::now() - frameStart_));
    }

    Clock::time_point renderStart, renderEnd;
    int written = 0;
    std::vector<double> frameMs;  // update + draw of each render frame

private:
    int show_;
    std::string binDir_;
    int frames_ = 0;
    Clock::time_point frameStart_;
};

// Standard output carries a line or two per frame; keep the report readable.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = dup(1);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        close(devNull);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

}  // namespace

int main(int argc, char** argv) {
    const int show = argc > 1 ? std::atoi(argv[1]) : 0;
    bench::Bundle bundle;
    const std::string folder = bundle.root() + "/renders";
    ofSetSaveDialogHook([&](const std::string&, const std::string&) {
        ofFileDialogResult result;
        result.filePath = folder + "/saved_image.png";
        result.fileName = "saved_image.png";
        result.bSuccess = true;
        return result;
    });
    ofSetOpenFolderHook([](const std::string&) {});

    // The real loop, paced at 30 frames per second.
    auto app = std::make_shared<RenderingApp>(show, bundle.binDir());
    {
        const std::string previous = fs::current_path().string();
        QuietStdout quiet;
        ofSetupOpenGL(1920, 1080, OF_WINDOW);
        ofRunApp(app);
        fs::current_path(previous);
    }
    std::size_t files = 0;
    for (auto it = fs::directory_iterator(folder); it != fs::directory_iterator(); ++it) ++files;
    const double seconds = std::chrono::duration<double>(app->renderEnd - app->renderStart).count();
    std::printf("render on the real loop: %d frames, %zu files, %.2f s from frame 0000 to the last file on disk "
                "(%.2f s at 30 fps; target <= %.2f s)\n",
                app->written, files, seconds, app->written / 30.0, app->written / 30.0 * 1.0128);
    if (!app->frameMs.empty()) {
        std::size_t late = 0;
        for (double f : app->frameMs) late += f > 1000.0 / 30.0 ? 1 : 0;
        std::printf("render frames, update + draw: median %.1f ms, p90 %.1f ms, max %.1f ms, %zu over 33.3 ms\n",
                    percentile(app->frameMs, 0.5), percentile(app->frameMs, 0.9),
                    percentile(app->frameMs, 1.0), late);
    }
    fs::remove_all(folder);

    // The recording step alone, on the main thread.
    std::vector<double> stepMs;
    {
        auto stepping = std::make_shared<ofApp>();
        ofAppTestDriver driver(stepping, ofAppTestDriver::Options::runningIn(bundle.root() + "/bin"));
        driver.setup();
        stepping->showIntervalSlider = 10000;
        driver.frame(40);  // into Show, with the whole caption in the layer
        QuietStdout quiet;
        stepping->startRecording();
        for (int i = 0; i < 120; ++i) {
            glFinish();
            const auto t0 = Clock::now();
            recordRenderFrame(*stepping);
            glFinish();
            stepMs.push_back(ms(Clock::now() - t0));
            std::this_thread::sleep_for(std::chrono::milliseconds(33));  // the rest of the frame
        }
        stepping->frameExport.finish();
    }
    std::printf("recording step on the main thread: median %.2f ms, p90 %.2f ms (target <= 2 ms)\n",
                percentile(stepMs, 0.5), percentile(stepMs, 0.9));

    ofSetSaveDialogHook(nullptr);
    ofSetOpenFolderHook(nullptr);
    return 0;
}
