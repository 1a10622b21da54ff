#pragma once

#include <string>
#include <vector>

#include "CaptionTextBound.h"
#include "FrameExport.h"
#include "RenderState.h"
#include "ofMain.h"
#include "ofxGui.h"

// The caption application. Members are declared in the order they are built
// (and released in reverse); plain members are zero until setup runs.
class ofApp;
// Reports a render frame's file that could not be written, on the main thread.
void reportFrameExport(ofApp& app, const FrameExportResult& result);

class ofApp : public ofBaseApp {
public:
    void setup() override;
    void update() override;
    void draw() override;
    void exit() override;

    void windowResized(int w, int h) override;
    void keyPressed(int key) override;
    void keyReleased(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;
    void mouseEntered(int x, int y) override;
    void mouseExited(int x, int y) override;
    void dragEvent(ofDragInfo dragInfo) override;
    void gotMessage(ofMessage msg) override;

    void changeNameString();
    void changeAffiliationString();
    void deleteBackground();
    void save();
    void startRecording();
    void setName(std::string name);
    void setAffiliation(std::string affiliation);
    // Cuts the affiliation to what its font can show in the window.
    void boundAffiliation();
    // Works the shown parts of the texts out again once the caption has
    // moved, and the name's outlines with them.
    void followCaptionPosition();
    // The affiliation as the window shows it with the caption at its top
    // left corner: the text itself unless it is too long.
    std::string affiliationAtCorner();
    // Moves the panel's lines about the settings file into the message log.
    void takeSettingsReports();

    ofxPanel gui;
    ofxSlider<int> fpsSlider;
    ofxToggle loopToggle;
    ofxButton savePngButton;
    ofxButton renderButton;
    ofxButton changeNameButton;
    ofxLabel nameLabel;
    ofxButton changeAffiliationButton;
    ofxLabel affiliationLabel;
    ofxButton deleteBackgroundButton;
    ofxSlider<int> inIntervalSlider;
    ofxSlider<int> showIntervalSlider;
    ofxSlider<int> outIntervalSlider;
    ofxSlider<int> recordFrameSlider;
    ofxSlider<int> timelineSlider;
    ofxColorSlider_<unsigned char> mainColorSlider;
    ofxColorSlider_<unsigned char> logoColor1Slider;
    ofxColorSlider_<unsigned char> logoColor2Slider;
    ofxColorSlider_<unsigned char> backgroundColorSlider;
    ofxVecSlider_<ofVec2f> positionSlider;

    ofTrueTypeFont nameFont;
    ofTrueTypeFont affiliationFont;
    ofTrueTypeFont logFont;

    std::string nameString;
    std::string affiliationString;
    // The parts of the two texts that can appear in the window with the
    // caption where it stands: what is drawn and traced (the texts
    // themselves unless they are too long or reach far out of the window),
    // and what is known of the texts' layout to find them.
    CaptionTextIndex nameIndex;
    CaptionTextIndex affiliationIndex;
    CaptionTextBound nameShown;
    CaptionTextBound affiliationShown;
    ofRectangle captionRect;
    ofFbo captionFbo;
    std::vector<ofPath> namePaths;
    int revealedPoints = 0;
    float noiseSeeds[100] = {};
    int animationPhase = 0;
    bool isRecording = false;
    int recordedFrameCount = 0;
    int totalOutlinePoints = 0;
    int resampleCount = 0;

    // A dropped picture is decoded on a thread of its own; draw() brings it
    // in once it is ready.
    ofImage backgroundImage;
    ofVideoPlayer backgroundVideo;
    // A dropped video opens on the player's thread; until its first picture
    // the frames listen for the reason it may be refused.
    bool backgroundVideoOpening = false;
    ofFileDialogResult saveDialogResult;
    std::string escapedSaveDirectory;
    std::vector<std::string> messageLog;
    bool showGui = false;

    // The part of captionFbo the last update drew into (window pixels).
    ofRectangle captionLayerRegion;

    // The running render's bookkeeping and the frames on their way to disk.
    // Declared last, so pending files are written before anything above is
    // released.
    RenderState renderState;
    FrameExport frameExport{[this](const FrameExportResult& r) { reportFrameExport(*this, r); }};
};

// Text with every occurrence of `searched` replaced; the search resumes after
// each inserted replacement, so a replacement is never matched again.
std::string Replace(std::string text, std::string searched, std::string replacement);

// Adds to `log` the messages `refusals` kept: the loaders give their reasons
// for refusing a file only in the log, which the operator does not see.
void logRefusals(std::vector<std::string>& log, const ofLogCollector& refusals);

// Adds to `log` one line naming the characters of `text` that `font` cannot
// draw, when there are any.
void logMissingGlyphs(std::vector<std::string>& log, const ofTrueTypeFont& font, const std::string& text);

// True when the path's last "." starts an extension equal (case included) to
// one of the entries.
bool doesIncludeExtensions(std::string path, std::vector<std::string> extensions);
