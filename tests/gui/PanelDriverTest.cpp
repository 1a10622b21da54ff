/*
 * Runs PanelApp inside ofAppTestDriver, which sets it up, draws frames and delivers mouse events
 * through the window's path; each event call returns true when the panel takes the event.
 * PanelApp's handlers record in seen whatever reaches the application, so each test checks both
 * the return value and seen. The fixture builds the driver on a temporary bundle, then calls setup
 * and draws one frame before any test body runs. Tests then read row shapes from the panel, press,
 * drag and release at points inside them, and check the bound values, the panel position, the
 * saved file or the drawing style.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TempBundle.h"
#include "ofAppRunner.h"
#include "ofAppTestDriver.h"
#include "ofFbo.h"
#include "ofFileUtils.h"
#include "ofGraphics.h"
#include "ofPixels.h"
#include "ofxGui.h"

// The panel inside a running application: mouse events go through the
// window's delivery path, where the panel listens before the application.

namespace {

// An application with one panel of every row kind, built in setup. seen, renders and showGui are
// the only state the tests read back or change besides the panel's own values.
class PanelApp : public ofBaseApp {
public:
    ofxPanel gui;
    ofxSlider<int> fpsSlider;
    ofxVecSlider_<ofVec2f> positionSlider;
    ofxToggle loopToggle;
    ofxButton renderButton;
    ofxLabel nameLabel;
    ofxLabel affiliationLabel;
    ofxSlider<int> recordFrameSlider;
    ofxColorSlider_<unsigned char> mainColorSlider;

    // Gates gui.draw; the hidden-panel test shows that while the panel is not drawn it takes no
    // mouse events.
    bool showGui = true;
    // Counted by startRecording, which setup registers as renderButton's listener.
    int renders = 0;
    std::vector<std::string> seen;  // what reached the application
    // Optional hook run after the panel has drawn in the same frame; the style test uses it to
    // draw into its own FBO.
    std::function<void()> afterPanel;

    void startRecording() { ++renders; }

    // The data path is set before the font is resolved with ofToDataPath, and the defaults are set
    // before any row's setup, so every row gets them. With a 1920-pixel-wide window, the default
    // width is 1920 / 5 = 384, and the tests expect exactly that.
    void setup() override {
        ofSetDataPathRoot("../Resources/data/");
        renderButton.addListener(this, &PanelApp::startRecording);
        ofxGuiSetFont(ofToDataPath("DIN Alternate Bold.ttf"), 13, true, false, 0);
        ofxGuiSetDefaultWidth(ofGetWidth() / 5);
        ofxGuiSetDefaultHeight(24);
        ofxGuiSetTextPadding(20);
        // "settings.xml" is the file that the save and load icons use; the save test finds it in
        // the bundle's data folder.
        gui.setup("", "settings.xml", 10, 10);
        gui.add(fpsSlider.setup("FPS", 60, 0, 200));
        gui.add(positionSlider.setup("Position", ofVec2f(0, 0), ofVec2f(0, 0),
                                     ofVec2f(ofGetWidth(), ofGetHeight())));
        gui.add(loopToggle.setup("Loop", true));
        gui.add(renderButton.setup("Render"));
        gui.add(nameLabel.setup("Name", "Orvek Manstrel"));
        gui.add(affiliationLabel.setup("Affiliation", "Pellimar Studio\nDepartment of Vostrel"));
        // The start value 0 lies below the minimum 1, so the row holds an out-of-range value until
        // a press sets it.
        gui.add(recordFrameSlider.setup("Record Frame", 0, 1, 600));
        // Alpha has 255 as both minimum and maximum, so its sub-slider can only give 255.
        gui.add(mainColorSlider.setup("Main Color", ofColor(255, 255, 255, 255), ofColor(0, 0, 0, 255),
                                      ofColor(255, 255, 255, 255)));
        // This runs after every row is added, so getWidth is final. It moves the rows with the
        // panel: 1920 - 384 - 10 = 1526, the x every row reports.
        gui.setPosition(ofGetWidth() - gui.getWidth() - 10, 10);
    }
    void draw() override {
        if (showGui) gui.draw();
        if (afterPanel) afterPanel();
    }
    // These fire only for events the panel did not take.
    void mousePressed(int, int, int) override { seen.push_back("press"); }
    void mouseDragged(int, int, int) override { seen.push_back("drag"); }
    void mouseReleased(int, int, int) override { seen.push_back("release"); }
};

class PanelDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // setup's relative data path "../Resources/data/" resolves against the bundle's bin
        // folder, which is why the save test finds settings.xml through bundle.dataFile.
        driver = std::make_unique<ofAppTestDriver>(app, ofAppTestDriver::Options::runningIn(bundle.binDir()));
        driver->setup();
        // One drawn frame before any event, because an undrawn panel takes nothing.
        driver->frame(1);
    }
    void TearDown() override { driver.reset(); }

    // A point inside a row, dx from its left edge.
    static int x(const ofRectangle& r, float dx = 0) { return static_cast<int>(r.x + dx); }
    // Vertical middle of a row, truncated: a row at y 34 that is 24 high gives 46.
    static int y(const ofRectangle& r) { return static_cast<int>(r.y + r.height / 2); }

    // Declared before app and driver, so the bundle already exists when SetUp builds the driver
    // from it.
    TempBundle bundle;
    std::shared_ptr<PanelApp> app = std::make_shared<PanelApp>();
    std::unique_ptr<ofAppTestDriver> driver;
};

// 1526 = 1920 - 384 - 10, where 384 is the default width and 10 is the margin used in setup. The
// alpha sub-slider is checked too, so nested rows also take the default size.
TEST_F(PanelDriverTest, SitsTopRightWithRowsOfTheDefaultSize) {
    EXPECT_EQ(app->gui.getPosition(), ofVec2f(1526, 10));
    EXPECT_EQ(app->gui.getWidth(), 384);
    for (ofxBaseGui* row : std::vector<ofxBaseGui*>{&app->fpsSlider, &app->loopToggle, &app->nameLabel,
                                                   &app->recordFrameSlider, &app->mainColorSlider.getComponentSlider(3)}) {
        EXPECT_EQ(row->getShape().x, 1526);
        EXPECT_EQ(row->getWidth(), 384);
        EXPECT_EQ(row->getHeight(), 24);
    }
}

// The press at x = r.x maps to the minimum 1. Drawing frames beforehand must leave the
// out-of-range 0 in place. Press and release are both taken, so seen stays empty.
TEST_F(PanelDriverTest, RecordFrameKeepsZeroUntilAPressAtItsLeftEndSetsTheMinimum) {
    ofRectangle r = app->recordFrameSlider.getShape();
    EXPECT_EQ(int(app->recordFrameSlider), 0);
    driver->frame(3);
    EXPECT_EQ(int(app->recordFrameSlider), 0) << "drawing does not clamp";

    EXPECT_TRUE(driver->mousePress(x(r), y(r)));
    EXPECT_EQ(int(app->recordFrameSlider), 1);
    EXPECT_TRUE(driver->mouseRelease(x(r), y(r)));
    EXPECT_TRUE(app->seen.empty());
}

// The range 255–255 gives 255 at every dx and also for drags and releases 900 pixels left of the
// slider and 300 below it. The other channels stay 10, 20 and 30. A press at the green
// sub-slider's left edge gives its minimum 0 and leaves the other channels untouched.
TEST_F(PanelDriverTest, AlphaSliderGives255WhereverItIsPressedOrDragged) {
    app->mainColorSlider = ofColor(10, 20, 30, 255);
    ofRectangle a = app->mainColorSlider.getComponentSlider(3).getShape();
    for (float dx : {0.0f, 1.0f, 191.0f, 383.0f}) {
        EXPECT_TRUE(driver->mousePress(x(a, dx), y(a)));
        EXPECT_EQ(ofColor(app->mainColorSlider), ofColor(10, 20, 30, 255));
        EXPECT_TRUE(driver->mouseDrag(x(a, dx) - 900, y(a) + 300));
        EXPECT_TRUE(driver->mouseRelease(x(a, dx) - 900, y(a) + 300));
        EXPECT_EQ(ofColor(app->mainColorSlider).a, 255);
    }
    ofRectangle g = app->mainColorSlider.getComponentSlider(1).getShape();
    driver->mousePress(x(g), y(g));
    driver->mouseRelease(x(g), y(g));
    EXPECT_EQ(ofColor(app->mainColorSlider), ofColor(10, 0, 30, 255));
}

// The press is taken and holding it for two frames fires nothing. The drag outside is not taken
// and reaches the application, while the release outside is taken and fires once. "press" is
// absent from seen because the panel took it. A second click inside fires again, making 2.
TEST_F(PanelDriverTest, ButtonFiresOnceOnReleaseAlsoWhenReleasedOutside) {
    ofRectangle box = app->renderButton.getCheckboxShape();
    EXPECT_TRUE(driver->mousePress(x(box, 2), y(box)));
    driver->frame(2);
    EXPECT_EQ(app->renders, 0) << "holding the button does nothing";
    EXPECT_FALSE(driver->mouseDrag(200, 900)) << "the pointer left the button";
    EXPECT_TRUE(driver->mouseRelease(200, 900));
    EXPECT_EQ(app->renders, 1);
    EXPECT_EQ(app->seen, (std::vector<std::string>{"drag"}));

    driver->mousePress(x(box, 2), y(box));
    driver->mouseRelease(x(box, 2), y(box));
    EXPECT_EQ(app->renders, 2);
}

// A press at dx 192 gives 0 + 192 / 384 × 200 = 100. Each drag is taken even far off the slider,
// and the drag to x 1919, right of the slider, clamps to 200.
TEST_F(PanelDriverTest, DragsFromASliderOrTheHeaderNeverReachTheApplication) {
    ofRectangle fps = app->fpsSlider.getShape();
    EXPECT_TRUE(driver->mousePress(x(fps, 192), y(fps)));
    EXPECT_EQ(int(app->fpsSlider), 100);
    for (auto [px, py] : {std::pair{1600, 40}, std::pair{100, 500}, std::pair{1919, 1079}}) {
        EXPECT_TRUE(driver->mouseDrag(px, py));
    }
    EXPECT_EQ(int(app->fpsSlider), 200);
    EXPECT_TRUE(driver->mouseRelease(1919, 1079));
    EXPECT_TRUE(app->seen.empty());

    // The header press itself is not taken; every drag after it is, and
    // moves the panel with everything on it.
    driver->mousePress(1600, 20);
    EXPECT_TRUE(driver->mouseDrag(1500, 120));
    EXPECT_TRUE(driver->mouseDrag(1400, 220));
    EXPECT_TRUE(driver->mouseRelease(1400, 220));
    // The header drags move the panel by (1400 - 1600, 220 - 20) = (-200, +200), from (1526, 10)
    // to (1326, 210).
    EXPECT_EQ(app->gui.getPosition(), ofVec2f(1326, 210));
    EXPECT_EQ(app->fpsSlider.getShape().x, 1326);
    EXPECT_EQ(app->seen, (std::vector<std::string>{"press"}));
}

// The label row takes neither the press nor the drags, even the drag to (500, 500) outside the
// panel, so all three reach the application. Only the release inside the panel is taken.
TEST_F(PanelDriverTest, ADragFromALabelRowReachesTheApplication) {
    ofRectangle name = app->nameLabel.getShape();
    EXPECT_FALSE(driver->mousePress(x(name, 100), y(name)));
    EXPECT_FALSE(driver->mouseDrag(x(name, 120), y(name)));
    EXPECT_FALSE(driver->mouseDrag(500, 500));
    EXPECT_TRUE(driver->mouseRelease(x(name, 120), y(name))) << "a release inside the panel is taken";
    EXPECT_EQ(app->seen, (std::vector<std::string>{"press", "drag", "drag"}));
}

// With showGui false, two frames go by without drawing the panel. Presses on the FPS row and the
// save icon then change nothing, write no file, and all five events reach the application. Row
// shapes keep their last layout, so the same points work once the panel is shown again.
TEST_F(PanelDriverTest, AHiddenPanelTakesNothing) {
    app->showGui = false;
    driver->frame(2);
    ofRectangle fps = app->fpsSlider.getShape();
    ofRectangle save = app->gui.getSaveIconShape();
    EXPECT_FALSE(driver->mousePress(x(fps, 10), y(fps)));
    EXPECT_FALSE(driver->mouseDrag(x(fps, 300), y(fps)));
    EXPECT_FALSE(driver->mouseRelease(x(fps, 300), y(fps)));
    EXPECT_FALSE(driver->mousePress(x(save, 2), y(save)));
    EXPECT_FALSE(driver->mouseRelease(x(save, 2), y(save)));
    EXPECT_EQ(int(app->fpsSlider), 60);
    EXPECT_FALSE(ofFile(bundle.dataFile("settings.xml")).exists());
    EXPECT_EQ(app->seen, (std::vector<std::string>{"press", "drag", "release", "press", "release"}));

    app->showGui = true;
    driver->frame(1);
    EXPECT_TRUE(driver->mousePress(x(fps, 10), y(fps)));
    driver->mouseRelease(x(fps, 10), y(fps));
    // After one drawn frame the panel takes events again: dx 10 gives 10 / 384 × 200 ≈ 5.2,
    // truncated to 5.
    EXPECT_EQ(int(app->fpsSlider), 5);
}

// The counters are locals, so the listeners are removed before the test returns.
TEST_F(PanelDriverTest, SaveIconWritesTheFileAndLoadIconRestoresTheValues) {
    int saves = 0, loads = 0;
    struct Count {
        int* n;
        void hit() { ++*n; }
    } saveCount{&saves}, loadCount{&loads};
    ofAddListener(app->gui.savePressedE, &saveCount, &Count::hit);
    ofAddListener(app->gui.loadPressedE, &loadCount, &Count::hit);

    ofRectangle save = app->gui.getSaveIconShape();
    ofRectangle load = app->gui.getLoadIconShape();
    // 1001 is above the maximum 600, and the save writes it unchanged.
    app->recordFrameSlider = 1001;
    LogCapture log;  // the first save finds no file to merge into
    EXPECT_TRUE(driver->mousePress(x(save, 2), y(save)));
    EXPECT_TRUE(driver->mouseRelease(x(save, 2), y(save)));
    EXPECT_EQ(saves, 1);
    std::string text = TempBundle::readFile(bundle.dataFile("settings.xml"));
    EXPECT_NE(text.find("<Name>Orvek Manstrel</Name>"), std::string::npos) << text;
    // The name "Record Frame" is written as the tag Record_Frame.
    EXPECT_NE(text.find("<Record_Frame>1001</Record_Frame>"), std::string::npos) << text;
    EXPECT_EQ(text.find("Render"), std::string::npos) << "buttons are never saved";

    app->fpsSlider = 5;
    app->nameLabel = "Someone Else";
    app->affiliationLabel = "";
    app->recordFrameSlider = 3;
    app->loopToggle = false;
    app->positionSlider = ofVec2f(7, 8);
    app->mainColorSlider = ofColor(1, 2, 3, 4);
    // Every value was changed before the load, so each check below shows the value came from the
    // file. That includes the empty affiliation and the colour's sub-sliders.
    EXPECT_TRUE(driver->mousePress(x(load, 2), y(load)));
    driver->mouseRelease(x(load, 2), y(load));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(int(app->fpsSlider), 60);
    EXPECT_EQ(std::string(app->nameLabel), "Orvek Manstrel");
    EXPECT_EQ(std::string(app->affiliationLabel), "Pellimar Studio\nDepartment of Vostrel");
    EXPECT_EQ(int(app->recordFrameSlider), 1001) << "a loaded value is not clamped";
    EXPECT_TRUE(bool(app->loopToggle));
    EXPECT_EQ(ofVec2f(app->positionSlider), ofVec2f(0, 0));
    EXPECT_EQ(ofColor(app->mainColorSlider), ofColor(255, 255, 255, 255));
    EXPECT_EQ(int(app->mainColorSlider.getComponentSlider(2)), 255) << "sub-sliders follow a load";
    EXPECT_TRUE(app->seen.empty());
    ofRemoveListener(app->gui.savePressedE, &saveCount, &Count::hit);
    ofRemoveListener(app->gui.loadPressedE, &loadCount, &Count::hit);
}

// Runs inside a frame through afterPanel, so the panel draws in the application's real draw path.
TEST_F(PanelDriverTest, DrawingThePanelLeavesColourAndBlendModeAsTheyWere) {
    ofFbo target;
    target.allocate(64, 64);
    ofStyle after;
    app->afterPanel = [&] {
        target.begin();
        // Green underneath, then red added on top once the panel has drawn
        // in the same target: additive mode and red must survive the panel.
        ofDisableBlendMode();
        ofFill();
        ofSetColor(0, 100, 0, 255);
        ofDrawRectangle(0, 0, 64, 64);
        ofSetColor(100, 0, 0, 255);
        ofEnableBlendMode(OF_BLENDMODE_ADD);
        // The panel's left part lands on x >= 32 of the target.
        ofPushMatrix();
        // -1526 + 32 shifts the panel's left edge from x 1526 to x 32 of the 64-pixel target.
        ofTranslate(32 - app->gui.getPosition().x, 0);
        app->gui.draw();
        ofPopMatrix();
        // Taken right after the panel draws; the red bar that follows shows the kept colour and
        // blend mode in pixels too.
        after = ofGetStyle();
        ofDrawRectangle(0, 0, 8, 64);
        target.end();
    };
    driver->frame(1);
    EXPECT_EQ(after.blendingMode, OF_BLENDMODE_ADD);
    EXPECT_EQ(after.r, 100);
    EXPECT_EQ(after.g, 0);
    EXPECT_EQ(after.b, 0);
    EXPECT_EQ(after.a, 255);

    ofPixels pixels;
    target.readToPixels(pixels);
    ASSERT_EQ(pixels.getNumChannels(), 4u);
    // Pixel (2, 32) lies under the red bar, left of the panel: green 100 plus red 100 in additive
    // mode gives (100, 100, 0).
    const unsigned char* p = pixels.getData() + (32 * 64 + 2) * 4;
    EXPECT_EQ(int(p[0]), 100);
    EXPECT_EQ(int(p[1]), 100);
    EXPECT_EQ(int(p[2]), 0);
    // The panel itself was drawn into the target.
    const unsigned char* q = pixels.getData() + (32 * 64 + 40) * 4;
    EXPECT_FALSE(q[0] == 0 && q[1] == 100 && q[2] == 0);
}

}  // namespace

namespace {

// A font file that cannot be loaded logs a message and still replaces the GUI font, after which
// text width is 0. Slider mapping does not depend on text, so a press at dx 192 still gives 100.
TEST_F(PanelDriverTest, AFontThatFailsToLoadStillReplacesTheGuiFontAndThePanelWorks) {
    EXPECT_GT(ofxGuiGetTextWidth("FPS"), 0) << "the bundle's font is in use";
    {
        LogCapture log;
        ofxGuiSetFont(ofToDataPath("no such font.ttf"), 13, true, false, 0);
        EXPECT_FALSE(log.lines().empty()) << "the font reports the failure";
    }
    EXPECT_EQ(ofxGuiGetTextWidth("FPS"), 0) << "switched to the empty font";
    driver->frame(1);
    ofRectangle fps = app->fpsSlider.getShape();
    EXPECT_TRUE(driver->mousePress(x(fps, 192), y(fps)));
    EXPECT_EQ(int(app->fpsSlider), 100);
}

}  // namespace
