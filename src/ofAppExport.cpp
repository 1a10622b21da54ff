#include <iostream>
#include <string>

#include "CaptionAnimation.h"
#include "OutputNaming.h"
#include "RenderRecording.h"
#include "RenderState.h"
#include "ofApp.h"
#include "ofFileWrite.h"
#include "ofFolderOpener.h"

// PNG export and sequence rendering.

namespace {

// Names the file the caption layer goes to next, after the dialog result
// `chosen`, prints and logs it as a save does, and keeps the folder for the
// end of a render; the full path.
std::string announceSave(ofApp& app, const ofFileDialogResult& chosen) {
    const std::string chosenPath = chosen.getPath();
    const std::string chosenName = chosen.getName();
    const std::string directory = outputDirectory(chosenPath, chosenName);

    const NumberedOutputName name = numberedOutputName(chosenName, app.recordedFrameCount);
    if (!name.ownExtension.empty()) {
        std::cout << name.ownExtension << std::endl;
    }
    const std::string path = directory + name.fileName;
    std::cout << path << std::endl;
    app.messageLog.push_back("saving file: " + path);
    app.escapedSaveDirectory = Replace(directory, " ", "\\ ");
    return path;
}

// The image writer only logs its failures; without this line, and its
// reason, the operator would believe the file exists.
void reportUnwritten(ofApp& app, const std::string& path, const std::string& why) {
    const std::string failure = "could not write file: " + path + " (" + why + ")";
    app.messageLog.push_back(failure);
    std::cerr << failure << std::endl;
}

// Waits for the render's frames still on their way to disk, then gives the
// total of those that could not be written.
void reportUnwrittenFrames(ofApp& app) {
    app.frameExport.finish();
    if (app.renderState.failedFrames > 0) {
        const std::string failure = unwrittenFramesMessage(app.renderState.failedFrames);
        app.messageLog.push_back(failure);
        std::cerr << failure << std::endl;
        app.renderState.failedFrames = 0;
    }
}

// A render killed in the middle of writing a frame leaves that frame's
// temporary file in its folder; a render into the same place clears those
// of processes that are gone.
void removeRenderLeftovers(const ofFileDialogResult& chosen) {
    const std::string folder = outputDirectory(chosen.getPath(), chosen.getName());
    if (folder.empty()) return;
    const std::string chosenName = chosen.getName();
    ofRemoveLeftoverTemporaries(ofToDataPath(folder), [&](const std::string& name) {
        return isNumberedOutputName(name, chosenName, ofWriteTempNameKeep);
    });
}

}  // namespace

void reportFrameExport(ofApp& app, const FrameExportResult& result) {
    if (result.written) return;
    reportUnwritten(app, result.path, result.failure);
    app.renderState.frameFailed(result.tag);
}

// A single save stays on the main thread: the file is there when it returns.
// While no render runs it goes to the data folder, as with no dialog
// confirmed: the chosen place holds the last render's files, whose first
// one it would replace.
void ofApp::save() {
    ofPixels pixels;
    pixels.allocate(ofGetWidth(), ofGetHeight(), OF_IMAGE_COLOR_ALPHA);
    captionFbo.readToPixels(pixels, 0);
    const std::string path = announceSave(*this, isRecording ? saveDialogResult : ofFileDialogResult());
    std::string failure;
    if (!ofSaveImage(pixels, path, OF_IMAGE_QUALITY_BEST, failure)) reportUnwritten(*this, path, failure);
}

void ofApp::startRecording() {
    const ofFileDialogResult chosen = ofSystemSaveDialog("saved_image.png", "Select a saving directory");
    // Cancel leaves a running render in its own folder, where clearing the
    // choice would scatter the rest of it into the data folder.
    if (!chosen.bSuccess && !isRecording) saveDialogResult = chosen;
    if (chosen.bSuccess) {
        saveDialogResult = chosen;
        isRecording = true;
        recordedFrameCount = 0;
        recordFrameSlider = 0;
        animationPhase = CAPTION_PHASE_IN;
        renderState.start();
        removeRenderLeftovers(saveDialogResult);
        frameExport.prepare(captionFbo);
    }
}

void recordRenderFrame(ofApp& app) {
    // Frames finished since the last update are reported before this one is
    // named, so each failure line follows its own "saving file: " line.
    app.frameExport.collect();
    const std::string path = announceSave(app, app.saveDialogResult);
    app.frameExport.submit(app.captionFbo, path, app.renderState.generation);

    app.recordedFrameCount += 1;
    app.recordFrameSlider = nextRecordFrame(app.recordFrameSlider);
    if (!renderEnds(app.recordFrameSlider, app.inIntervalSlider, app.showIntervalSlider, app.outIntervalSlider)) {
        return;
    }

    app.isRecording = false;
    app.recordedFrameCount = 0;
    // The render is done only when its last file is on disk.
    reportUnwrittenFrames(app);
    app.messageLog.push_back("saving image: done");
    app.messageLog.push_back("opening saved folder..");
    std::cout << app.escapedSaveDirectory << std::endl;

    const std::string folder = outputDirectory(app.saveDialogResult.getPath(), app.saveDialogResult.getName());
    if (!folder.empty()) {
        ofOpenFolder(folder);
    }
}

void finishRenderOnExit(ofApp& app) {
    if (app.isRecording || !app.frameExport.idle()) reportUnwrittenFrames(app);
}

std::string Replace(std::string text, std::string searched, std::string replacement) {
    ofStringReplace(text, searched, replacement);
    return text;
}
