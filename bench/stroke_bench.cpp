// Times stroking every traced contour of a 60-character name (64 px, each
// contour resampled to 100 points, drawn whole as in the first Out frame)
// into a 1920x1080 layer: the mesh building alone, and the strokes drawn
// as the caption draws them (one mesh, one draw) up to the finished picture,
// and for comparison one shape a contour. Run under Xvfb (llvmpipe).
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ofAppRunner.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofPolylineStroke.h"
#include "ofTrueTypeFont.h"

namespace {

using bench::Clock;
using bench::median;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

}  // namespace

int main() {
    if (!bench::openDrawingWindow()) return 1;

    ofTrueTypeFont font;
    font.load(QUORLEX_TEST_FONT, 64, true, true, true, 0.3f, 0);
    // 60 characters, about the width of the window at 64 px on two lines.
    const std::string name = "Maximilian Alexander Oberh\xC3\xBC" "ber-Wasserk\xC3\xA4mper\nEleonora Szczepa\xC5\x84ska";
    std::vector<ofPolyline> contours;
    for (const ofPath& path : font.getStringAsPoints(name))
        for (const ofPolyline& line : path.getOutline()) contours.push_back(line.getResampledByCount(100));
    std::size_t points = 0;
    for (const auto& c : contours) points += c.size();
    std::printf("%zu contours, %zu points\n", contours.size(), points);

    ofFbo layer;
    layer.allocate(1920, 1080);
    for (ofPolyline& c : contours) c.setClosed(false);  // open strips, as traced
    for (const bool perContour : {false, true}) {
    std::vector<double> meshMs, strokeMs;
    ofStrokeMesh mesh;
    for (int frame = 0; frame < 120; ++frame) {
        const auto t0 = Clock::now();
        mesh.clear();
        for (const ofPolyline& c : contours) ofAppendStroke(c.getVertices(), false, 3.0f, 1.0f, mesh);
        const auto t1 = Clock::now();

        // The clear is finished before the clock starts: only the strokes count.
        layer.begin();
        ofClear(0, 0, 0, 0);
        glFinish();
        const auto t2 = Clock::now();
        ofPushMatrix();
        ofTranslate(40, 600);
        ofNoFill();
        ofSetLineWidth(3);
        ofSetColor(255, 255, 255, 255);
        if (perContour) {
            for (const ofPolyline& c : contours) {
                ofBeginShape();
                for (const ofPoint& p : c.getVertices()) ofVertex(p);
                ofEndShape(false);
            }
        } else {
            ofDrawContours(contours, OF_POLY_WINDING_ODD, false);  // as the caption draws them
        }
        ofPopMatrix();
        glFinish();
        const auto t3 = Clock::now();
        layer.end();
        if (frame < 20) continue;
        meshMs.push_back(ms(t0, t1));
        strokeMs.push_back(ms(t2, t3));
    }
    if (!perContour) {
        std::printf("triangles per frame         %zu\n", mesh.indices.size() / 3);
        std::printf("mesh building alone         %7.3f ms (median of 100)\n", median(meshMs));
        std::printf("strokes, one draw (caption) %7.3f ms (median of 100, fastest %.3f; target <= 2)\n",
                    median(strokeMs), *std::min_element(strokeMs.begin(), strokeMs.end()));
    } else {
        std::printf("strokes, one draw a contour %7.3f ms (median of 100; for comparison)\n", median(strokeMs));
    }
    }
    return 0;
}
