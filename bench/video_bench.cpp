// Main-thread cost of a looping 1920x1080 H.264 background video: the
// player's update() plus its full-window draw(), once per frame at 30 frames
// a second, as the application's draw does. Run under Xvfb (llvmpipe):
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./build/bench/video_bench
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofVideoPlayer.h"

namespace {

using bench::Clock;
using bench::ms;

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * (v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    const std::string movie = "/tmp/quorlex-bench-1080p.mp4";
    // 4 s at 30 frames a second, so the run loops it several times.
    const std::string make = "test -s " + movie +
                             " || ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=4"
                             " -c:v libx264 -preset veryfast -pix_fmt yuv420p " + movie;
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "could not make %s with ffmpeg\n", movie.c_str());
        return 1;
    }

    // The program's own window path: a 2.1 context with GLEW ready.
    ofSetupOpenGL(1920, 1080, OF_WINDOW);
    ofSetVerticalSync(false);
    GLFWwindow* window = glfwGetCurrentContext();
    if (!window) return 1;
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    ofVideoPlayer player;
    if (!player.load(movie)) return 1;
    player.setLoopType(OF_LOOP_NORMAL);
    player.play();
    // The movie opens on the player's thread; measure from its first picture.
    while (player.isLoaded() && !player.isFrameNew()) {
        player.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!player.isLoaded()) return 1;
    ofSetupScreenOrtho(1920, 1080);
    ofEnableBlendMode(OF_BLENDMODE_ADD);

    std::vector<double> cost, costFinished, updateOnly;
    int newFrames = 0;
    const auto period = std::chrono::microseconds(33333);
    const auto start = Clock::now();
    auto deadline = start;
    for (int i = 0; i < frames; ++i) {
        ofBackground(55, 55, 55);
        const auto t0 = Clock::now();
        player.update();
        const auto tu = Clock::now();
        player.draw(0, 0, 1920, 1080);
        const auto t1 = Clock::now();
        updateOnly.push_back(ms(tu - t0));
        glFinish();  // the GL work the calls queued, done by llvmpipe's threads
        const auto t2 = Clock::now();
        cost.push_back(ms(t1 - t0));
        costFinished.push_back(ms(t2 - t0));
        if (player.isFrameNew()) ++newFrames;
        glfwSwapBuffers(window);
        glfwPollEvents();
        deadline += period;
        std::this_thread::sleep_until(deadline);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    std::printf("frames: %d over %.2f s (%.1f fps), new video pictures: %d\n", frames, seconds, frames / seconds,
                newFrames);
    std::printf("update+draw       median %.2f ms  p90 %.2f ms  max %.2f ms  (target <= 5 ms)\n",
                percentile(cost, 0.5), percentile(cost, 0.9), percentile(cost, 1.0));
    std::printf("update alone      median %.2f ms  p90 %.2f ms\n", percentile(updateOnly, 0.5),
                percentile(updateOnly, 0.9));
    std::printf("update+draw+glFinish median %.2f ms  p90 %.2f ms  max %.2f ms\n", percentile(costFinished, 0.5),
                percentile(costFinished, 0.9), percentile(costFinished, 1.0));
    player.close();
    return 0;
}
