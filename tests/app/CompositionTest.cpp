#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "CaptionRegion.h"
#include "AppFixture.h"

namespace {

// The window's back buffer, bottom row first, RGB.
std::vector<unsigned char> readWindow() {
    std::vector<unsigned char> px(1920 * 1080 * 3);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 1920, 1080, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return px;
}

int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

}  // namespace

using Composition = AppFixture;

// The screen as draw composes it now against the screen as it was composed
// before: the whole caption layer, window-sized, laid over everything.
// Frames of every phase, a caption at the window's edge and one with a
// four-line affiliation; the blobs wobble from frame to frame.
TEST_F(Composition, ScreenMatchesTheWholeLayerLaidOverTheWindow) {
    app->setAffiliation("Institute of Applied Studio Sciences\nDepartment of Moving Pictures\nNorth Campus\nGuest");
    app->setName("Orvek Manstrel");
    app->logoColor1Slider = ofColor(250, 40, 90, 200);
    struct Case {
        const char* name;
        ofVec2f position;
        int frames;  // stepped before the comparison
    } cases[] = {
        {"In, start", {300, 500}, 3},
        {"In, half traced", {300, 500}, 15},
        {"Show", {300, 500}, 40},
        {"lower third", {120, 880}, 5},
        {"at the left and bottom edges", {5, 1075}, 2},
        {"off the window", {2500, -400}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->positionSlider = c.position;
        driver->frame(c.frames);
        ASSERT_LE(app->messageLog.size(), 20u);  // draw changes nothing else then

        // Every pixel the layer holds lies inside the region drawn.
        const ofPixels layer = readLayer();
        const ofRectangle region = app->captionLayerRegion;
        for (std::size_t y = 0; y < 1080; ++y) {
            for (std::size_t x = 0; x < 1920; ++x) {
                const unsigned char* p = layer.getData() + (y * 1920 + x) * 4;
                if (p[0] | p[1] | p[2] | p[3]) {
                    ASSERT_TRUE(x >= region.x && x < region.x + region.width && y >= region.y &&
                                y < region.y + region.height)
                        << "pixel " << x << ", " << y << " outside the region";
                }
            }
        }

        ofSetupScreen();
        app->draw();
        const std::vector<unsigned char> now = readWindow();

        app->captionLayerRegion = ofRectangle();  // draw leaves the layer out...
        ofSetupScreen();
        app->draw();
        ofSetColor(255);
        app->captionFbo.draw(0, 0, 1920, 1080);  // ...and the layer goes over it whole
        const std::vector<unsigned char> before = readWindow();
        EXPECT_LE(largestDifference(now, before), 1);
    }
}

TEST(CaptionRegion, ReachesPastTheBlobCornersAndClipsToTheLayer) {
    const CaptionRegion blob = logoBlobReach({ofVec2f(-20, -70), ofVec2f(-20, 50), ofVec2f(20, 50), ofVec2f(20, -70)});
    EXPECT_FLOAT_EQ(blob.left, -20 - 40 / 6.0f);
    EXPECT_FLOAT_EQ(blob.bottom, 50 + 120 / 6.0f);

    CaptionRegion r;
    EXPECT_EQ(captionLayerPixels(r, {100, 100}, 4, 1920, 1080).width, 0.0f);  // nothing drawn
    r.include(-10.5f, -60.2f, 300.1f, 40.0f);
    const ofRectangle px = captionLayerPixels(r, {100, 100}, 4, 1920, 1080);
    EXPECT_EQ(px.x, 85.0f);
    EXPECT_EQ(px.y, 35.0f);
    EXPECT_EQ(px.width, 405.0f - 85.0f);
    EXPECT_EQ(px.height, 144.0f - 35.0f);
    const ofRectangle clipped = captionLayerPixels(r, {1900, 1070}, 4, 1920, 1080);
    EXPECT_EQ(clipped.x + clipped.width, 1920.0f);
    EXPECT_EQ(clipped.y + clipped.height, 1080.0f);
    EXPECT_EQ(captionLayerPixels(r, {5000, 100}, 4, 1920, 1080).width, 0.0f);
}

// The panel drawn from its cache against the panel drawn control by control:
// the first draw, frames in which the cache redraws only what value changes
// altered (slider rows, a colour's rows and the swatch in its header, a
// label, the values the load icon brings back), and a panel moved to a
// fractional position.
TEST_F(Composition, CachedPanelLooksLikeThePanelDrawnAnew) {
    app->showGui = true;
    // The screen as the last frame left the cache, against the panel drawn
    // anew. Going back to the cache drops it, so a frame draws it whole
    // again before the next step changes anything.
    auto compare = [&](const char* step) {
        SCOPED_TRACE(step);
        ofSetupScreen();
        app->draw();
        const std::vector<unsigned char> cached = readWindow();
        app->gui.setCached(false);
        ofSetupScreen();
        app->draw();
        const std::vector<unsigned char> direct = readWindow();
        app->gui.setCached(true);
        EXPECT_LE(largestDifference(cached, direct), 1);
        driver->frame(1);
    };
    app->gui.setCached(true);
    driver->frame(2);
    compare("first draw");

    app->showIntervalSlider = 1234;
    app->backgroundColorSlider = ofColor(220, 55, 55, 255);
    driver->frame(1);  // the cache redraws only what the changes altered
    compare("values changed");

    app->nameLabel = "A much longer label than before";
    app->mainColorSlider.getComponentSlider(1) = 20;  // one row of the colour: its header too
    driver->frame(1);
    compare("label and one colour component changed");

    writeSettings("\t<Main_Color>10, 200, 30, 255</Main_Color>\n"
                  "\t<Background_Color>30, 60, 240, 255</Background_Color>\n");
    const ofRectangle load = app->gui.getLoadIconShape();
    driver->mousePress(int(load.x + load.width / 2), int(load.y + load.height / 2));
    driver->mouseRelease(int(load.x + load.width / 2), int(load.y + load.height / 2));
    ASSERT_EQ(ofColor(app->backgroundColorSlider), ofColor(30, 60, 240, 255));
    driver->frame(1);
    compare("values loaded from the file");

    app->gui.setPosition(40.5f, 77.25f);
    driver->frame(1);
    compare("moved");
}
