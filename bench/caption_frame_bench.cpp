// Times one caption frame at 1920x1080: drawing it into the layer, reading
// the layer back, and writing it as PNG. Run under Xvfb (llvmpipe).
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ofFbo.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofMath.h"
#include "ofTrueTypeFont.h"

namespace {

// Sorts a copy and takes the element at size/2; with the 55 timed frames kept below, that is index
// 27, the true middle.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Moves the corners of a 40 by 120 rectangle around a circle-like path of radius 150, each corner
// at its own phase, and draws them as one closed curved shape; dx shifts every phase, so the two
// calls below draw different shapes.
void blob(float t, float dx) {
    const ofPoint c[4] = {{-20, -70}, {-20, 50}, {20, 50}, {20, -70}};
    ofPoint p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = c[i] + ofPoint(150 * std::sin(t * 1.3f + i + dx), 150 * std::cos(t * 0.7f + 2 * i + dx));
    ofBeginShape();
    // Point 0 is repeated at the end so the curve runs back round towards its start.
    for (int i : {0, 1, 2, 3, 0, 0}) ofCurveVertex(p[i]);
    ofEndShape(true);
}

}  // namespace

int main() {
    // The program's own window path: a 2.1 context with GLEW ready.
    ofSetupOpenGL(1920, 1080, OF_WINDOW);
    // Without vertical sync, the glFinish-bounded draw time is not stretched to the display's
    // refresh.
    ofSetVerticalSync(false);
    GLFWwindow* window = glfwGetCurrentContext();
    if (!window) return 1;
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    ofEnableSmoothing();
    ofEnableAlphaBlending();
    ofTrueTypeFont nameFont, affiliationFont;
    // Contours are built here so that getStringAsPoints below has glyph outlines to return.
    nameFont.load(QUORLEX_TEST_FONT, 64, true, true, true, 0.3f, 0);
    affiliationFont.load(QUORLEX_TEST_FONT, 18, true, true, true, 0.3f, 0);
    const std::string name = "Orvek Manstrel";
    const std::string affiliation =
        "Institute of Applied Studio Sciences\nDepartment of Moving Pictures\nNorth Campus, Building 7\nGuest speaker";
    std::vector<ofPolyline> outlines;
    // Each glyph outline is resampled to 100 points, so every frame draws the same number of
    // vertices per contour.
    for (const ofPath& path : nameFont.getStringAsPoints(name))
        for (const ofPolyline& line : path.getOutline()) outlines.push_back(line.getResampledByCount(100));

    ofFbo layer;
    layer.allocate(1920, 1080);
    ofPixels pixels;
    const std::string out = (std::filesystem::temp_directory_path() / "quorlex_bench_frame.png").string();

    std::vector<double> drawMs, readMs, pngMs;
    // Sixty frames, of which the first five are warm-up, leaving 55 samples for each timing.
    for (int frame = 0; frame < 60; ++frame) {
        ofEnableBlendMode(OF_BLENDMODE_ADD);
        const auto t0 = std::chrono::steady_clock::now();
        layer.begin();
        // A fully transparent clear means the alpha channel holds only what this frame drew, which
        // the visible-pixel count relies on.
        ofClear(0, 0, 0, 0);
        ofPushMatrix();
        ofTranslate(300, 800);
        ofFill();
        ofSetColor(80, 160, 220, 200);
        blob(frame * 0.02f, 0);
        ofFill();
        ofSetColor(220, 90, 60, 200);
        blob(frame * 0.02f, 3);
        ofNoFill();
        ofSetLineWidth(3);
        ofSetColor(255, 255, 255, 255);
        ofSetColor(255, 255, 255, 160);
        affiliationFont.drawString(affiliation, 0, 50);
        ofSetColor(255, 255, 255, 255);
        nameFont.drawString(name, 0, 0);
        for (const ofPolyline& line : outlines) {
            ofBeginShape();
            for (const ofPoint& p : line.getVertices()) ofVertex(p);
            ofEndShape(false);
        }
        ofPopMatrix();
        layer.end();
        // Waits for the queued GL work, so the draw time covers the GPU's work and not just the
        // submission of commands.
        glFinish();
        const auto t1 = std::chrono::steady_clock::now();
        layer.readToPixels(pixels);
        const auto t2 = std::chrono::steady_clock::now();
        ofSaveImage(pixels, out);
        const auto t3 = std::chrono::steady_clock::now();
        // Warm-up frames still read back and write the PNG, so the first timed frame finds caches
        // and buffers already in use.
        if (frame < 5) continue;  // warm-up
        drawMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        readMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        pngMs.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    }
    std::size_t visible = 0;
    // RGBA pixels: starting at byte 3 and stepping by 4 visits each alpha byte of the last frame
    // read back.
    for (std::size_t i = 3; i < pixels.size(); i += 4) visible += pixels[i] != 0;
    std::printf("visible pixels: %.1f %%, PNG %ju bytes\n", 100.0 * visible / (1920.0 * 1080.0),
                static_cast<std::uintmax_t>(std::filesystem::file_size(out)));
    std::printf("median draw        %7.2f ms\n", median(drawMs));
    std::printf("median readback    %7.2f ms\n", median(readMs));
    // A sum of the two medians, not the median of per-frame sums.
    std::printf("median draw+read   %7.2f ms (target <= 10)\n", median(drawMs) + median(readMs));
    std::printf("median PNG write   %7.2f ms (target <= 10)\n", median(pngMs));
    std::filesystem::remove(out);
    return 0;
}
