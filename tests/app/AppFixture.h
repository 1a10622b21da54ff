#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TempBundle.h"
#include "ofApp.h"
#include "ofAppTestDriver.h"

// The application started in a throw-away bundle, driven frame by frame in
// the real window.
class AppTest : public ::testing::Test {
protected:
    TempBundle bundle;
    std::shared_ptr<ofApp> app = std::make_shared<ofApp>();
    std::unique_ptr<ofAppTestDriver> driver;

    // A settings file in the bundle's data folder, read by the next start.
    void writeSettings(const std::string& elements) {
        TempBundle::writeFile(bundle.dataFile("settings.xml"),
                              "<?xml version=\"1.0\"?>\n<group>\n" + elements + "</group>\n");
    }

    void start() {
        ofAppTestDriver::Options options;
        options.width = 1920;
        options.height = 1080;
        options.workingDirectory = bundle.binDir();
        driver = std::make_unique<ofAppTestDriver>(app, options);
        driver->setup();
    }

    // Runs frames until the phase is `phase` (at most `limit` frames).
    bool runUntilPhase(int phase, int limit = 1000) {
        for (int i = 0; i < limit; ++i) {
            if (app->animationPhase == phase) return true;
            driver->frame(1);
        }
        return app->animationPhase == phase;
    }

    ofPixels captionLayer() {
        ofPixels pixels;
        app->captionFbo.readToPixels(pixels);
        return pixels;
    }
};

struct Rgba {
    int r, g, b, a;
};

inline Rgba pixelAt(const ofPixels& px, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * px.getWidth() + x) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

// Pixels of the layer within [x0, x1) x [y0, y1) with any alpha.
inline int countVisible(const ofPixels& px, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pixelAt(px, x, y).a > 0) ++n;
    return n;
}
