#include <climits>
#include <iostream>
#include <string>

#include "CaptionAnimation.h"
#include "OutputNaming.h"
#include "RenderRecording.h"
#include "ofApp.h"
#include "ofFolderOpener.h"

// PNG export and sequence rendering.

namespace {

// Frames of the running render whose file could not be written. A render
// keeps going past such frames, so the count is reported once at its end.
int failedRenderFrames = 0;

const int kTimelineUnitsPerFrame = 30;

// Writes the caption layer as the last update drew it; false when no file
// was written (a failure line has then been logged after "saving file: ").
bool writeCaptionLayer(ofApp& app) {
    ofPixels pixels;
    pixels.allocate(ofGetWidth(), ofGetHeight(), OF_IMAGE_COLOR_ALPHA);
    app.captionFbo.readToPixels(pixels, 0);

    const std::string chosenPath = app.saveDialogResult.getPath();
    const std::string chosenName = app.saveDialogResult.getName();
    const std::string directory = outputDirectory(chosenPath, chosenName);

    const NumberedOutputName name = numberedOutputName(chosenName, app.recordedFrameCount);
    if (!name.ownExtension.empty()) {
        std::cout << name.ownExtension << std::endl;
    }
    const std::string path = directory + name.fileName;
    std::cout << path << std::endl;
    app.messageLog.push_back("saving file: " + path);

    const bool written = ofSaveImage(pixels, path, OF_IMAGE_QUALITY_BEST);
    if (!written) {
        // The image writer stays silent when it finds no format for the name
        // or cannot write; without this line the operator would believe the
        // file exists.
        const std::string failure = "could not write file: " + path;
        app.messageLog.push_back(failure);
        std::cerr << failure << std::endl;
    }

    app.escapedSaveDirectory = Replace(directory, " ", "\\ ");
    return written;
}

}  // namespace

void ofApp::save() { writeCaptionLayer(*this); }

void ofApp::startRecording() {
    const ofFileDialogResult chosen = ofSystemSaveDialog("saved_image.png", "Select a saving directory");
    // Cancel changes nothing: a running render goes on into its own folder
    // and later single saves keep the last confirmed place, where clearing
    // the choice would scatter the rest of a render into the data folder.
    if (chosen.bSuccess) {
        saveDialogResult = chosen;
        isRecording = true;
        recordedFrameCount = 0;
        recordFrameSlider = 0;
        animationPhase = CAPTION_PHASE_IN;
        failedRenderFrames = 0;
    }
}

void recordRenderFrame(ofApp& app) {
    if (!writeCaptionLayer(app)) {
        ++failedRenderFrames;
    }
    app.recordedFrameCount += 1;
    // The count may have been loaded from an edited settings file mid-render;
    // at the top of the int range it stays there, which ends the render.
    const int counted = app.recordFrameSlider;
    app.recordFrameSlider = counted == INT_MAX ? counted : counted + 1;

    // Wide sums: values from an edited settings file may be anything.
    const long long renderLength = static_cast<long long>(int(app.inIntervalSlider)) +
                                   int(app.showIntervalSlider) + int(app.outIntervalSlider);
    if (static_cast<long long>(int(app.recordFrameSlider)) * kTimelineUnitsPerFrame <= renderLength) {
        return;
    }

    app.isRecording = false;
    app.recordedFrameCount = 0;
    if (failedRenderFrames > 0) {
        const std::string failure = "could not write " + std::to_string(failedRenderFrames) +
                                    (failedRenderFrames == 1 ? " frame" : " frames");
        app.messageLog.push_back(failure);
        std::cerr << failure << std::endl;
        failedRenderFrames = 0;
    }
    app.messageLog.push_back("saving image: done");
    app.messageLog.push_back("opening saved folder..");
    std::cout << app.escapedSaveDirectory << std::endl;

    const std::string folder = outputDirectory(app.saveDialogResult.getPath(), app.saveDialogResult.getName());
    if (!folder.empty()) {
        ofOpenFolder(folder);
    }
}

std::string Replace(std::string text, std::string searched, std::string replacement) {
    ofStringReplace(text, searched, replacement);
    return text;
}
