/*
 * Pins the logo blob helpers. logoBlobCorners maps eight noise seeds to four corners placed around
 * a fixed base rectangle. advanceNoiseSeeds adds 0.01 to each seed in double precision and stores
 * the result back as a float. logoBlobColor keeps the logo's RGB and chooses the alpha from the
 * caption phase and its timeline.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CaptionAnimation.h"
#include "LogoBlob.h"

TEST(LogoBlob, IntegerSeedsLeaveTheCornersOnTheBaseRectangle) {
    // Simplex noise is zero at the integers.
    const float seeds[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // Eight seeds give one x and one y offset for each of the four corners.
    auto p = logoBlobCorners(seeds);
    // The base rectangle is 40 wide and 120 high, with corners listed in order (-20,-70),
    // (-20,50), (20,50), (20,-70).
    const float expected[4][2] = {{-20, -70}, {-20, 50}, {20, 50}, {20, -70}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(p[i].x, expected[i][0]) << "corner " << i;
        EXPECT_FLOAT_EQ(p[i].y, expected[i][1]) << "corner " << i;
    }
}

// Over 500 steps, each corner must stay within 150 pixels of its base on each axis and move under
// 10 pixels per step.
TEST(LogoBlob, CornersWanderAtMost150PixelsAndMoveSmoothly) {
    float seeds[8] = {0.3f, 1.7f, 2.2f, 3.9f, 4.4f, 0.05f, 1.25f, 2.75f};
    const float base[4][2] = {{-20, -70}, {-20, 50}, {20, 50}, {20, -70}};
    auto prev = logoBlobCorners(seeds);
    bool moved = false;
    for (int frame = 0; frame < 500; ++frame) {
        advanceNoiseSeeds(seeds, 8);
        auto p = logoBlobCorners(seeds);
        for (int i = 0; i < 4; ++i) {
            ASSERT_LE(std::fabs(p[i].x - base[i][0]), 150.0f);
            ASSERT_LE(std::fabs(p[i].y - base[i][1]), 150.0f);
            // 0.01 of noise input moves a corner by a few pixels at most.
            ASSERT_LT(std::fabs(p[i].x - prev[i].x), 10.0f);
            ASSERT_LT(std::fabs(p[i].y - prev[i].y), 10.0f);
            // Only x movement is checked here; one changed x in any frame is enough to show the
            // corners are not frozen.
            if (p[i].x != prev[i].x) moved = true;
        }
        prev = p;
    }
    EXPECT_TRUE(moved);
}

TEST(LogoBlob, SeedsAdvanceInDoublePrecisionRoundedToFloat) {
    // 0.04f + 0.01f in float gives 0.049999997; the double sum rounds to 0.05f.
    float seeds[3] = {0.0399999991f, 262144.0f, 0.0f};
    advanceNoiseSeeds(seeds, 3);
    EXPECT_EQ(seeds[0], 0.0500000007f);
    EXPECT_EQ(seeds[1], 262144.0f);  // float spacing 0.03125 swallows the step
    EXPECT_EQ(seeds[2], 0.01f);
}

// The cases fit alpha = 255 × timeline / interval, truncated and clamped to 0..255. In at 500 of
// 1000 gives 127.5, stored as 127; Out at 250 of 2000 gives 31.875, stored as 31. Show uses the
// logo's own alpha, and Hidden is 0.
TEST(LogoBlob, ColourFollowsThePhase) {
    const ofColor logo(10, 20, 30, 100);
    struct Case {
        const char* what;
        int phase;
        int timeline;
        int alpha;
    } cases[] = {
        {"In fades by timeline over In", CAPTION_PHASE_IN, 500, 127},
        {"In at 0 is invisible", CAPTION_PHASE_IN, 0, 0},
        {"In beyond its interval is opaque", CAPTION_PHASE_IN, 3000, 255},
        {"Show keeps its own alpha", CAPTION_PHASE_SHOW, 4000, 100},
        {"Out fades by timeline over Out", CAPTION_PHASE_OUT, 250, 31},
        {"first Out frame after Show is opaque", CAPTION_PHASE_OUT, 5010, 255},
        {"negative timeline from a file is transparent", CAPTION_PHASE_OUT, -40, 0},
        {"Hidden is transparent", CAPTION_PHASE_HIDDEN, 900, 0},
    };
    for (const auto& c : cases) {
        // In every case 1000 serves as the In interval and 2000 as the Out interval.
        ofColor got = logoBlobColor(c.phase, logo, c.timeline, 1000, 2000);
        EXPECT_EQ(got, ofColor(10, 20, 30, static_cast<unsigned char>(c.alpha))) << c.what;
    }
}
