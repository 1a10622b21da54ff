#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ofPath.h"
#include "ofPolylineStroke.h"
#include "ofTrueTypeFont.h"

// The stroke mesh is checked as the rasteriser would see it: coverage at a
// point is the profile at the interpolated position across, times the
// interpolated alpha, summed over every triangle holding it, so a pixel
// blended twice shows up as more than 1.

namespace {

struct Sample {
    float coverage = 0.0f;
    int triangles = 0;
};

Sample sampleAt(const ofStrokeMesh& mesh, float x, float y) {
    Sample s;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const ofStrokeVertex& a = mesh.vertices[mesh.indices[i]];
        const ofStrokeVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const ofStrokeVertex& c = mesh.vertices[mesh.indices[i + 2]];
        const double det = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
        if (std::fabs(det) < 1e-12) continue;
        const double u = ((double(x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(y) - a.y)) / det;
        const double v = ((double(b.x) - a.x) * (double(y) - a.y) - (double(x) - a.x) * (double(b.y) - a.y)) / det;
        if (u < 0 || v < 0 || u + v > 1) continue;
        const auto lerp = [&](float fa, float fb, float fc) { return fa + u * (fb - fa) + v * (fc - fa); };
        const double across = lerp(a.across, b.across, c.across);
        const double alpha = lerp(a.alpha, b.alpha, c.alpha);
        s.coverage += static_cast<float>(mesh.strength * alpha * ofStrokeCoverageAcross(static_cast<float>(across), mesh.width, mesh.fringe));
        ++s.triangles;
    }
    return s;
}

ofStrokeMesh stroke(const std::vector<ofPoint>& points, bool closed, float width, float fringe = 1.0f) {
    ofStrokeMesh mesh;
    ofAppendStroke(points, closed, width, fringe, mesh);
    return mesh;
}

std::vector<ofPoint> circle(float radius, int count, bool repeatFirst) {
    std::vector<ofPoint> pts;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        pts.emplace_back(static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)));
    }
    if (repeatFirst) pts.push_back(pts.front());
    return pts;
}

// Glyph contours as a trace frame draws them: resampled to 100 points, the
// last on the first, drawn as open strips.
std::vector<std::vector<ofPoint>> tracedContours(const std::string& text) {
    static ofTrueTypeFont font = [] {
        ofTrueTypeFont f;
        f.load(QUORLEX_TEST_FONT, 64, true, true, true, 0.3f, 0);
        return f;
    }();
    std::vector<std::vector<ofPoint>> out;
    for (const ofPath& path : font.getStringAsPoints(text))
        for (const ofPolyline& line : path.getOutline()) out.push_back(line.getResampledByCount(100).getVertices());
    return out;
}

}  // namespace

TEST(Stroke, CentreLineIsSolidEverywhereAndCoveredOnceAlongSmoothRuns) {
    struct Case {
        std::string name;
        std::vector<ofPoint> points;
        bool closed;
        // Where a line's two legs come within a stroke width of each other
        // (the inside of a sharp corner between short segments) both legs
        // cover the same pixels; blended at full alpha that changes nothing.
        bool once;
    };
    std::vector<Case> cases = {
        {"straight", {{0, 0}, {40, 0}}, false, true},
        {"gentle zigzag", {{0, 0}, {20, 5}, {40, 0}, {60, 5}}, false, true},
        {"right angles", {{0, 0}, {30, 0}, {30, 30}, {0, 30}}, true, true},
        {"small circle, 0.6 px segments", circle(10, 100, false), true, true},
        {"circle back on its start, open", circle(10, 99, true), false, true},
    };
    for (const char* text : {"e", "a", "o", "A"}) {
        int k = 0;
        for (auto& contour : tracedContours(text))
            cases.push_back({std::string(text) + " contour " + std::to_string(k++), contour, false, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ofStrokeMesh mesh = stroke(c.points, c.closed, 3.0f);
        ASSERT_FALSE(mesh.indices.empty());
        const std::size_t n = c.points.size();
        const std::size_t segments = c.closed ? n : n - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            const ofPoint& a = c.points[i];
            const ofPoint& b = c.points[(i + 1) % n];
            // The points and the middles of the segments, nudged off the
            // triangle edges that run through them.
            for (float t : {0.0f, 0.5f}) {
                const float x = a.x + t * (b.x - a.x) + 1.3e-3f, y = a.y + t * (b.y - a.y) + 0.7e-3f;
                const Sample s = sampleAt(mesh, x, y);
                if (c.once) {
                    ASSERT_NEAR(s.coverage, 1.0f, 1e-3f) << "segment " << i << " at " << t;
                } else {
                    ASSERT_GE(s.coverage, 1.0f - 1e-3f) << "segment " << i << " at " << t;
                }
            }
        }
    }
}

TEST(Stroke, CrossSectionIsSolidInTheCoreAndFadesOverTheFringe) {
    struct Case {
        float width;
        float offset;  // from the centre line
        float coverage;
    };
    const Case cases[] = {
        {3, 0.0f, 1.0f},  {3, 0.9f, 1.0f},  {3, 1.5f, 0.5f},  {3, -1.75f, 0.25f}, {3, 2.1f, 0.0f},
        {1, 0.0f, 1.0f},  {1, 0.5f, 0.5f},  {1, -0.75f, 0.25f},
        {0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.25f},  // thinner than the fringe: fainter, not narrower
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " offset " << c.offset);
        const ofStrokeMesh mesh = stroke({{0, 0}, {20, 0}}, false, c.width);
        EXPECT_NEAR(sampleAt(mesh, 10.01f, c.offset + 1e-4f).coverage, c.coverage, 1e-3f);
    }
    // Summed across, the coverage is the width.
    const ofStrokeMesh mesh = stroke({{0, 0}, {20, 0}}, false, 3.0f);
    float sum = 0;
    for (float y = -3; y < 3; y += 0.01f) sum += sampleAt(mesh, 10.01f, y + 0.005f).coverage * 0.01f;
    EXPECT_NEAR(sum, 3.0f, 0.01f);
}

TEST(Stroke, OpenEndsStopAtTheirPointsWithTheFringeBeyond) {
    const ofStrokeMesh mesh = stroke({{0, 0}, {20, 0}}, false, 3.0f);
    EXPECT_NEAR(sampleAt(mesh, 0.01f, 0.001f).coverage, 1.0f, 1e-3f);
    EXPECT_NEAR(sampleAt(mesh, -0.5f, 0.001f).coverage, 0.5f, 1e-3f);
    EXPECT_NEAR(sampleAt(mesh, 20.5f, 0.001f).coverage, 0.5f, 1e-3f);
    EXPECT_EQ(sampleAt(mesh, 21.1f, 0.001f).triangles, 0);
    // A closed square has no ends: its corner is mitred and solid.
    const ofStrokeMesh square = stroke({{0, 0}, {30, 0}, {30, 30}, {0, 30}}, true, 3.0f);
    EXPECT_NEAR(sampleAt(square, -0.99f, -0.98f).coverage, 1.0f, 1e-3f);
}

TEST(Stroke, NothingToDrawAddsNothingAndMeshesAppend) {
    const float nan = std::nanf("");
    EXPECT_TRUE(stroke({}, false, 3).indices.empty());
    EXPECT_TRUE(stroke({{5, 5}}, false, 3).indices.empty());
    EXPECT_TRUE(stroke({{5, 5}, {5, 5}, {5, 5}}, true, 3).indices.empty());
    EXPECT_TRUE(stroke({{0, 0}, {9, 9}}, false, 0).indices.empty());
    EXPECT_TRUE(stroke({{0, 0}, {9, 9}}, false, nan).indices.empty());
    // Points that are not numbers are left out, the rest still drawn.
    const ofStrokeMesh skipped = stroke({{0, 0}, {nan, 3}, {20, 0}}, false, 3);
    EXPECT_NEAR(sampleAt(skipped, 10.01f, 0.001f).coverage, 1.0f, 1e-3f);

    ofStrokeMesh both;
    ofAppendStroke({{0, 0}, {20, 0}}, false, 3, 1, both);
    ofAppendStroke({{0, 10}, {20, 10}}, false, 3, 1, both);
    for (std::uint32_t index : both.indices) ASSERT_LT(index, both.vertices.size());
    EXPECT_NEAR(sampleAt(both, 10.01f, 0.001f).coverage, 1.0f, 1e-3f);
    EXPECT_NEAR(sampleAt(both, 10.01f, 10.001f).coverage, 1.0f, 1e-3f);
}

// A long name's contours all go into one mesh. Each append must not copy
// the whole mesh again: the buffers move only a logarithmic number of times
// however many contours come in.
TEST(Stroke, AppendingManyContoursMovesTheMeshRarely) {
    ofStrokeMesh mesh;
    const int contours = 20000;
    int moves = 0;
    const ofStrokeVertex* lastVertices = nullptr;
    const std::uint32_t* lastIndices = nullptr;
    for (int i = 0; i < contours; ++i) {
        const float y = static_cast<float>(i % 100) * 10.0f;
        ofAppendStroke({{0, y}, {20, y}, {20, y + 5}, {0, y + 5}}, true, 3, 1, mesh);
        if (mesh.vertices.data() != lastVertices) ++moves;
        if (mesh.indices.data() != lastIndices) ++moves;
        lastVertices = mesh.vertices.data();
        lastIndices = mesh.indices.data();
    }
    EXPECT_EQ(mesh.indices.size() % 3, 0u);
    EXPECT_GE(mesh.vertices.size(), static_cast<std::size_t>(contours) * 8);
    // Doubling from one contour's size: about 15 moves of each buffer.
    EXPECT_LE(moves, 2 * 20);
}
