#pragma once

// The application started in a throw-away bundle and driven frame by frame in
// the real window, with the desktop dialogs and the folder opener replaced by
// scripted stand-ins that record their calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TempBundle.h"
#include "ofApp.h"
#include "ofAppTestDriver.h"
#include "ofFolderOpener.h"
#include "ofSystemUtils.h"

class AppFixture : public testing::Test {
protected:
    void SetUp() override {
        ofSetSaveDialogHook([this](const std::string& defaultName, const std::string& message) {
            saveDialogCalls.push_back({defaultName, message});
            return nextSaveResult;
        });
        ofSetTextBoxDialogHook([this](const std::string& question, const std::string& text, bool* confirmed) {
            textDialogCalls.push_back({question, text});
            if (confirmed) *confirmed = nextTextConfirmed;
            return nextTextConfirmed ? nextText : text;
        });
        ofSetOpenFolderHook([this](const std::string& folder) { openedFolders.push_back(folder); });
        if (startInSetUp) start();
    }

    void TearDown() override {
        driver.reset();
        app.reset();
        ofSetSaveDialogHook(nullptr);
        ofSetTextBoxDialogHook(nullptr);
        ofSetOpenFolderHook(nullptr);
    }

    // A settings file in the bundle's data folder, read by the next start.
    void writeSettings(const std::string& elements) {
        TempBundle::writeFile(bundle.dataFile("settings.xml"),
                              "<?xml version=\"1.0\"?>\n<group>\n" + elements + "</group>\n");
    }

    void start() {
        driver = std::make_unique<ofAppTestDriver>(app, ofAppTestDriver::Options::runningIn(bundle.binDir()));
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

    // What a confirmed save dialog gives for `name` in `folder`.
    static ofFileDialogResult chosen(const std::string& folder, const std::string& name) {
        ofFileDialogResult result;
        result.filePath = folder + "/" + name;
        result.fileName = name;
        result.bSuccess = true;
        return result;
    }
    static ofFileDialogResult cancelled() { return ofFileDialogResult(); }

    void setIntervals(int in, int show, int out) {
        app->inIntervalSlider = in;
        app->showIntervalSlider = show;
        app->outIntervalSlider = out;
    }

    // Frames until the render ends (at most `limit`); the number run.
    int renderToEnd(int limit = 2000) {
        int frames = 0;
        while (app->isRecording && frames < limit) {
            driver->frame(1);
            ++frames;
        }
        return frames;
    }

    ofPixels readLayer() const {
        ofPixels pixels;
        readLayer(pixels);
        return pixels;
    }
    // Into pixels of the layer's size, kept from frame to frame: a fresh
    // 8 MB buffer a frame costs more than drawing the frame.
    void readLayer(ofPixels& pixels) const { app->captionFbo.readToPixels(pixels, 0); }

    static std::vector<std::string> filesIn(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    struct DialogCall {
        std::string first;
        std::string second;
    };

    LogCapture log;
    TempBundle bundle;
    std::shared_ptr<ofApp> app = std::make_shared<ofApp>();
    std::unique_ptr<ofAppTestDriver> driver;
    // Off for tests that seed the bundle before they call start().
    bool startInSetUp = true;

    ofFileDialogResult nextSaveResult;
    bool nextTextConfirmed = true;
    std::string nextText;
    std::vector<DialogCall> saveDialogCalls;
    std::vector<DialogCall> textDialogCalls;
    std::vector<std::string> openedFolders;
};

// The application started by the test itself, after it has seeded the
// bundle (a settings file, usually).
class AppTest : public AppFixture {
protected:
    AppTest() { startInSetUp = false; }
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
