// Glyph outlines as plain geometry, built and checked without a window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "ofGlyphOutline.h"
#include "ofTrueTypeFont.h"

namespace {

bool near(const ofPoint& a, const ofPoint& b) { return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f; }

struct StepsRow {
    ofPoint a, b;
    int steps;
};

}  // namespace

TEST(GlyphOutline, CurveStepsFollowTheChordWithinTwoAndSixteen) {
    const StepsRow rows[] = {
        {{0, 0}, {0, 0}, 2},     // a point: the least
        {{0, 0}, {5, 0}, 2},     // 1 by the chord, raised to 2
        {{0, 0}, {30, 40}, 16},  // 50 px: 16
        {{0, 0}, {27, 0}, 9},    // one a 3 px
        {{0, 0}, {300, 0}, 16},  // capped
    };
    for (const StepsRow& r : rows) EXPECT_EQ(ofCurveSteps(r.a, r.b), r.steps) << r.b.x << "," << r.b.y;
}

TEST(GlyphOutline, CurvesAreFlattenedOntoTheCurveEndingAtTheEndPoint) {
    ofOutlineBuilder b;
    b.moveTo({0, 0});
    b.quadTo({15, 30}, {30, 0});  // chord 30: 10 steps
    b.cubicTo({30, -30}, {0, -30}, {0, -0.5f});
    const std::vector<ofPolyline> contours = b.contours(0.0f);
    ASSERT_EQ(contours.size(), 1u);
    const auto& v = contours[0].getVertices();
    ASSERT_EQ(v.size(), 1u + 10u + 10u);  // cubic chord about 30.0: 10 steps
    EXPECT_TRUE(near(v[5], {15, 15}));    // the quadratic's middle: t = 0.5
    EXPECT_TRUE(near(v[10], {30, 0}));
    EXPECT_TRUE(near(v[15], {30 * 0.5f, -22.5f - 0.5f * 0.125f}));  // the cubic's middle
    EXPECT_TRUE(near(v.back(), {0, -0.5f}));
    EXPECT_TRUE(contours[0].isClosed());
}

TEST(GlyphOutline, ContoursCloseDropARepeatedEndAndSkipSinglePoints) {
    ofOutlineBuilder b;
    b.moveTo({0, 0});
    b.lineTo({10, 0});
    b.lineTo({10, 10});
    b.lineTo({0, 0});  // back at the start
    b.moveTo({50, 50});  // a lone point
    b.moveTo({20, 0});
    b.lineTo({25, 5});
    const std::vector<ofPolyline> contours = b.contours(0.0f);
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_EQ(contours[0].size(), 3u);
    EXPECT_TRUE(contours[0].isClosed());
    EXPECT_EQ(contours[1].size(), 2u);
    EXPECT_TRUE(contours[1].isClosed());
}

TEST(GlyphOutline, SimplifyingDropsPointsWithinTheToleranceOnly) {
    ofPolyline square;
    for (const ofPoint& p : std::vector<ofPoint>{{0, 0}, {5, 0.1f}, {10, 0}, {10, 10}, {5, 10.5f}, {0, 10}})
        square.addVertex(p);
    square.setClosed(true);
    EXPECT_EQ(ofSimplifyClosed(square, 0.3f).size(), 5u);  // (5, 0.1) goes, (5, 10.5) stays
    EXPECT_EQ(ofSimplifyClosed(square, 1.0f).size(), 4u);
    EXPECT_EQ(ofSimplifyClosed(square, 0.0f).size(), 6u);  // off
    ofPolyline triangle;
    for (const ofPoint& p : std::vector<ofPoint>{{0, 0}, {10, 0}, {5, 0.01f}}) triangle.addVertex(p);
    EXPECT_EQ(ofSimplifyClosed(triangle, 5.0f).size(), 3u);  // too few points to touch
}

// A real glyph through FreeType, no GL context needed: "O" is two closed
// rings, the inner inside the outer.
TEST(GlyphOutline, FontGlyphsBecomeClosedContoursWithoutAWindow) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(QUORLEX_TEST_FONT, 40, true, true, true, 0.3f));
    const std::vector<ofPath> paths = font.getStringAsPoints("O");
    ASSERT_EQ(paths.size(), 1u);
    const auto& rings = paths[0].getOutline();
    ASSERT_EQ(rings.size(), 2u);
    for (const ofPolyline& ring : rings) {
        EXPECT_TRUE(ring.isClosed());
        EXPECT_GE(ring.size(), 8u);
    }
    auto box = [](const ofPolyline& l) {
        float x0 = 1e9f, x1 = -1e9f;
        for (const ofPoint& p : l.getVertices()) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        return std::make_pair(x0, x1);
    };
    auto outer = box(rings[0]), inner = box(rings[1]);
    if (outer.second - outer.first < inner.second - inner.first) std::swap(outer, inner);
    EXPECT_LT(outer.first, inner.first);
    EXPECT_GT(outer.second, inner.second);
}
