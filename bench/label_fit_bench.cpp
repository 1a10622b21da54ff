// What a long name or affiliation costs the panel: the whole application
// frame (update + draw, panel shown) with label texts of 10 to 100,000
// characters, the first frame after the text changed (where the row's text
// is fitted) and the frames after it. Run under Xvfb; medians printed.
// Optional arguments: the longest text (default 100000) and the rounds per
// length (default 15), for builds where long texts are very slow.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ofApp.h"
#include "ofAppTestDriver.h"

namespace {

using bench::Clock;
using bench::median;
using bench::ms;

// Words and line feeds, as a pasted affiliation would be.
std::string textOf(std::size_t length, char first) {
    std::string text;
    const char* words[] = {"Department ", "of ", "Vostrel\n", "Quennard ", "University "};
    for (std::size_t i = 0; text.size() < length; ++i) text += words[i % 5];
    text.resize(length);
    text[0] = first;
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t longest = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    bench::Bundle bundle;
    auto app = std::make_shared<ofApp>();
    ofAppTestDriver driver(app, ofAppTestDriver::Options::runningIn(bundle.binDir()));
    driver.setup();
    app->showGui = true;
    app->animationPhase = 4;  // Hidden: the caption itself costs nothing
    driver.frame(10);

    std::printf("%-12s %18s %18s\n", "characters", "changed frame ms", "steady frame ms");
    for (std::size_t length : {10u, 100u, 1000u, 10000u, 100000u}) {
        if (length > longest) break;
        std::vector<double> changed, steady;
        for (int round = 0; round < rounds; ++round) {
            // Both labels get a new text, as after loading a settings file.
            app->nameLabel = textOf(length, static_cast<char>('A' + round));
            app->affiliationLabel = textOf(length, static_cast<char>('a' + round));
            auto t0 = Clock::now();
            driver.frame(1);
            changed.push_back(ms(Clock::now() - t0));
            for (int i = 0; i < 4; ++i) {
                t0 = Clock::now();
                driver.frame(1);
                steady.push_back(ms(Clock::now() - t0));
            }
        }
        std::printf("%-12zu %18.3f %18.3f\n", length, median(changed), median(steady));
    }

    // Fitting alone, with the panel's font, into the affiliation row's room.
    std::printf("\n%-12s %18s\n", "characters", "one fit ms");
    for (std::size_t length : {10u, 100u, 1000u, 10000u, 100000u}) {
        if (length > longest) break;
        std::vector<double> fits;
        for (int round = 0; round < rounds; ++round) {
            const std::string text = textOf(length, static_cast<char>('a' + round));
            const auto t0 = Clock::now();
            const std::string shown = ofxLabelFitText(text, 250.0f, ofxGuiGetTextWidth);
            fits.push_back(ms(Clock::now() - t0));
            if (shown.empty()) std::abort();
        }
        std::printf("%-12zu %18.4f\n", length, median(fits));
    }
    return 0;
}
