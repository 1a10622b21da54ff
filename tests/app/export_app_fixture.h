/*
 * Provides AppFixture, which gives each test a set-up ofApp running with a temporary bundle's bin
 * folder as its working directory, and decodePng, a PNG reader built on libpng. SetUp installs the
 * save-dialog, text-box and folder-opener hooks before the app exists, so every call is recorded
 * and answered from nextSaveResult, nextTextConfirmed and nextText. TearDown destroys the driver
 * and app before removing the hooks and the bundle. Other helpers build dialog results, set the
 * interval sliders, run frames until recording stops, read back the caption layer and list a
 * folder.
 */
#pragma once

// A started application in a throw-away bundle, with the desktop dialogs and
// the folder opener replaced by scripted stand-ins that record their calls.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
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
    // The bundle comes first because the driver options need its bin folder. The hooks come before
    // setup so that dialogs opened during setup are recorded too.
    void SetUp() override {
        bundle = std::make_unique<TempBundle>();
        ofSetSaveDialogHook([this](const std::string& defaultName, const std::string& message) {
            saveDialogCalls.push_back({defaultName, message});
            return nextSaveResult;
        });
        // On cancel, this hook returns the default text unchanged; it reports the choice through
        // `confirmed` only when the pointer is non-null.
        ofSetTextBoxDialogHook([this](const std::string& question, const std::string& text, bool* confirmed) {
            textDialogCalls.push_back({question, text});
            if (confirmed) *confirmed = nextTextConfirmed;
            return nextTextConfirmed ? nextText : text;
        });
        ofSetOpenFolderHook([this](const std::string& folder) { openedFolders.push_back(folder); });

        app = std::make_shared<ofApp>();
        ofAppTestDriver::Options options;
        options.workingDirectory = bundle->binDir();
        driver = std::make_unique<ofAppTestDriver>(app, options);
        driver->setup();
    }

    // Resetting the driver first runs the app's exit while the hooks and the bundle folder still
    // exist.
    void TearDown() override {
        driver.reset();
        app.reset();
        ofSetSaveDialogHook(nullptr);
        ofSetTextBoxDialogHook(nullptr);
        ofSetOpenFolderHook(nullptr);
        bundle.reset();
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

    // Writes the sliders directly, without going through the panel.
    void setIntervals(int in, int show, int out) {
        app->inIntervalSlider = in;
        app->showIntervalSlider = show;
        app->outIntervalSlider = out;
    }

    // Frames until the render ends (at most `limit`); the number run.
    int renderToEnd(int limit = 2000) {
        int frames = 0;
        // The limit stops a render that never ends; if the result equals the limit, the render may
        // still be recording.
        while (app->isRecording && frames < limit) {
            driver->frame(1);
            ++frames;
        }
        return frames;
    }

    // Reads attachment 0 of captionFbo into a 1920x1080 RGBA buffer.
    ofPixels readLayer() const {
        ofPixels pixels;
        pixels.allocate(1920, 1080, OF_IMAGE_COLOR_ALPHA);
        app->captionFbo.readToPixels(pixels, 0);
        return pixels;
    }

    // The error_code overload turns a missing folder into an empty list instead of an exception.
    // The names are sorted so comparisons do not depend on directory order.
    static std::vector<std::string> filesIn(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Splits on newlines; a trailing newline does not add an empty last entry.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    // For save calls this holds the default name and message; for text calls it holds the question
    // and the default text.
    struct DialogCall {
        std::string first;
        std::string second;
    };

    LogCapture log;
    std::unique_ptr<TempBundle> bundle;
    std::shared_ptr<ofApp> app;
    std::unique_ptr<ofAppTestDriver> driver;

    // Returned by the next save dialog; default-constructed until a test sets it.
    ofFileDialogResult nextSaveResult;
    // Decides whether the text hook returns nextText or hands back the dialog's default text.
    bool nextTextConfirmed = true;
    std::string nextText;
    std::vector<DialogCall> saveDialogCalls;
    std::vector<DialogCall> textDialogCalls;
    std::vector<std::string> openedFolders;
};

// An 8-bit RGBA decode of a PNG file by libpng, independent of the
// program's own writer.
struct DecodedPng {
    bool ok = false;
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgba;
};

inline DecodedPng decodePng(const std::string& path) {
    DecodedPng out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    // Only a file that is RGBA 8-bit itself counts: a converted decode
    // would hide a wrong format.
    if (image.format != PNG_FORMAT_RGBA) {
        png_image_free(&image);
        return out;
    }
    // PNG_IMAGE_SIZE gives the buffer size for the RGBA format: 4 bytes per pixel, packed.
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for packed rows. On failure `ok` stays false and width and height
    // stay 0.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return out;
    out.width = image.width;
    out.height = image.height;
    out.ok = true;
    return out;
}
