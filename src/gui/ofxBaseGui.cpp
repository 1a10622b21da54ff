/*
 * The base of every panel element: drawing under a saved style, the settings-file round trip
 * through the shared serializer, and the window mouse bindings. draw() stamps the frame number
 * that the mouse handlers check, so an element takes input only while it is being drawn.
 * saveToFile reloads the file before writing it, so the file's other entries survive. It collects
 * operator reports, which takeSettingsReports hands out and clears.
 */
#include "ofxBaseGui.h"

#include <algorithm>

#include "ofAppRunner.h"
#include "ofFileUtils.h"
#include "ofGraphics.h"
#include "ofLog.h"

ofxBaseGui::ofxBaseGui() = default;

ofxBaseGui::~ofxBaseGui() = default;

void ofxBaseGui::draw() {
    drawn_ = true;
    // This is read by wasDrawnRecently: an element drawn in frame N keeps taking mouse events
    // through frame N+1.
    lastDrawnFrame_ = ofGetFrameNum();
    ofPushStyle();
    // The application may leave an additive mode in force; the panel's
    // rows are meant to cover what lies beneath them.
    ofEnableBlendMode(OF_BLENDMODE_ALPHA);
    render();
    ofPopStyle();
}

std::string ofxBaseGui::getName() { return getParameter().getName(); }

void ofxBaseGui::setName(const std::string& name) { getParameter().setName(name); }

void ofxBaseGui::setPosition(float x, float y) {
    shape_.x = x;
    shape_.y = y;
}

void ofxBaseGui::fillShape(const ofColor& colour) {
    ofFill();
    ofSetColor(colour);
    ofDrawRectangle(shape_.x, shape_.y, shape_.width, shape_.height);
}

void ofxBaseGui::saveToFile(const std::string& filename) {
    if (!serializer) {
        ofLogError("ofxGui") << "element has no serializer to save to";
        return;
    }
    // The file is loaded first, so saveTo writes into a document that already holds the file's
    // other entries.
    serializer->load(filename);
    reportInterruptedSave(filename);
    // These are the lines already reported after the load; they are passed after the save so that
    // the second pass reports only lines the save added.
    const std::vector<std::string> told = serializer->interruptedSaveReports();
    // This is read before saving, because the message for a kept file names why the old file could
    // not be read.
    const std::string unreadable = serializer->loadProblem();
    saveTo(*serializer);
    const bool saved = serializer->save(filename);
    reportInterruptedSave(filename, told);
    const std::string shown = ofToDataPath(filename, true);
    const std::string kept = serializer->keptAs();
    if (!kept.empty()) {
        reportSettings("settings file " + shown + " could not be read (" + unreadable + "); kept it as " +
                       ofFilePath::getFileName(kept));
    }
    if (!saved) {
        reportSettings("could not save settings file " + shown + ": " + serializer->saveProblem());
    }
}

void ofxBaseGui::loadFromFile(const std::string& filename) {
    if (!serializer) {
        ofLogError("ofxGui") << "element has no serializer to load from";
        return;
    }
    serializer->load(filename);
    reportInterruptedSave(filename);
    const std::string unreadable = serializer->loadProblem();
    if (!unreadable.empty()) {
        reportSettings("settings file " + ofToDataPath(filename, true) + " could not be read (" + unreadable +
                       "); the panel keeps its values");
    }
    loadFrom(*serializer);
}

void ofxBaseGui::reportInterruptedSave(const std::string& filename, const std::vector<std::string>& told) {
    for (const std::string& line : serializer->interruptedSaveReports()) {
        // Lines in told have already been reported, so each line reaches the operator only once
        // per saveToFile.
        if (std::find(told.begin(), told.end(), line) != told.end()) continue;
        reportSettings("settings file " + ofToDataPath(filename, true) + ": " + line);
    }
}

void ofxBaseGui::reportSettings(const std::string& line) {
    ofLogError("ofxGui") << line;
    settingsReports_.push_back(line);
}

std::vector<std::string> ofxBaseGui::takeSettingsReports() {
    std::vector<std::string> lines;
    // Swapping hands out the lines and empties the store in one step, so the next call returns
    // only new reports.
    lines.swap(settingsReports_);
    return lines;
}

void ofxBaseGui::saveTo(ofBaseSerializer& s) { s.serialize(getParameter()); }

void ofxBaseGui::loadFrom(ofBaseSerializer& s) { s.deserialize(getParameter()); }

// By default a control takes no event, so the application still sees it.
bool ofxBaseGui::mousePressed(ofMouseEventArgs&) { return false; }
bool ofxBaseGui::mouseDragged(ofMouseEventArgs&) { return false; }
bool ofxBaseGui::mouseReleased(ofMouseEventArgs&) { return false; }
bool ofxBaseGui::mouseScrolled(ofMouseEventArgs&) { return false; }

void ofxBaseGui::registerMouseEvents() {
    // Binding a pair that is bound already replaces it, so this is safe to
    // repeat; each new handle takes over from the one it replaces.
    auto& e = ofEvents();
    const int order = OF_EVENT_ORDER_BEFORE_APP;
    mouseListeners_[0] = ofListen(e.mousePressed, this, &ofxBaseGui::onMousePressed, order);
    mouseListeners_[1] = ofListen(e.mouseDragged, this, &ofxBaseGui::onMouseDragged, order);
    mouseListeners_[2] = ofListen(e.mouseReleased, this, &ofxBaseGui::onMouseReleased, order);
    mouseListeners_[3] = ofListen(e.mouseScrolled, this, &ofxBaseGui::onMouseScrolled, order);
}

void ofxBaseGui::unregisterMouseEvents() {
    for (auto& listener : mouseListeners_) listener.unsubscribe();
}

bool ofxBaseGui::wasDrawnRecently() const {
    if (!drawn_) return false;
    std::uint64_t now = ofGetFrameNum();
    // An element drawn in frame 10 passes events in frames 10 and 11 but not in frame 12; one
    // never drawn passes none.
    return now == lastDrawnFrame_ || now == lastDrawnFrame_ + 1;
}

// Short-circuit: an element not drawn recently never runs its handler and answers false, which
// leaves the event to the application.
bool ofxBaseGui::onMousePressed(ofMouseEventArgs& args) { return wasDrawnRecently() && mousePressed(args); }
bool ofxBaseGui::onMouseDragged(ofMouseEventArgs& args) { return wasDrawnRecently() && mouseDragged(args); }
bool ofxBaseGui::onMouseReleased(ofMouseEventArgs& args) { return wasDrawnRecently() && mouseReleased(args); }
bool ofxBaseGui::onMouseScrolled(ofMouseEventArgs& args) { return wasDrawnRecently() && mouseScrolled(args); }
