// PNG size and encoding time over the frames of two renders as the program
// draws them: the default caption and a lower third (Position 120, 880).
// Each frame's layer is encoded by the program's writer as the render's frame
// writer calls it (with the map of transparent rows its copy of the layer
// makes) and, for reference, by libpng at compression level 6 with its
// adaptive filters. Encoding runs
// on the calling thread, so pinning the process to one core (taskset -c 0)
// gives the one-core figure; the median processor time of the encoding
// thread is printed too. With a folder argument every layer is also
// kept there as raw RGBA (frame-NNNN-<render>.rgba) for offline study.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "LibpngReference.h"
#include "ofApp.h"
#include "ofAppTestDriver.h"
#include "ofPngWriter.h"

namespace {

using bench::Clock;
using bench::ms;

// This thread's processor time: what encoding costs on one core, whatever
// else the machine is busy with.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Totals {
    std::size_t ours = 0, reference = 0;
    std::vector<double> encodeMs, encodeCpuMs;
};

Totals renderAndMeasure(const std::string& label, ofVec2f position, const std::string& dumpDir) {
    const bench::Bundle bundle;

    Totals totals;
    {
        auto app = std::make_shared<ofApp>();
        ofAppTestDriver driver(app, ofAppTestDriver::Options::runningIn(bundle.binDir()));
        driver.setup();
        if (position.x >= 0) app->positionSlider = position;  // negative: keep the start-up position
        app->animationPhase = 1;
        app->revealedPoints = 0;
        const int frames = (int(app->inIntervalSlider) + int(app->showIntervalSlider) + int(app->outIntervalSlider)) / 30 + 1;
        ofPixels layer;
        std::vector<unsigned char> encoded;
        std::vector<unsigned char> emptyRows;
        for (int f = 0; f < frames; ++f) {
            driver.frame(1);
            app->captionFbo.readToPixels(layer);
            // The frame writer's copy finds the transparent rows on its way.
            const std::size_t rowBytes = layer.getWidth() * 4;
            emptyRows.assign(layer.getHeight(), 0);
            for (std::size_t y = 0; y < layer.getHeight(); ++y) {
                const unsigned char* row = layer.getData() + y * rowBytes;
                emptyRows[y] = std::all_of(row, row + rowBytes, [](unsigned char v) { return v == 0; });
            }
            const auto t0 = Clock::now();
            const double c0 = threadCpuMs();
            ofEncodePng(layer.getData(), layer.getWidth(), layer.getHeight(), 4, encoded, emptyRows.data());
            totals.encodeCpuMs.push_back(threadCpuMs() - c0);
            totals.encodeMs.push_back(ms(Clock::now() - t0));
            totals.ours += encoded.size();
            totals.reference += libpngLevel6Size(layer);
            if (!dumpDir.empty()) {
                char name[64];
                std::snprintf(name, sizeof name, "/frame-%04d-%s.rgba", f, label.c_str());
                std::ofstream(dumpDir + name, std::ios::binary)
                    .write(reinterpret_cast<const char*>(layer.getData()), std::streamsize(layer.size()));
            }
        }
    }
    return totals;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dumpDir = argc > 1 ? argv[1] : "";
    struct Case {
        const char* label;
        ofVec2f position;
    } cases[] = {{"default", {-1, -1}}, {"lower-third", {120, 880}}};
    std::printf("%-12s %8s %12s %12s %7s %9s %9s %9s\n", "render", "frames", "ours bytes", "libpng-6", "ratio",
                "median ms", "max ms", "cpu ms");
    for (const Case& c : cases) {
        Totals t = renderAndMeasure(c.label, c.position, dumpDir);
        std::vector<double> sorted = t.encodeMs;
        std::sort(sorted.begin(), sorted.end());
        std::vector<double> cpu = t.encodeCpuMs;
        std::sort(cpu.begin(), cpu.end());
        std::printf("%-12s %8zu %12zu %12zu %7.3f %9.2f %9.2f %9.2f  (targets: ratio <= 1.15, <= 6 ms; default <= 3 ms, lower third <= 4.5 ms)\n", c.label,
                    sorted.size(), t.ours, t.reference, double(t.ours) / double(t.reference), sorted[sorted.size() / 2],
                    sorted.back(), cpu[cpu.size() / 2]);
    }
    return 0;
}
