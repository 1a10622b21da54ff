/*
 * Unit tests for the 2D geometry code: polyline perimeter and resampling by count, Catmull-Rom
 * spans built by ofShapeBuilder, tessellation under odd and nonzero winding, and ofPath outlines.
 * Three local helpers build a square polyline, sum the areas of a flat triangle list, and compare
 * points within a tolerance. Each test builds its input directly and checks counts, positions or
 * areas against values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LogCapture.h"
#include "ofPath.h"
#include "ofPolyline.h"
#include "ofShapeBuilder.h"
#include "ofTessellator.h"

namespace {

// The vertices run (0,0), (side,0), (side,side), (0,side), so an open square has three edges and a
// closed one four.
ofPolyline square(float side, bool closed) {
    ofPolyline p;
    p.addVertex(0, 0);
    p.addVertex(side, 0);
    p.addVertex(side, side);
    p.addVertex(0, side);
    p.setClosed(closed);
    return p;
}

// Reads the list as consecutive triples; half the absolute cross product makes each area
// independent of winding order, and a trailing one or two points are ignored by the i + 2 bound.
float triangleArea(const std::vector<ofPoint>& tris) {
    float area = 0;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        const ofPoint &a = tris[i], &b = tris[i + 1], &c = tris[i + 2];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return area;
}

// Compares x and y separately against the same absolute tolerance.
bool samePoint(const ofPoint& a, const ofPoint& b, float eps = 1e-3f) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps;
}

}  // namespace

TEST(Polyline, PerimeterCountsTheClosingEdgeOnlyWhenClosed) {
    EXPECT_FLOAT_EQ(square(10, false).getPerimeter(), 30.0f);
    // Three edges of 10 give 30; closing adds the edge back to (0,0) for 40.
    EXPECT_FLOAT_EQ(square(10, true).getPerimeter(), 40.0f);
}

TEST(Polyline, ResampledByCountGivesEqualStepsAndEndsOnTheStartWhenClosed) {
    struct Case {
        const char* name;
        ofPolyline line;
    };
    ofPolyline irregular;
    for (int i = 0; i < 37; ++i) {
        const float a = i * 0.17f;
        irregular.addVertex(std::cos(a) * (40 + i), std::sin(a) * (25 + 0.3f * i));
    }
    irregular.setClosed(true);
    const Case cases[] = {{"square", square(100, true)}, {"odd square", square(33.3f, true)}, {"irregular", irregular}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ofPolyline r = c.line.getResampledByCount(100);
        // Both 99 and 100 points are accepted; only when the hundredth point exists must it
        // coincide with the start.
        ASSERT_TRUE(r.size() == 100 || r.size() == 99) << r.size();
        EXPECT_TRUE(r.isClosed());
        EXPECT_TRUE(samePoint(r[0], c.line[0]));
        if (r.size() == 100) {
            EXPECT_TRUE(samePoint(r[99], c.line[0]));
        }
        // 100 points with both ends on the start span 99 intervals, so for the 100 square the step
        // is 400 / 99, about 4.04, and the first gap may differ from it by 5%.
        const float step = c.line.getPerimeter() / 99.0f;
        // Consecutive samples on a straight stretch are one step apart.
        EXPECT_NEAR(std::hypot(r[1].x - r[0].x, r[1].y - r[0].y), step, 0.05f * step);
    }
}

TEST(Polyline, ResampledOpenLineEndsOnItsLastVertex) {
    // The open square has perimeter 30 and 7 points make 6 intervals of 5: r[3] sits at length 15,
    // i.e. (10,5), and r[6] at 30, the last vertex (0,10).
    const ofPolyline r = square(10, false).getResampledByCount(7);  // step 5
    ASSERT_EQ(r.size(), 7u);
    EXPECT_FALSE(r.isClosed());
    EXPECT_TRUE(samePoint(r[1], ofPoint(5, 0)));
    EXPECT_TRUE(samePoint(r[3], ofPoint(10, 5)));
    EXPECT_TRUE(samePoint(r[6], ofPoint(0, 10)));
}

TEST(Polyline, ResampledPointsAreThePointsAtTheirArcLengths) {
    ofPolyline wavy;
    for (int i = 0; i < 50; ++i) wavy.addVertex(i * 3.7f, std::sin(i * 0.4f) * 20.0f);
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        wavy.setClosed(closed);
        const int count = 333;
        const ofPolyline r = wavy.getResampledByCount(count);
        const float step = wavy.getPerimeter() / static_cast<float>(count - 1);
        // The last sample is skipped, and ASSERT_EQ demands bit-for-bit equality with
        // getPointAtLength at k * step.
        for (std::size_t k = 0; k + 1 < r.size() && k + 1 < static_cast<std::size_t>(count); ++k) {
            ASSERT_EQ(r[k], wavy.getPointAtLength(static_cast<float>(k) * step)) << "sample " << k;
        }
    }
}

TEST(Polyline, ResampleLeavesALineWhosePerimeterOverflows) {
    ofPolyline huge;
    huge.addVertex(-3e38f, 0);
    huge.addVertex(3e38f, 0);
    huge.addVertex(3e38f, 3e38f);
    // The first edge alone is 6e38, beyond the largest float, so the perimeter is infinite and the
    // resampler must hand back the three vertices.
    ASSERT_TRUE(std::isinf(huge.getPerimeter()));
    EXPECT_EQ(huge.getResampledByCount(100).size(), 3u);
}

TEST(Polyline, ResampleLeavesDegenerateLinesAndClampsTheCount) {
    ofPolyline single;
    single.addVertex(3, 4);
    EXPECT_EQ(single.getResampledByCount(100).size(), 1u);
    ofPolyline still;
    still.addVertex(1, 1);
    still.addVertex(1, 1);
    EXPECT_EQ(still.getResampledByCount(100).size(), 2u);

    // Verbose capture records every level; a count of 1 is raised to 2 points with exactly one
    // warning.
    LogCapture log(OF_LOG_VERBOSE);
    const ofPolyline two = square(10, false).getResampledByCount(1);
    EXPECT_EQ(two.size(), 2u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, OF_LOG_WARNING);
}

TEST(Shape, CurveVerticesMakeTwentyPointSpansAndAStraightClosingEdge) {
    const ofPoint p0(-20, -70), p1(-20, 50), p2(20, 50), p3(20, -70);
    ofShapeBuilder shape;
    shape.begin();
    // Each run of four consecutive points makes a span from its second to its third point:
    // (p0,p1,p2,p3) gives P1->P2, (p1,p2,p3,p0) gives P2->P3, (p2,p3,p0,p0) gives P3->P0, three
    // spans of 20 points, 60 in all.
    for (const ofPoint& p : {p0, p1, p2, p3, p0, p0}) shape.curveVertex(p);
    const ofPolyline line = shape.end(true);
    ASSERT_EQ(line.size(), 60u);
    EXPECT_TRUE(line.isClosed());
    // Spans run P1->P2, P2->P3, P3->P0 with points at j/19, ends included.
    EXPECT_TRUE(samePoint(line[0], p1));
    EXPECT_TRUE(samePoint(line[19], p2));
    EXPECT_TRUE(samePoint(line[20], p2));
    EXPECT_TRUE(samePoint(line[39], p3));
    EXPECT_TRUE(samePoint(line[59], p0));
    // The curve bulges out (x < -20 somewhere on P3->P0 is not required, but
    // the bottom span must leave the straight line y = 50).
    EXPECT_GT(line[10].y, 50.0f);
    const ofPoint mid = ofCatmullRomPoint(p0, p1, p2, p3, 0.5f);
    EXPECT_TRUE(samePoint(line[10], ofCatmullRomPoint(p0, p1, p2, p3, 10.0f / 19.0f)));
    // p0, p3 and p1, p2 mirror each other about x = 0, so the span's midpoint lies on that axis.
    EXPECT_NEAR(mid.x, 0.0f, 1e-4f);
}

TEST(Shape, PlainVertexBreaksTheRunningCurve) {
    ofShapeBuilder shape;
    shape.begin();
    shape.curveVertex({0, 0});
    shape.curveVertex({1, 0});
    shape.curveVertex({2, 0});
    shape.vertex({5, 5});
    shape.curveVertex({6, 0});  // would complete a span without the break
    // The three curve points before the plain vertex never formed a span, and the later curve
    // vertex does not join them, so one point remains.
    EXPECT_EQ(shape.end(false).size(), 1u);
}

TEST(Tessellator, OddRuleLeavesDoublyEnclosedRegionEmpty) {
    // A pentagram drawn as one self-crossing contour.
    ofPolyline star;
    // Angles step by 144 degrees from the top, so the single contour visits every second star
    // point and crosses itself.
    for (int i = 0; i < 5; ++i) {
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star.addVertex(static_cast<float>(100 * std::cos(a)), static_cast<float>(100 * std::sin(a)));
    }
    star.setClosed(true);
    const float odd = triangleArea(ofTessellate({star}, OF_POLY_WINDING_ODD));
    const float nonzero = triangleArea(ofTessellate({star}, OF_POLY_WINDING_NONZERO));
    // Inner pentagon of a star with outer radius 100: radius 100 * cos(72)/cos(36).
    const double r = 100 * std::cos(2 * M_PI / 5) / std::cos(M_PI / 5);
    const double pentagon = 2.5 * r * r * std::sin(2 * M_PI / 5);
    // The inner pentagon is enclosed twice: nonzero fills it, odd leaves it empty, so the areas
    // differ by the pentagon, 2.5 r² sin 72°, with r about 38.2 for outer radius 100, roughly
    // 3469.
    EXPECT_NEAR(nonzero - odd, pentagon, 1.0);
    EXPECT_GT(odd, 0.0f);
}

TEST(Tessellator, HoleContourIsCutOut) {
    ofPolyline outer = square(10, true);
    ofPolyline inner;
    inner.addVertex(3, 3);
    inner.addVertex(7, 3);
    inner.addVertex(7, 7);
    inner.addVertex(3, 7);
    inner.setClosed(true);
    // 10 × 10 minus the 4 × 4 hole leaves 84.
    EXPECT_NEAR(triangleArea(ofTessellate({outer, inner}, OF_POLY_WINDING_ODD)), 84.0f, 1e-3f);
}

TEST(Path, OutlineHasOneClosedPolylinePerContourAndFollowsTranslate) {
    ofPath path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    path.lineTo(10, 10);
    path.close();
    path.moveTo(20, 0);
    path.quadBezierTo({25, 10}, {30, 0});
    // Every point shifts by (1,2): (10,0) becomes (11,2) and the curve's end (30,0) becomes
    // (31,2).
    path.translate({1, 2});
    const auto& outline = path.getOutline();
    ASSERT_EQ(outline.size(), 2u);
    EXPECT_TRUE(outline[0].isClosed());
    EXPECT_TRUE(outline[1].isClosed());  // filled paths close every contour
    EXPECT_EQ(outline[0].size(), 3u);
    EXPECT_TRUE(samePoint(outline[0][1], ofPoint(11, 2)));
    EXPECT_GT(outline[1].size(), 3u);  // the curve was flattened
    EXPECT_TRUE(samePoint(outline[1].getVertices().back(), ofPoint(31, 2)));
    EXPECT_EQ(path.getWindingMode(), OF_POLY_WINDING_ODD);
}
