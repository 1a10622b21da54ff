/*
 * Tests for dragging the caption. Each test places the caption with placeCaption, then sends
 * press, drag and release events through the driver and checks where positionSlider ends up. A
 * drag moves the caption by how far the pointer has travelled since the previous event, but only
 * while the pointer is strictly inside captionRect. When the GUI panel is shown, a drag on its
 * header goes to the panel instead.
 */
#include "AppFixture.h"

namespace {

using CaptionDrag = AppFixture;

// Both are set together so the hit area and the drawn position agree; a drag then moves both.
void placeCaption(ofApp& app, float x, float y, float w, float h) {
    app.positionSlider = ofVec2f(x, y);
    app.captionRect = ofRectangle(x, y, w, h);
}

ofVec2f position(const ofApp& app) { return app.positionSlider; }

TEST_F(CaptionDrag, FollowsThePointerOnlyStrictlyInsideTheArea) {
    placeCaption(*app, 400, 400, 300, 100);

    // The left edge itself is outside.
    driver->mousePress(390, 450);
    // x = 400 lies on the left edge, which counts as outside, so nothing moves.
    EXPECT_FALSE(driver->mouseDrag(400, 450));
    EXPECT_EQ(position(*app), ofVec2f(400, 400));

    // Inside: moved by the pointer's travel since the previous event.
    driver->mouseDrag(410, 455);
    // The travel from (400, 450) to (410, 455) is (10, 5), giving (410, 405).
    EXPECT_EQ(position(*app), ofVec2f(410, 405));
    EXPECT_EQ(app->captionRect, ofRectangle(410, 405, 300, 100));
    driver->mouseRelease(410, 455);
}

TEST_F(CaptionDrag, ADragFromOutsideMovesItOnceInside) {
    placeCaption(*app, 400, 400, 300, 100);
    driver->mousePress(300, 450);
    driver->mouseDrag(350, 450);
    EXPECT_EQ(position(*app), ofVec2f(400, 400));
    driver->mouseDrag(420, 450);
    // The previous event at x = 350 was outside, yet it still sets the start of the travel: 420 -
    // 350 = 70, and 400 + 70 = 470.
    EXPECT_EQ(position(*app), ofVec2f(470, 400));
    EXPECT_EQ(app->captionRect.getX(), 470);
    driver->mouseDrag(480, 440);
    // Travel of (+60, -10) takes the caption from (470, 400) to (530, 390).
    EXPECT_EQ(position(*app), ofVec2f(530, 390));
    driver->mouseRelease(480, 440);
}

TEST_F(CaptionDrag, AHiddenPanelNeverTakesTheDrag) {
    driver->frame(2);
    const ofRectangle panel = app->gui.getShape();
    const int x = int(panel.x) + 40;
    const int y = int(panel.y) + 5;  // the header row

    // Shown, the panel takes a drag on its header and the caption stays.
    placeCaption(*app, panel.x, panel.y, panel.width, panel.height);
    // The caption covers the panel here, so an unmoved caption shows the panel took the drag.
    driver->mousePress(x, y);
    EXPECT_TRUE(driver->mouseDrag(x + 10, y));
    driver->mouseRelease(x + 10, y);
    EXPECT_EQ(position(*app), ofVec2f(panel.x, panel.y));

    driver->keyPress('g');
    driver->frame(2);
    const ofRectangle moved = app->gui.getShape();
    placeCaption(*app, moved.x, moved.y, moved.width, moved.height);
    const int hx = int(moved.x) + 40;
    const int hy = int(moved.y) + 5;
    driver->mousePress(hx, hy);
    // After 'g', the same header drag moves the caption by 10, and the panel's shape stays as it
    // was.
    EXPECT_FALSE(driver->mouseDrag(hx + 10, hy));
    driver->mouseRelease(hx + 10, hy);
    EXPECT_EQ(position(*app), ofVec2f(moved.x + 10, moved.y));
    EXPECT_EQ(app->gui.getShape(), moved);
}

}  // namespace
