// A default render (234 frames of 1920 x 1080) as the operator starts it,
// timed frame by frame: each frame's update (drawing the caption, reading the
// layer back, encoding and writing its PNG) plus draw and buffer swap. The
// loop keeps up with 30 frames per second when the median stays within
// 33 ms; the target is 30 ms.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ofApp.h"
#include "ofAppTestDriver.h"
#include "ofFolderOpener.h"
#include "ofSystemUtils.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int main() {
    std::string root = (fs::temp_directory_path() / "quorlex-bench-XXXXXX").string();
    if (!mkdtemp(root.data())) return 1;
    fs::create_directories(root + "/bin");
    fs::create_directories(root + "/Resources/data");
    fs::copy_file(QUORLEX_TEST_FONT, root + "/Resources/data/DIN Alternate Bold.ttf");
    const std::string folder = root + "/renders";

    ofSetSaveDialogHook([&](const std::string&, const std::string&) {
        ofFileDialogResult result;
        result.filePath = folder + "/saved_image.png";
        result.fileName = "saved_image.png";
        result.bSuccess = true;
        return result;
    });
    ofSetOpenFolderHook([](const std::string&) {});

    std::vector<double> frameMs;
    double wallSeconds = 0;
    {
        auto app = std::make_shared<ofApp>();
        ofAppTestDriver::Options options;
        options.workingDirectory = root + "/bin";
        ofAppTestDriver driver(app, options);
        driver.setup();
        driver.frame(3);  // warm caches and the first texture uploads

        // Each frame prints its file name; keep the report readable.
        std::fflush(stdout);
        const int savedStdout = dup(1);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);

        app->startRecording();
        const auto renderStart = Clock::now();
        while (app->isRecording) {
            const auto start = Clock::now();
            driver.frame(1);
            frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        wallSeconds = std::chrono::duration<double>(Clock::now() - renderStart).count();
        std::fflush(stdout);
        dup2(savedStdout, 1);
        close(savedStdout);
        close(devNull);
    }

    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) { return sorted[std::min(sorted.size() - 1, std::size_t(q * double(sorted.size())))]; };
    std::size_t files = 0;
    for (auto it = fs::directory_iterator(folder); it != fs::directory_iterator(); ++it) ++files;

    std::printf("render frames: %zu (files written: %zu)\n", frameMs.size(), files);
    std::printf("update + draw per frame: median %.1f ms (target <= 30 ms), p90 %.1f ms, max %.1f ms\n", at(0.5),
                at(0.9), sorted.back());
    std::printf("whole render: %.2f s (the sequence lasts %.2f s at 30 frames per second)\n", wallSeconds,
                double(frameMs.size()) / 30.0);

    ofSetSaveDialogHook(nullptr);
    ofSetOpenFolderHook(nullptr);
    fs::remove_all(root);
    return 0;
}
