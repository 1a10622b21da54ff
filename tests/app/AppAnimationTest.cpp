#include "AppFixture.h"
#include "CaptionAnimation.h"

namespace {

void expectTransparent(const ofPixels& layer) {
    std::size_t visible = 0;
    for (std::size_t i = 3; i < layer.size(); i += 4)
        if (layer[i] != 0) ++visible;
    EXPECT_EQ(visible, 0u);
}
}  // namespace

// Short intervals keep these tests to a few frames; the phase machine's
// arithmetic at every size is CaptionAnimationTest's.
const char* const kShortIntervals =
    "\t<In_Interval>200</In_Interval>\n\t<Show_Interval>150</Show_Interval>\n\t<Out_Interval>200</Out_Interval>\n";

TEST_F(AppTest, PhasesLastAsTheirStepsSayAndTimelineCountsShow) {
    writeSettings(kShortIntervals);
    start();
    const int T = app->totalOutlinePoints;
    const int in = app->inIntervalSlider, show = app->showIntervalSlider, out = app->outIntervalSlider;
    ASSERT_EQ(in, 200);  // the seeded intervals, read by the start
    ASSERT_EQ(in, out);  // one step for both traces
    const int step = traceStep(T, in);
    ASSERT_GT(step, 0);
    const int traceFrames = T / step + 1;
    const int showFrames = show / 30 + 1;  // counts 30 a frame until past the interval

    std::vector<int> phases, timelines;
    for (int i = 0; i < traceFrames + showFrames + traceFrames + 1; ++i) {
        phases.push_back(app->animationPhase);
        driver->frame(1);
        timelines.push_back(app->timelineSlider);
    }
    int k = 0;
    for (int i = 0; i < traceFrames; ++i, ++k) {
        ASSERT_EQ(phases[k], CAPTION_PHASE_IN) << k;
        if (i + 1 < traceFrames) {
            EXPECT_EQ(timelines[k], traceTimeline(i * step, T, in)) << k;
        }
    }
    EXPECT_EQ(timelines[k - 1], 0);  // Show starts from 0
    for (int i = 0; i < showFrames; ++i, ++k) {
        ASSERT_EQ(phases[k], CAPTION_PHASE_SHOW) << k;
        EXPECT_EQ(timelines[k], 30 * (i + 1)) << k;
    }
    for (int i = 0; i < traceFrames; ++i, ++k) {
        ASSERT_EQ(phases[k], CAPTION_PHASE_OUT) << k;
        EXPECT_EQ(timelines[k], traceTimeline(T - i * step, T, out)) << k;
    }
    EXPECT_EQ(timelines[traceFrames + showFrames], out);  // Out begins with the whole name
    EXPECT_EQ(phases[k], CAPTION_PHASE_IN);                // Loop is on
}

TEST_F(AppTest, StepTruncatingToZeroKeepsInForeverWithNothingDrawn) {
    start();
    app->setName("l");  // one contour: 100 points over 10000 units is 0.3 a frame
    app->inIntervalSlider = 10000;
    // A step of 0 leaves every frame as the one before (CaptionAnimationTest
    // holds the arithmetic); a second's frames show the app keeps to it.
    driver->frame(30);
    EXPECT_EQ(app->animationPhase, CAPTION_PHASE_IN);
    EXPECT_EQ(app->revealedPoints, 0);
    EXPECT_EQ(static_cast<int>(app->timelineSlider), 0);
    expectTransparent(readLayer());

    driver->keyPress(' ');  // the operator can still move on
    driver->keyRelease(' ');
    EXPECT_NE(app->animationPhase, CAPTION_PHASE_IN);
}

TEST_F(AppTest, LoopOffEndsHiddenWithOnlyInvisibleBlobs) {
    writeSettings(kShortIntervals);
    start();
    app->loopToggle = false;
    ASSERT_TRUE(runUntilPhase(CAPTION_PHASE_OUT));
    ASSERT_TRUE(runUntilPhase(CAPTION_PHASE_HIDDEN, 200));
    const int lastTimeline = app->timelineSlider;
    driver->frame(5);
    EXPECT_EQ(app->animationPhase, CAPTION_PHASE_HIDDEN);
    EXPECT_EQ(static_cast<int>(app->timelineSlider), lastTimeline);
    expectTransparent(readLayer());
}

TEST_F(AppTest, FirstFrameWithoutSettingsLeavesTheLayerTransparent) {
    start();
    driver->frame(1);
    EXPECT_EQ(app->animationPhase, CAPTION_PHASE_IN);
    expectTransparent(readLayer());
}

TEST_F(AppTest, FirstFrameDrawsNoNameWhileBlobsFadeByTheLoadedTimeline) {
    // 3000 over "In Interval" 1000 gives alpha 765: drawn fully opaque.
    writeSettings("\t<Position>400, 500</Position>\n\t<timeline>3000</timeline>\n");
    start();
    driver->frame(1);
    ofPixels layer = readLayer();
    // The blobs' corners reach 150 px past the 40 x 120 rectangle; the name
    // would stand right of the origin, beyond that reach.
    int opaqueBlob = 0;
    for (int y = 500 - 240; y < 500 + 220; ++y)
        for (int x = 400 - 190; x < 400 + 190; ++x)
            if (pixelAt(layer, x, y).a == 255) ++opaqueBlob;
    EXPECT_GT(opaqueBlob, 500);
    EXPECT_EQ(countVisible(layer, 400 + 190, 0, 1920, 1080), 0);
    EXPECT_EQ(static_cast<int>(app->timelineSlider), 0);  // recomputed by the first In step
}

TEST_F(AppTest, ShowDrawsTheNameOpaqueInMainColourAndAffiliationBelow) {
    writeSettings("\t<Position>400, 500</Position>\n\t<Main_Color>200, 40, 90, 0</Main_Color>\n"
                  "\t<logo_Color_1>0, 0, 0, 0</logo_Color_1>\n\t<logo_Color_2>0, 0, 0, 0</logo_Color_2>\n");
    start();
    ASSERT_TRUE(runUntilPhase(CAPTION_PHASE_SHOW));
    driver->frame(1);
    ofPixels layer = readLayer();

    const ofRectangle nameBox = app->nameFont.getStringBoundingBox(app->nameString, 400, 500);
    int opaque = 0, otherColour = 0;
    for (int y = static_cast<int>(nameBox.y); y <= 500; ++y) {
        for (int x = 400; x < 400 + static_cast<int>(nameBox.width) + 2; ++x) {
            Rgba p = pixelAt(layer, x, y);
            if (p.a == 255) {
                ++opaque;
                if (p.r != 200 || p.g != 40 || p.b != 90) ++otherColour;
            }
        }
    }
    // "Main Color"'s own alpha of 0 never reaches the drawing.
    EXPECT_GT(opaque, 2000);
    EXPECT_EQ(otherColour, 0);

    // Nothing between the name's baseline (round letters overshoot it by a
    // pixel or two) and the affiliation's first line; its four lines below.
    int firstAffiliationRow = -1, lastAffiliationRow = -1;
    for (int y = 504; y < 700; ++y) {
        if (countVisible(layer, 400, y, 800, y + 1) > 0) {
            if (firstAffiliationRow < 0) firstAffiliationRow = y;
            lastAffiliationRow = y;
        }
    }
    // 18 pt at 96 dpi is 24 px: the first line's caps reach about 19 px up.
    EXPECT_GE(firstAffiliationRow, 550 - 24);
    EXPECT_LE(firstAffiliationRow, 550);
    EXPECT_GT(lastAffiliationRow, 550 + 3 * 24);  // four lines stack downward
    EXPECT_EQ(countVisible(layer, 0, 0, 1920, static_cast<int>(nameBox.y) - 1), 0);
}

TEST_F(AppTest, BlobsStandOnTheRectangleAroundTheOrigin) {
    writeSettings("\t<Position>400, 500</Position>\n\t<logo_Color_1>30, 200, 60, 255</logo_Color_1>\n"
                  "\t<logo_Color_2>30, 200, 60, 255</logo_Color_2>\n");
    start();
    app->setName("");
    app->setAffiliation("");
    app->animationPhase = CAPTION_PHASE_SHOW;
    // Noise is zero at the integers: blob 1 reads seeds 0..7 as they are,
    // blob 2 reads seeds 8..15 after one step of 0.01.
    for (int i = 0; i < 8; ++i) app->noiseSeeds[i] = static_cast<float>(i);
    for (int i = 8; i < 16; ++i) app->noiseSeeds[i] = static_cast<float>(i) - 0.01f;
    driver->frame(1);
    ofPixels layer = readLayer();

    // Inside the 40 x 120 rectangle from (-20, -70) to (20, 50): the blob colour.
    const int inside[][2] = {{0, -10}, {-18, -68}, {-18, 48}, {18, 48}, {18, -68}, {0, 45}, {0, -65}};
    for (auto& p : inside) {
        Rgba c = pixelAt(layer, 400 + p[0], 500 + p[1]);
        EXPECT_EQ(c.r, 30) << p[0] << "," << p[1];
        EXPECT_EQ(c.g, 200) << p[0] << "," << p[1];
        EXPECT_EQ(c.b, 60) << p[0] << "," << p[1];
        EXPECT_EQ(c.a, 255) << p[0] << "," << p[1];
    }
    // The left side is the straight closing edge at x = -20.
    for (int y = -60; y <= 40; y += 10) EXPECT_EQ(pixelAt(layer, 400 - 23, 500 + y).a, 0) << y;
    // Far from the rectangle nothing.
    EXPECT_EQ(countVisible(layer, 400 + 60, 0, 1920, 1080), 0);
    EXPECT_EQ(countVisible(layer, 0, 0, 400 - 25, 1080), 0);
}

TEST_F(AppTest, DrawKeepsTheLastTwentyLogLines) {
    start();
    for (int i = 0; i < 25; ++i) app->messageLog.push_back("line " + std::to_string(i));
    driver->frame(1);
    ASSERT_EQ(app->messageLog.size(), 20u);
    EXPECT_EQ(app->messageLog.front(), "line 5");
    EXPECT_EQ(app->messageLog.back(), "line 24");
}

TEST_F(AppTest, RenderOverlayBarFollowsTheWrittenShareAndSkipsAnEmptyLength) {
    start();
    driver->frame(1);
    struct Case {
        const char* what;
        int in, show, out;
        bool bar;
    } cases[] = {
        {"6000 units, 100 frames of 30: bar 100 px", 1000, 4000, 1000, true},
        {"intervals summing to 0", 0, 0, 0, false},
        {"intervals summing below 0", -10, 0, 5, false},
        // An int sum would wrap to 998 and draw a bar of 600 px.
        {"intervals summing beyond an int", 2147483647, 2147483647, 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app->inIntervalSlider = c.in;
        app->showIntervalSlider = c.show;
        app->outIntervalSlider = c.out;
        app->isRecording = true;
        app->recordedFrameCount = 100;
        app->showGui = false;

        // Compose the screen into a layer of window size to read it back.
        ofFbo screen;
        screen.allocate(1920, 1080, GL_RGBA, 0);
        screen.begin();
        app->draw();
        screen.end();
        ofPixels px;
        screen.readToPixels(px);
        Rgba onBar = pixelAt(px, 900, 600);
        Rgba pastBar = pixelAt(px, 1000, 600);
        if (c.bar) {
            EXPECT_EQ(onBar.r, 255);
            EXPECT_EQ(onBar.g, 255);
            EXPECT_EQ(onBar.b, 255);
        } else {
            EXPECT_EQ(onBar.r, 55);
        }
        EXPECT_EQ(pastBar.r, 55);
        app->isRecording = false;
        app->recordedFrameCount = 0;
    }
}
