/*
 * Checks the app as the fixture starts it, through its public fields and panel controls. A fresh
 * start with no settings file gives the default caption texts, animation state, panel layout and
 * parameter order. A settings file written before start() moves the caption and replaces its
 * texts. Closing the app prints a farewell and writes the current values back to settings.xml.
 */
#include <iostream>

#include "AppFixture.h"
#include "CaptionAnimation.h"

namespace {
// The default affiliation is four lines joined by newlines; it is checked against both the stored
// string and the panel label.
const char* const kDefaultAffiliation =
    "Pellimar Studio\nDepartment of Vostrel\nGraduate School of Quennard\nTarvesh Univeristy";
}

TEST_F(AppTest, FreshStartUsesTheDefaults) {
    // No settings were written, so every value checked below is a startup default.
    start();

    EXPECT_EQ(app->nameString, "Orvek Manstrel");
    EXPECT_EQ(static_cast<const std::string&>(app->nameLabel), "Orvek Manstrel");
    EXPECT_EQ(app->affiliationString, kDefaultAffiliation);
    EXPECT_EQ(static_cast<const std::string&>(app->affiliationLabel), kDefaultAffiliation);
    // A fresh start begins tracing in the In phase with no points revealed yet.
    EXPECT_EQ(app->animationPhase, CAPTION_PHASE_IN);
    EXPECT_EQ(app->revealedPoints, 0);
    EXPECT_EQ(app->resampleCount, 100);
    EXPECT_TRUE(app->showGui);
    EXPECT_FALSE(app->isRecording);
    // 17 glyph contours ('O', 'a' and both 'e' have a hole), 100 points
    // each, at times 99.
    EXPECT_GE(app->totalOutlinePoints, 17 * 99);
    EXPECT_LE(app->totalOutlinePoints, 17 * 100);
    // Every noise seed must fall in the half-open range [0, 5).
    for (float seed : app->noiseSeeds) {
        EXPECT_GE(seed, 0.0f);
        EXPECT_LT(seed, 5.0f);
    }

    const ofRectangle nameBox = app->nameFont.getStringBoundingBox("Orvek Manstrel", 0, 0);
    const ofRectangle affBox = app->affiliationFont.getStringBoundingBox(kDefaultAffiliation, 0, 0);
    EXPECT_GT(nameBox.width, 300.0f);
    EXPECT_GT(affBox.height, 3 * 18.0f);  // four lines
    // The caption box sits at the default position (0, 0), as wide as the name, with the name and
    // affiliation heights stacked.
    EXPECT_EQ(app->captionRect, ofRectangle(0, 0, nameBox.width, nameBox.height + affBox.height));

    // The panel sits in the top right corner with 10 px to spare.
    EXPECT_EQ(app->gui.getPosition(), ofVec2f(1526, 10));
    // 1526 + 384 = 1910, which leaves 10 px of a 1920 px wide window on the right.
    EXPECT_EQ(app->gui.getWidth(), 384.0f);
    ofxBaseGui* controls[] = {&app->fpsSlider, &app->loopToggle, &app->savePngButton, &app->renderButton,
                              &app->changeNameButton, &app->nameLabel, &app->changeAffiliationButton,
                              &app->affiliationLabel, &app->deleteBackgroundButton, &app->inIntervalSlider,
                              &app->showIntervalSlider, &app->outIntervalSlider, &app->recordFrameSlider,
                              &app->timelineSlider};
    // Each control must fill the panel's full width in a 24 px row and must not start left of the
    // panel's edge; its name tags any failure.
    for (ofxBaseGui* c : controls) {
        EXPECT_EQ(c->getWidth(), 384.0f) << c->getName();
        EXPECT_EQ(c->getHeight(), 24.0f) << c->getName();
        EXPECT_GE(c->getPosition().x, 1526.0f) << c->getName();
    }

    EXPECT_EQ(static_cast<int>(app->inIntervalSlider), 1000);
    EXPECT_EQ(static_cast<int>(app->showIntervalSlider), 5000);
    EXPECT_EQ(static_cast<int>(app->outIntervalSlider), 1000);
    EXPECT_EQ(static_cast<int>(app->recordFrameSlider), 0);  // below its minimum of 1
    EXPECT_EQ(static_cast<int>(app->timelineSlider), 0);
    EXPECT_TRUE(static_cast<bool>(app->loopToggle));
    EXPECT_EQ(static_cast<ofColor>(app->mainColorSlider), ofColor(255, 255, 255, 255));
    EXPECT_EQ(static_cast<ofColor>(app->backgroundColorSlider), ofColor(55, 55, 55, 255));
    EXPECT_EQ(static_cast<ofVec2f>(app->positionSlider), ofVec2f(0, 0));

    // The panel's parameters in the order the settings file lists them.
    const char* order[] = {"FPS", "Position", "In Interval", "Show Interval", "Out Interval", "Loop",
                           "Save PNG", "Render", "Change name", "Name", "Change Affiliation", "Affiliation",
                           "Delete Background", "Record Frame", "timeline", "Main Color", "logo Color 1",
                           "logo Color 2", "Background Color"};
    // The size is asserted before the loop so that a short group stops the test instead of reading
    // past order[].
    ofParameterGroup& group = static_cast<ofParameterGroup&>(app->gui.getParameter());
    ASSERT_EQ(group.size(), 19u);
    for (std::size_t i = 0; i < 19; ++i) EXPECT_EQ(group.get(i).getName(), order[i]);
}

TEST_F(AppTest, SettingsFileMovesTheCaptionAndChangesItsName) {
    // Only Position, Name and Affiliation are set; every other value keeps its default.
    writeSettings("\t<Position>300, 400</Position>\n\t<Name>Ada Quill</Name>\n\t<Affiliation>Line</Affiliation>\n");
    start();

    EXPECT_EQ(app->nameString, "Ada Quill");
    EXPECT_EQ(app->affiliationString, "Line");
    const ofRectangle nameBox = app->nameFont.getStringBoundingBox("Ada Quill", 0, 0);
    const ofRectangle affBox = app->affiliationFont.getStringBoundingBox("Line", 0, 0);
    EXPECT_EQ(app->captionRect, ofRectangle(300, 400, nameBox.width, nameBox.height + affBox.height));

    // In Show the name stands right of x = 300 above the baseline y = 400,
    // and nothing of it is drawn where the default position would put it.
    app->logoColor1Slider = ofColor(255, 255, 255, 0);
    app->logoColor2Slider = ofColor(255, 255, 255, 0);
    // Forcing Show and running one frame draws the name filled rather than traced.
    app->animationPhase = CAPTION_PHASE_SHOW;
    driver->frame(1);
    ofPixels layer = readLayer();
    // The region from x = 300 to 4 px past the name's width, between y = 340 and 401, must hold
    // over 1000 visible pixels, while the rectangle from (0, 0) to (300, 340) holds none.
    EXPECT_GT(countVisible(layer, 300, 340, 300 + static_cast<int>(nameBox.width) + 4, 401), 1000);
    EXPECT_EQ(countVisible(layer, 0, 0, 300, 340), 0);
}

TEST_F(AppTest, ExitSaysByeAndWritesTheSettings) {
    start();
    driver->frame(2);
    // Setting the name after start makes the saved file show a value that differs from the
    // settings read at startup.
    app->setName("Nell Ostrava");
    // Stdout is captured only around close(), so the "Bye" line must come from the exit path.
    testing::internal::CaptureStdout();
    driver->close();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Bye\n"), std::string::npos);
    EXPECT_TRUE(driver->hasExited());

    const std::string saved = TempBundle::readFile(bundle.dataFile("settings.xml"));
    EXPECT_NE(saved.find("<Name>Nell Ostrava</Name>"), std::string::npos);
    // Spaces in parameter names become underscores in the saved tags. Save PNG must leave no tag
    // at all.
    EXPECT_NE(saved.find("<In_Interval>1000</In_Interval>"), std::string::npos);
    EXPECT_EQ(saved.find("Save_PNG"), std::string::npos);
}
