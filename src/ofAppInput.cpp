#include <algorithm>
#include <string>

#include "CaptionAnimation.h"
#include "CaptionFonts.h"
#include "DropTypes.h"
#include "ofApp.h"

// Keyboard, mouse, text dialogs and dropped files.

void ofApp::windowResized(int, int) {}

void ofApp::keyPressed(int key) {
    switch (key) {
        case ' ':
            stepPhaseBySpaceKey(animationPhase, revealedPoints, totalOutlinePoints);
            break;
        case 'C':
            changeAffiliationString();
            break;
        case 'c':
            changeNameString();
            break;
        case 'd':
            deleteBackground();
            break;
        case 'g':
            showGui = !showGui;
            break;
        case 'l':
            loopToggle = !bool(loopToggle);
            break;
        case 'r':
            startRecording();
            break;
        case 's':
            save();
            break;
        case OF_KEY_BACKSPACE:
            messageLog.push_back("delete image / video");
            deleteBackground();
            break;
        default:
            break;
    }
}

void ofApp::keyReleased(int) {}
void ofApp::mouseMoved(int, int) {}

void ofApp::mouseDragged(int x, int y, int) {
    const ofVec2f position = positionSlider;
    if (!captionRect.inside(float(x), float(y))) {
        return;
    }
    // The hit area moves with the caption, so the pointer keeps its place
    // inside it from one drag event to the next.
    const int dx = ofGetMouseX() - ofGetPreviousMouseX();
    const int dy = ofGetMouseY() - ofGetPreviousMouseY();
    const ofVec2f moved(position.x + float(dx), position.y + float(dy));
    positionSlider = moved;
    captionRect.setX(moved.x);
    captionRect.setY(moved.y);
}

void ofApp::mousePressed(int, int, int) {}
void ofApp::mouseReleased(int, int, int) {}
void ofApp::mouseEntered(int, int) {}
void ofApp::mouseExited(int, int) {}

void ofApp::dragEvent(ofDragInfo dragInfo) {
    if (dragInfo.files.empty()) {
        return;
    }
    const std::string path = dragInfo.files.front();

    deleteBackground();
    messageLog.push_back("Drag Info: " + path);

    if (doesIncludeExtensions(path, backgroundImageExtensions())) {
        // A camera picture takes seconds to decode: that happens on a thread
        // of its own while the window goes on, and draw() shows it, or says
        // why not, once it is ready.
        backgroundImage.loadInBackground(path);
    } else if (doesIncludeExtensions(path, backgroundVideoExtensions())) {
        ofLogCollector refusals;
        backgroundVideo.load(path);
        backgroundVideo.setLoopType(OF_LOOP_NORMAL);
        backgroundVideo.play();
        logRefusals(messageLog, refusals);
        backgroundVideoOpening = backgroundVideo.isLoaded();
    } else if (doesIncludeExtensions(path, captionFontExtensions())) {
        {
            ofLogCollector refusals;
            loadCaptionFonts(nameFont, affiliationFont, path);
            logRefusals(messageLog, refusals);
        }
        // The label may hold a name loaded from the settings since the last
        // setName, and that is the text the new outlines are built from.
        const std::string labelText = nameLabel;
        setName(labelText);
        // How much of the affiliation fits depends on the font too, and it
        // is drawn with the new font from the next frame on.
        boundAffiliation();
        logMissingGlyphs(messageLog, affiliationFont, captionTextShown(affiliationShown));
    } else {
        messageLog.push_back("filetype is not supported");
    }
}

void ofApp::gotMessage(ofMessage) {}

void ofApp::changeNameString() {
    bool confirmed = false;
    const std::string answer = ofSystemTextBoxDialog("Set name", "", &confirmed);
    // Cancel keeps the caption: emptying it would also lose it for good at
    // the exit save.
    if (!confirmed) {
        return;
    }
    nameString = answer;
    setName(nameString);
}

void ofApp::changeAffiliationString() {
    bool confirmed = false;
    // The dialog shows the present text as the window would with the caption
    // at its corner: a megabyte of it would keep the dialog laying out its
    // message for minutes.
    const std::string answer = ofSystemTextBoxDialog("Set Affiliation\n" + affiliationAtCorner(), "", &confirmed);
    if (!confirmed) {
        return;
    }
    affiliationString = answer;
    setAffiliation(affiliationString);
}

void ofApp::deleteBackground() {
    // A picture still on its way is removed too: it would show later.
    if (backgroundImage.getPixels().isAllocated() || backgroundImage.isLoading()) {
        backgroundImage.clear();
    }
    if (backgroundVideo.isLoaded()) {
        backgroundVideo.closeMovie();
    }
}

bool doesIncludeExtensions(std::string path, std::vector<std::string> extensions) {
    // The search runs over the whole path: a file name without "." may take
    // its "extension" from a folder name, which then holds a "/" and matches
    // nothing.
    const std::size_t lastDot = path.rfind('.');
    if (lastDot == std::string::npos || lastDot == 0) {
        return false;
    }
    const std::string extension = path.substr(lastDot);
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}
