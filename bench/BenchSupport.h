#pragma once

// What the benchmark programs share: a plain clock in milliseconds, the
// median they report, a throw-away application bundle and the window the
// drawing benchmarks measure in.

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ofAppRunner.h"
#include "ofGraphics.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// bin/ as working directory, Resources/data/ with the caption font and no
// settings file; removed with everything in it on destruction.
class Bundle {
public:
    Bundle() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "quorlex-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        root_ = pattern;
        fs::create_directories(binDir());
        fs::create_directories(root_ + "/Resources/data");
        fs::copy_file(QUORLEX_TEST_FONT, root_ + "/Resources/data/DIN Alternate Bold.ttf");
    }
    ~Bundle() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;
    const std::string& root() const { return root_; }
    std::string binDir() const { return root_ + "/bin"; }

private:
    std::string root_;
};

// A 1920 x 1080 window without vertical sync (so frames are not paced by the
// display), smoothing and alpha blending on as the program draws; prints the
// renderer so figures can be told apart. False when no context opened.
inline bool openDrawingWindow() {
    ofSetupOpenGL(1920, 1080, OF_WINDOW);
    ofSetVerticalSync(false);
    if (!glfwGetCurrentContext()) return false;
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    ofEnableSmoothing();
    ofEnableAlphaBlending();
    return true;
}

}  // namespace bench
