#include "ofApp.h"

#include <algorithm>
#include <iostream>

#include "CaptionAnimation.h"
#include "CaptionFonts.h"
#include "CaptionOutline.h"
#include "CaptionRegion.h"
#include "CaptionTextBound.h"
#include "LogoBlob.h"
#include "MissingGlyphs.h"
#include "RenderRecording.h"

// Start-up, the per-frame caption animation and the screen composition.

namespace {

const char* const kFontFile = "DIN Alternate Bold.ttf";
const char* const kSettingsFile = "settings.xml";
const char* const kDefaultAffiliation =
    "Pellimar Studio\nDepartment of Vostrel\nGraduate School of Quennard\nTarvesh Univeristy";
const std::size_t kLogLines = 20;
const int kLogFontSize = 12;
// The affiliation's baseline below the caption origin.
const float kAffiliationOffsetY = 50.0f;
const float kCaptionRegionMargin = 4.0f;
// The panel's distance from the window's top and right edges.
const int kPanelMargin = 10;
// The range of the "In Interval", "Show Interval" and "Out Interval" sliders.
const int kIntervalMin = 1;
const int kIntervalMax = 10000;

// Every glyph contour of the name resampled to `count` points, in text
// order. Both the point count of setName and each trace frame go through
// here, so they always agree.
std::vector<ofPolyline> resampledContours(const std::vector<ofPath>& paths, int count) {
    std::vector<ofPolyline> contours;
    for (const ofPath& path : paths) {
        for (const ofPolyline& line : path.getOutline()) {
            contours.push_back(line.getResampledByCount(count));
        }
    }
    return contours;
}

// The number of points one trace frame visits.
int outlinePointCount(const std::vector<ofPath>& paths, int count) {
    int total = 0;
    for (const ofPolyline& contour : resampledContours(paths, count)) total += static_cast<int>(contour.size());
    return total;
}

CaptionTextAdvance penAdvance(const ofTrueTypeFont& font) {
    return [&font](std::uint32_t previous, std::uint32_t code) { return font.getPenAdvance(previous, code); };
}

// The window as a caption text sees it, drawn `offsetY` below the caption
// origin `origin`.
CaptionTextView captionTextView(ofVec2f origin, float offsetY, bool linesUpToo) {
    CaptionTextView view;
    view.left = -origin.x;
    view.top = -origin.y - offsetY;
    view.width = static_cast<float>(ofGetWidth());
    view.height = static_cast<float>(ofGetHeight());
    view.linesUpToo = linesUpToo;
    return view;
}

// The part of a caption text its font can show in `view`, and, when `log`
// is given, one line there (and on the console) when that is not all of it.
CaptionTextBound shownPart(const std::string& text, CaptionTextIndex& index, const ofTrueTypeFont& font,
                           const CaptionTextView& view, const char* what, std::vector<std::string>* log) {
    CaptionTextBound bound = boundCaptionText(text, index, view, font.getLineHeight(), penAdvance(font));
    if (bound.cut && log) {
        const std::string line = std::string(what) + " is longer than the window shows: " +
                                 std::to_string(bound.length) + " of its " + std::to_string(captionTextLength(text)) +
                                 " characters are drawn";
        ofLogNotice("ofApp") << line;
        log->push_back(line);
    }
    return bound;
}

// Where a shown line's baseline lies, lines going down from `y`.
float shownLineY(const ofTrueTypeFont& font, const CaptionTextLine& line, float y) {
    return y + static_cast<float>(line.line) * font.getLineHeight();
}

void drawShown(const ofTrueTypeFont& font, const CaptionTextBound& shown, float y) {
    for (const CaptionTextLine& line : shown.lines) font.drawString(line.text, line.x, shownLineY(font, line, y));
}

void includeShown(CaptionRegion& region, const ofTrueTypeFont& font, const CaptionTextBound& shown, float y) {
    for (const CaptionTextLine& line : shown.lines)
        region.include(font.getStringBoundingBox(line.text, line.x, shownLineY(font, line, y)));
}

// The box the shown lines are drawn in with the first baseline at (x, y);
// empty at (x, y) when nothing is shown.
ofRectangle shownBox(const ofTrueTypeFont& font, const CaptionTextBound& shown, float x, float y) {
    CaptionRegion region;
    for (const CaptionTextLine& line : shown.lines)
        region.include(font.getStringBoundingBox(line.text, x + line.x, shownLineY(font, line, y)));
    if (region.empty) return ofRectangle(x, y, 0, 0);
    return ofRectangle(region.left, region.top, region.right - region.left, region.bottom - region.top);
}

// The glyph paths of the shown part of the name, in text order; unlike
// drawn lines, the outlines' lines stack up.
std::vector<ofPath> shownOutlines(const ofTrueTypeFont& font, const CaptionTextBound& shown) {
    std::vector<ofPath> paths;
    for (const CaptionTextLine& line : shown.lines) {
        const ofPoint shift(line.x, -static_cast<float>(line.line) * font.getLineHeight());
        for (ofPath& path : font.getStringAsPoints(line.text, true, true)) {
            if (shift != ofPoint()) path.translate(shift);
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

void drawLogoBlob(const std::array<ofVec2f, 4>& p, const ofColor& colour) {
    ofSetColor(colour);
    ofBeginShape();
    ofCurveVertex(p[0].x, p[0].y);
    ofCurveVertex(p[1].x, p[1].y);
    ofCurveVertex(p[2].x, p[2].y);
    ofCurveVertex(p[3].x, p[3].y);
    ofCurveVertex(p[0].x, p[0].y);
    ofCurveVertex(p[0].x, p[0].y);
    ofEndShape(true);
}

}  // namespace

void logRefusals(std::vector<std::string>& log, const ofLogCollector& refusals) {
    for (const std::string& reason : refusals.messages()) log.push_back(reason);
}

void logMissingGlyphs(std::vector<std::string>& log, const ofTrueTypeFont& font, const std::string& text) {
    // An unloaded font has reported itself already.
    if (!font.isLoaded()) return;
    const std::string line = missingGlyphsLine(text, [&](std::uint32_t cp) { return font.hasGlyph(cp); });
    if (!line.empty()) log.push_back(line);
}

void ofApp::setup() {
    ofSetDataPathRoot("../Resources/data/");
    ofSetVerticalSync(false);
    ofSetFrameRate(30);
    ofEnableSmoothing();
    ofEnableAntiAliasing();
    ofEnableAlphaBlending();
    animationPhase = CAPTION_PHASE_IN;

    // Bound before the buttons are set up; setting up keeps the bindings.
    changeNameButton.addListener(this, &ofApp::changeNameString);
    changeAffiliationButton.addListener(this, &ofApp::changeAffiliationString);
    savePngButton.addListener(this, &ofApp::save);
    renderButton.addListener(this, &ofApp::startRecording);
    deleteBackgroundButton.addListener(this, &ofApp::deleteBackground);

    const int W = ofGetWidth();
    const int H = ofGetHeight();
    const int controlWidth = W / 5;
    const int controlHeight = 24;
    ofxGuiSetFont(ofToDataPath(kFontFile), 13, true, false, 0);
    ofxGuiSetDefaultWidth(controlWidth);
    ofxGuiSetDefaultHeight(controlHeight);
    ofxGuiSetTextPadding(20);

    const float w = controlWidth;
    const float h = controlHeight;
    const ofColor opaqueBlack(0, 0, 0, 255);
    const ofColor white(255, 255, 255, 255);
    gui.setup("", kSettingsFile, kPanelMargin, kPanelMargin);
    gui.add(fpsSlider.setup("FPS", 60, 0, 200, w, h));
    gui.add(positionSlider.setup("Position", ofVec2f(0, 0), ofVec2f(0, 0), ofVec2f(W, H), w, h));
    gui.add(inIntervalSlider.setup("In Interval", 1000, kIntervalMin, kIntervalMax, w, h));
    gui.add(showIntervalSlider.setup("Show Interval", 5000, kIntervalMin, kIntervalMax, w, h));
    gui.add(outIntervalSlider.setup("Out Interval", 1000, kIntervalMin, kIntervalMax, w, h));
    gui.add(loopToggle.setup("Loop", true, w, h));
    gui.add(savePngButton.setup("Save PNG", w, h));
    gui.add(renderButton.setup("Render", w, h));
    gui.add(changeNameButton.setup("Change name", w, h));
    gui.add(nameLabel.setup("Name", "Orvek Manstrel", w, h));
    gui.add(changeAffiliationButton.setup("Change Affiliation", w, h));
    gui.add(affiliationLabel.setup("Affiliation", kDefaultAffiliation, w, h));
    gui.add(deleteBackgroundButton.setup("Delete Background", w, h));
    gui.add(recordFrameSlider.setup("Record Frame", 0, 1, 600, w, h));
    gui.add(timelineSlider.setup("timeline", 0, 0, 30000, w, h));
    gui.add(mainColorSlider.setup("Main Color", white, opaqueBlack, white, w, h));
    gui.add(logoColor1Slider.setup("logo Color 1", white, opaqueBlack, white, w, h));
    gui.add(logoColor2Slider.setup("logo Color 2", white, opaqueBlack, white, w, h));
    gui.add(backgroundColorSlider.setup("Background Color", ofColor(55, 55, 55, 255), opaqueBlack, white, w, h));
    gui.setPosition(W - gui.getWidth() - kPanelMargin, kPanelMargin);

    loadCaptionFonts(nameFont, affiliationFont, ofToDataPath(kFontFile));
    logFont.load(ofToDataPath(kFontFile), kLogFontSize, true, true, false, kCaptionContourSimplification, 0);

    captionFbo.allocate(ofGetWidth(), ofGetHeight(), GL_RGBA, 0);
    resampleCount = 100;
    revealedPoints = 0;
    for (float& seed : noiseSeeds) seed = ofRandom(0, 5);
    isRecording = false;

    gui.loadFromFile(ofToDataPath(kSettingsFile));
    takeSettingsReports();
    setName(nameLabel);
    setAffiliation(affiliationLabel);
    showGui = true;

    // The area a mouse drag moves the caption in; reaches from the caption
    // origin down and right, and only a drag moves it from here on.
    const ofVec2f p = positionSlider;
    const ofRectangle nameBox = shownBox(nameFont, nameShown, p.x, p.y);
    const ofRectangle affiliationBox = shownBox(affiliationFont, affiliationShown, p.x, p.y);
    // A name whose start lies a window or more out of sight reaches from the
    // origin, as all of it would.
    const bool startLeftOut = !nameShown.lines.empty() && nameShown.lines.front().x > 0.0f;
    const float nameWidth = startLeftOut ? nameBox.getRight() - p.x : nameBox.width;
    captionRect = ofRectangle(p.x, p.y, nameWidth, nameBox.height + affiliationBox.height);
}

void ofApp::setName(std::string name) {
    nameString = name;
    nameLabel = name;
    nameIndex = indexCaptionText(name);
    nameShown = shownPart(name, nameIndex, nameFont, captionTextView(positionSlider, 0.0f, true), "the name",
                          &messageLog);
    namePaths = shownOutlines(nameFont, nameShown);
    totalOutlinePoints = outlinePointCount(namePaths, resampleCount);
    logMissingGlyphs(messageLog, nameFont, captionTextShown(nameShown));
}

void ofApp::setAffiliation(std::string affiliation) {
    affiliationString = affiliation;
    affiliationLabel = affiliation;
    boundAffiliation();
    logMissingGlyphs(messageLog, affiliationFont, captionTextShown(affiliationShown));
}

void ofApp::boundAffiliation() {
    affiliationIndex = indexCaptionText(affiliationString);
    affiliationShown =
        shownPart(affiliationString, affiliationIndex, affiliationFont,
                  captionTextView(positionSlider, kAffiliationOffsetY, false), "the affiliation", &messageLog);
}

void ofApp::followCaptionPosition() {
    const ofVec2f origin = positionSlider;
    const CaptionTextView nameView = captionTextView(origin, 0.0f, true);
    if (nameView != nameShown.view) {
        CaptionTextBound shown = shownPart(nameString, nameIndex, nameFont, nameView, "the name", nullptr);
        const bool sameLines = shown.lines == nameShown.lines;
        nameShown = std::move(shown);
        if (!sameLines) {
            namePaths = shownOutlines(nameFont, nameShown);
            totalOutlinePoints = outlinePointCount(namePaths, resampleCount);
        }
    }
    const CaptionTextView affiliationView = captionTextView(origin, kAffiliationOffsetY, false);
    if (affiliationView != affiliationShown.view) {
        affiliationShown = shownPart(affiliationString, affiliationIndex, affiliationFont, affiliationView,
                                     "the affiliation", nullptr);
    }
}

std::string ofApp::affiliationAtCorner() {
    const CaptionTextBound atCorner =
        shownPart(affiliationString, affiliationIndex, affiliationFont,
                  captionTextView(ofVec2f(0, 0), kAffiliationOffsetY, false), "the affiliation", nullptr);
    // Line feeds start lines rather than being kept in them.
    const std::size_t lineFeeds =
        static_cast<std::size_t>(std::count(affiliationString.begin(), affiliationString.end(), '\n'));
    const bool whole = atCorner.length + lineFeeds >= captionTextLength(affiliationString);
    return whole ? affiliationString : captionTextShown(atCorner);
}


void ofApp::update() {
    // The panel's load and save icons may have something to say.
    takeSettingsReports();
    fpsSlider = truncToInt(ofGetFrameRate());

    // Dragged, set on the panel or loaded: the caption may show other parts
    // of its texts than where they were last worked out.
    followCaptionPosition();

    captionFbo.begin();
    ofClear(0, 0, 0, 0);
    ofPushMatrix();
    const ofVec2f origin = positionSlider;
    ofTranslate(origin.x, origin.y, 0);
    ofFill();

    // Where this frame draws, for the screen to lay only that part of the
    // layer over the window.
    CaptionRegion drawn;

    // Blob 1 reads its seeds before the first advance, blob 2 between the
    // two; both fade by the timeline the previous frame left.
    {
        const int t = timelineSlider;
        const int in = inIntervalSlider;
        const int out = outIntervalSlider;
        const std::array<ofVec2f, 4> blob1 = logoBlobCorners(noiseSeeds);
        advanceNoiseSeeds(noiseSeeds);
        drawLogoBlob(blob1, logoBlobColor(animationPhase, logoColor1Slider, t, in, out));
        ofFill();
        const std::array<ofVec2f, 4> blob2 = logoBlobCorners(noiseSeeds + kLogoBlobSeedCount);
        advanceNoiseSeeds(noiseSeeds);
        drawLogoBlob(blob2, logoBlobColor(animationPhase, logoColor2Slider, t, in, out));
        const CaptionRegion reach1 = logoBlobReach(blob1), reach2 = logoBlobReach(blob2);
        drawn.include(reach1.left, reach1.top, reach1.right, reach1.bottom);
        drawn.include(reach2.left, reach2.top, reach2.right, reach2.bottom);
    }

    ofNoFill();
    ofSetLineWidth(3);
    const ofColor mainColor = mainColorSlider;
    ofSetColor(mainColor);
    ofSetPolyMode(OF_POLY_WINDING_ODD);

    const bool tracing = animationPhase == CAPTION_PHASE_IN || animationPhase == CAPTION_PHASE_OUT;
    std::vector<ofPolyline> contours;
    std::vector<int> contourSizes;
    int visitedPoints = 0;
    if (tracing) {
        contours = resampledContours(namePaths, resampleCount);
        for (const ofPolyline& q : contours) {
            contourSizes.push_back(static_cast<int>(q.size()));
            visitedPoints += static_cast<int>(q.size());
        }
    }

    CaptionState state;
    state.phase = animationPhase;
    state.revealed = revealedPoints;
    state.timeline = timelineSlider;
    CaptionTimings timings;
    timings.totalPoints = totalOutlinePoints;
    timings.in = inIntervalSlider;
    timings.show = showIntervalSlider;
    timings.out = outIntervalSlider;
    timings.loop = loopToggle;
    const CaptionFrame frame = stepCaption(state, timings, visitedPoints);

    if (frame.content == CaptionFrame::Outlines) {
        ofSetColor(mainColor.r, mainColor.g, mainColor.b, clampAlpha(frame.textAlpha));
        drawShown(affiliationFont, affiliationShown, kAffiliationOffsetY);
        ofSetColor(mainColor.r, mainColor.g, mainColor.b, 255);
        // Each contour's revealed points as an open strip; all of them go
        // to the renderer as one stroked mesh, which draws exactly what one
        // strip per contour would, in one draw call instead of one each.
        const std::vector<int> lengths = revealedStripLengths(contourSizes, frame.revealedIndex);
        std::vector<ofPolyline> strips(contours.size());
        for (std::size_t i = 0; i < contours.size(); ++i) {
            const auto& points = contours[i].getVertices();
            strips[i].addVertices({points.begin(), points.begin() + lengths[i]});
            for (int k = 0; k < lengths[i]; ++k) drawn.include(points[k].x, points[k].y, points[k].x, points[k].y);
        }
        ofDrawContours(strips, OF_POLY_WINDING_ODD, false);
        includeShown(drawn, affiliationFont, affiliationShown, kAffiliationOffsetY);
    } else if (frame.content == CaptionFrame::FilledText) {
        ofSetColor(mainColor.r, mainColor.g, mainColor.b, 255);
        drawShown(nameFont, nameShown, 0);
        drawShown(affiliationFont, affiliationShown, kAffiliationOffsetY);
        includeShown(drawn, nameFont, nameShown, 0);
        includeShown(drawn, affiliationFont, affiliationShown, kAffiliationOffsetY);
    }

    animationPhase = state.phase;
    revealedPoints = state.revealed;
    // Hidden writes nothing: "timeline" keeps the last value Out left.
    if (frame.content != CaptionFrame::Nothing) timelineSlider = state.timeline;

    ofPopMatrix();
    captionFbo.end();
    // Lines are 3 px wide and smoothed, glyph quads carry a pixel of
    // padding: a few pixels of margin cover them.
    captionLayerRegion = captionLayerPixels(drawn, origin, kCaptionRegionMargin, static_cast<int>(captionFbo.getWidth()),
                                            static_cast<int>(captionFbo.getHeight()));

    // While a render runs, the frame just drawn becomes its next file.
    if (isRecording) recordRenderFrame(*this);
}

void ofApp::draw() {
    const int W = ofGetWidth();
    const int H = ofGetHeight();

    ofNoFill();
    ofBackground(static_cast<ofColor>(backgroundColorSlider));
    ofEnableBlendMode(OF_BLENDMODE_ADD);

    if (backgroundImage.isLoading()) {
        // A dropped picture arrives here, a band a frame; a refusal, and the
        // notice that it was scaled down, are for the operator too.
        ofLogCollector reports(OF_LOG_NOTICE);
        backgroundImage.update();
        logRefusals(messageLog, reports);
    }
    if (backgroundImage.getPixels().isAllocated()) {
        backgroundImage.draw(0, 0, static_cast<float>(W), static_cast<float>(H));
    }
    if (backgroundVideoOpening) {
        ofLogCollector refusals;
        backgroundVideo.update();
        logRefusals(messageLog, refusals);
        backgroundVideoOpening = backgroundVideo.isLoaded() && backgroundVideo.getWidth() == 0;
    } else if (backgroundVideo.isLoaded()) {
        backgroundVideo.update();
    }
    if (backgroundVideo.isLoaded()) {
        backgroundVideo.draw(0, 0, static_cast<float>(W), static_cast<float>(H));
    }

    if (isRecording) {
        const RenderProgress progress =
            renderProgress(recordedFrameCount, inIntervalSlider, showIntervalSlider, outIntervalSlider);
        const int percent = progress.percent;
        const std::string text = ofToString(percent) + "%";
        const ofRectangle box = nameFont.getStringBoundingBox(text, 0, 0);
        nameFont.drawString(text, static_cast<float>(W / 2) - 0.5f * box.width,
                            static_cast<float>(H / 2) + 0.5f * box.height);
        ofFill();
        ofSetColor(ofColor::white);
        if (progress.measurable) {
            const float barLeft = static_cast<float>(W / 2 - kProgressBarWidth / 2);
            ofDrawRectangle(ofRectangle(barLeft, static_cast<float>(H / 2 + 50), progress.barWidth, 20));
        }
        const std::string rendering = "Rendering..";
        const ofRectangle rbox = affiliationFont.getStringBoundingBox(rendering, 0, 0);
        affiliationFont.drawString(rendering, static_cast<float>(W / 2) - 0.5f * rbox.width,
                                   static_cast<float>(H / 2 + 100) + 0.5f * rbox.height);
    }

    if (!messageLog.empty()) {
        for (std::size_t k = messageLog.size(); k-- > 0;) {
            logFont.drawString(messageLog[k], 20, static_cast<float>(20 + 14 * k));
        }
        if (messageLog.size() > kLogLines) {
            messageLog.erase(messageLog.begin(), messageLog.end() - kLogLines);
        }
    }

    if (showGui) gui.draw();

    // The layer is window-sized and drawn 1:1: only the part this frame's
    // update drew into can change a pixel.
    if (static_cast<int>(captionFbo.getWidth()) == W && static_cast<int>(captionFbo.getHeight()) == H) {
        captionFbo.drawRegion(captionLayerRegion);
    } else {
        captionFbo.draw(0, 0, static_cast<float>(W), static_cast<float>(H));
    }
}

void ofApp::exit() {
    finishRenderOnExit(*this);
    std::cout << "Bye" << '\n' << std::flush;
    gui.saveToFile(ofToDataPath(kSettingsFile));
    takeSettingsReports();
}

void ofApp::takeSettingsReports() {
    for (std::string& line : gui.takeSettingsReports()) messageLog.push_back(std::move(line));
}
