/*
 * Checks how drawing into an off-screen 200x100 layer behaves: each test clears the layer, runs a
 * draw function, reads the layer back as RGBA bytes and checks chosen pixels or whole images. The
 * fixture sets a default style with smoothing before each test and resets the style afterwards.
 * drawn accepts only a plain function pointer, so draw lambdas cannot capture, and the data they
 * need lives in function-level statics. Later tests compare two drawings of one picture byte for
 * byte (opaque against blended, banded against whole) and query GL state to see what end restores
 * and which buffers each target has.
 */
#include <gtest/gtest.h>
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "DecodePng.h"
#include "GlContext.h"
#include "LogCapture.h"
#include "TempBundle.h"
#include "ofBandedTexture.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofTexture.h"
#include "ofTrueTypeFont.h"

namespace {

// Ints so channel values print as numbers in failure messages and can be subtracted without
// unsigned char promotion.
struct Rgba {
    int r, g, b, a;
};

// Assumes four bytes per pixel, rows stored one after another, and no bounds check; for example,
// (10, 50) in a 200-wide frame is byte (50 * 200 + 10) * 4 = 40040. The cast to size_t comes
// before the multiplication.
Rgba at(const ofPixels& px, int x, int y) {
    const unsigned char* p = px.getData() + (static_cast<std::size_t>(y) * px.getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A fresh layer and the app-like drawing state: smoothing on, and a blend
// mode set outside the layer.
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_GL();
        ofSetStyle(ofStyle());
        ofEnableSmoothing();
        fbo.allocate(200, 100);
        ASSERT_TRUE(fbo.isAllocated());
    }
    void TearDown() override { ofSetStyle(ofStyle()); }

    // Clears to transparent black first, so any pixel the draw leaves untouched reads alpha 0.
    ofPixels drawn(void (*draw)()) {
        fbo.begin();
        ofClear(0, 0, 0, 0);
        draw();
        fbo.end();
        ofPixels px;
        fbo.readToPixels(px);
        return px;
    }

    ofFbo fbo;
};

// Draws the rectangle through the general shape path (begin, four vertices, close), not through
// ofDrawRectangle.
void fillRect(float x, float y, float w, float h) {
    ofBeginShape();
    ofVertex(x, y);
    ofVertex(x + w, y);
    ofVertex(x + w, y + h);
    ofVertex(x, y + h);
    ofEndShape(true);
}

}  // namespace

// Straight alpha means colour is not multiplied by coverage: one 128 layer reads r 255, a 128. Two
// layers accumulate as 128 + 128 * (1 - 128/255), about 191.7, hence 191 within 1.
TEST_F(LayerTest, ReadsBackStraightAlphaWithCoverageAccumulated) {
    ofEnableAlphaBlending();
    const ofPixels px = drawn([] {
        ofFill();
        ofSetColor(255, 255, 255, 128);
        fillRect(0, 0, 100, 100);   // one layer at 50 %
        fillRect(50, 0, 100, 100);  // overlapping: two layers
        ofSetColor(255, 0, 0, 128);
        fillRect(150, 0, 50, 100);  // red alone
    });
    const Rgba one = at(px, 10, 50);
    EXPECT_EQ(one.r, 255);
    EXPECT_EQ(one.g, 255);
    EXPECT_EQ(one.a, 128);
    const Rgba two = at(px, 75, 50);
    EXPECT_NEAR(two.a, 191, 1);
    EXPECT_NEAR(two.r, 255, 1);
    const Rgba red = at(px, 175, 50);
    EXPECT_EQ(red.a, 128);
    EXPECT_NEAR(red.r, 255, 1);
    EXPECT_EQ(red.g, 0);
}

// The mode set outside the layer is additive, but shapes and text inside it must still accumulate
// source-over. Afterwards, both the mode and the GL factors (SRC_ALPHA, ONE) must be as they were.
TEST_F(LayerTest, AdditiveModeOutsideLeavesShapesAndTextAlphaBlendedInside) {
    ofEnableBlendMode(OF_BLENDMODE_ADD);
    // Static because the draw lambda cannot capture; it is loaded once and reused if the test runs
    // again.
    static ofTrueTypeFont font;
    if (!font.isLoaded()) {
        ASSERT_TRUE(font.load(QUORLEX_TEST_FONT, 40));
    }
    const ofPixels px = drawn([] {
        ofFill();
        ofSetColor(255, 255, 255, 128);
        fillRect(0, 0, 60, 100);
        fillRect(0, 0, 60, 100);
        // Text over a half-covered area: still blended source-over.
        font.drawString("\xC3\x89", 100, 80);
        // The same string drawn twice in the same place, so the most covered glyph pixel is two 50
        // % layers, 191, as in the shapes above.
        font.drawString("\xC3\x89", 100, 80);
    });
    EXPECT_NEAR(at(px, 30, 50).a, 191, 1);  // additive would leave 128
    int maxAlpha = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x) maxAlpha = std::max(maxAlpha, at(px, x, y).a);
    EXPECT_NEAR(maxAlpha, 191, 1);  // two 50 % glyph layers

    // The mode in force outside the layer is untouched.
    EXPECT_EQ(ofGetBlendMode(), OF_BLENDMODE_ADD);
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE);
}

// Unlike the previous test, additive mode is set inside the layer, where it takes effect: two
// opaque red 100 rectangles add up to 200.
TEST_F(LayerTest, FilledRectangleFollowsTheModeInForce) {
    ofEnableBlendMode(OF_BLENDMODE_ADD);
    const ofPixels px = drawn([] {
        ofEnableBlendMode(OF_BLENDMODE_ADD);
        ofFill();
        ofSetColor(100, 0, 0, 255);
        ofDrawRectangle(0, 0, 50, 50);
        ofDrawRectangle(0, 0, 50, 50);
    });
    EXPECT_NEAR(at(px, 25, 25).r, 200, 1);
}

// Style, line width, blend mode and a translation are set outside, then all changed inside the
// layer; end must restore every one of them. Inside, the viewport must become the layer's 200x100.
TEST_F(LayerTest, BeginAndEndRestoreStyleAndView) {
    ofEnableAlphaBlending();
    ofSetColor(10, 20, 30, 40);
    ofNoFill();
    ofSetLineWidth(2);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLfloat modelview[16];
    ofTranslate(5, 6);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

    fbo.begin();
    GLint inner[4];
    glGetIntegerv(GL_VIEWPORT, inner);
    EXPECT_EQ(inner[2], 200);
    EXPECT_EQ(inner[3], 100);
    ofSetColor(255, 0, 0, 255);
    ofFill();
    ofSetLineWidth(3);
    ofSetPolyMode(OF_POLY_WINDING_NONZERO);
    ofEnableBlendMode(OF_BLENDMODE_ADD);
    ofTranslate(50, 50);
    fbo.end();

    const ofStyle& st = ofGetStyle();
    EXPECT_EQ(st.r, 10);
    EXPECT_EQ(st.a, 40);
    EXPECT_FALSE(st.fill);
    EXPECT_EQ(st.lineWidth, 2);
    // The winding mode set inside does not survive; the value expected here is the default
    // style's.
    EXPECT_EQ(st.polyMode, OF_POLY_WINDING_ODD);
    EXPECT_EQ(st.blendingMode, OF_BLENDMODE_ALPHA);
    GLint after[4];
    glGetIntegerv(GL_VIEWPORT, after);
    EXPECT_EQ(after[2], viewport[2]);
    GLfloat mvAfter[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mvAfter);
    // Elements 12 and 13 of the column-major modelview matrix are the x and y translation, so this
    // shows the inner ofTranslate(50, 50) was undone.
    EXPECT_EQ(mvAfter[12], modelview[12]);
    EXPECT_EQ(mvAfter[13], modelview[13]);
    GLint dstAlpha = 0;
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dstAlpha);
    EXPECT_EQ(dstAlpha, GL_ONE_MINUS_SRC_ALPHA);
    // Undoes the outer ofTranslate(5, 6), which TearDown's style reset does not touch, so the next
    // test starts with an identity modelview.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The expectation is clamping: 1277 gives alpha 255, and -5 gives 0.
TEST_F(LayerTest, ColourAboveRangeIsClampedOpaque) {
    const ofPixels px = drawn([] {
        ofFill();
        ofSetColor(255, 255, 255, 1277);  // 1277 wraps to 253 in 8 bits
        fillRect(0, 0, 50, 50);
        ofSetColor(255, 255, 255, -5);
        fillRect(50, 0, 50, 50);
    });
    EXPECT_EQ(at(px, 25, 25).a, 255);
    EXPECT_EQ(at(px, 75, 25).a, 0);
}

// Row 0 of the read-back is the top of the layer: the band drawn at y 0–10 reads green at y 5, and
// y 95 is empty.
TEST_F(LayerTest, ReadBackIsTopRowFirstAndDrawIsUpright) {
    const ofPixels px = drawn([] {
        ofFill();
        ofSetColor(0, 255, 0, 255);
        fillRect(0, 0, 200, 10);  // a band at the top
    });
    EXPECT_EQ(at(px, 100, 5).g, 255);
    EXPECT_EQ(at(px, 100, 95).a, 0);

    // Drawing the layer into another keeps it upright and straight.
    ofFbo outer;
    outer.allocate(200, 100);
    outer.begin();
    ofClear(0, 0, 0, 0);
    ofSetColor(255, 255, 255, 255);
    // The layer drawn into a second one must keep the band at the top, and its colour must come
    // out at full alpha 255, neither darkened nor multiplied twice.
    fbo.draw(0, 0, 200, 100);
    outer.end();
    ofPixels copy;
    outer.readToPixels(copy);
    EXPECT_EQ(at(copy, 100, 5).g, 255);
    EXPECT_EQ(at(copy, 100, 5).a, 255);
    EXPECT_EQ(at(copy, 100, 95).a, 0);
}

// A star drawn by joining every second vertex of a regular pentagon (steps of 4π/5 from the top,
// at -π/2). Under the default odd winding rule the central pentagon is enclosed twice and stays
// empty. The first vertex lands at (100, 5), so (100, 12) lies inside the top spike.
TEST_F(LayerTest, SelfCrossingCurveLeavesDoublyEnclosedRegionEmpty) {
    const ofPixels px = drawn([] {
        ofFill();
        ofSetColor(255, 255, 255, 255);
        ofTranslate(100, 50);
        ofBeginShape();
        for (int i = 0; i < 5; ++i) {
            const double a = -M_PI / 2 + i * 4 * M_PI / 5;
            ofVertex(static_cast<float>(45 * std::cos(a)), static_cast<float>(45 * std::sin(a)));
        }
        ofEndShape(true);
    });
    EXPECT_EQ(at(px, 100, 52).a, 0);   // the centre pentagon
    EXPECT_EQ(at(px, 100, 12).a, 255);  // inside the top point
}

// With the points p0, p1, p2, p3, p0, p0, the closing edge must join back to p1 in a straight
// line. Translated by 100, that left side lies at x = 80, so x = 81 must be filled and x = 78
// empty. The curved right side reaches past x = 120.
TEST_F(LayerTest, CurveShapeClosesWithAStraightEdge) {
    // Corners as the logo blob uses them; the left side P0-P1 is straight.
    const ofPixels px = drawn([] {
        ofFill();
        ofSetColor(255, 255, 255, 255);
        ofTranslate(100, 10);
        const ofPoint p0(-20, 0), p1(-20, 80), p2(20, 80), p3(20, 0);
        ofBeginShape();
        for (const ofPoint& p : {p0, p1, p2, p3, p0, p0}) ofCurveVertex(p);
        ofEndShape(true);
    });
    for (int y = 20; y <= 70; y += 10) {
        SCOPED_TRACE(y);
        EXPECT_EQ(at(px, 81, y).a, 255);  // just inside x = 80
        EXPECT_EQ(at(px, 78, y).a, 0);    // just outside: no bulge
    }
    // The curved right side bulges past x = 120.
    EXPECT_EQ(at(px, 122, 40).a, 255);
}

// A 2x1 picture, red then blue, is stretched over 200x100, so the left part reads red and the
// right part blue, both opaque. The image is static for the lambda and is cleared at the end so it
// does not outlive the test's GL use.
TEST_F(LayerTest, ImageDrawsStretched) {
    TempBundle bundle(false);
    ofPixels two;
    two.allocate(2, 1, OF_IMAGE_COLOR_ALPHA);
    const unsigned char bytes[] = {255, 0, 0, 255, 0, 0, 255, 255};
    std::copy(bytes, bytes + 8, two.getData());
    ASSERT_TRUE(ofSaveImage(two, bundle.dataFile("two.png")));
    static ofImage image;
    ASSERT_TRUE(image.load(bundle.dataFile("two.png")));
    const ofPixels px = drawn([] {
        ofSetColor(255, 255, 255, 255);
        image.draw(0, 0, 200, 100);
    });
    EXPECT_EQ(at(px, 20, 50).r, 255);
    EXPECT_EQ(at(px, 180, 50).b, 255);
    EXPECT_EQ(at(px, 180, 50).a, 255);
    image.clear();
}

// Saving the layer's bytes as PNG and decoding them must give back every byte unchanged, so
// straight alpha and colour survive export.
TEST_F(LayerTest, ExportedFrameDecodesToTheLayerBytes) {
    TempBundle bundle(false);
    static ofTrueTypeFont font;
    if (!font.isLoaded()) {
        ASSERT_TRUE(font.load(QUORLEX_TEST_FONT, 30));
    }
    const ofPixels px = drawn([] {
        ofSetColor(200, 150, 50, 180);
        font.drawString("Qx", 10, 60);
        ofNoFill();
        ofSetLineWidth(3);
        ofBeginShape();
        ofVertex(100, 10);
        ofVertex(190, 90);
        ofVertex(120, 90);
        ofEndShape(false);
    });
    ASSERT_TRUE(ofSaveImage(px, bundle.dataFile("frame.png")));
    const DecodedPng decoded = decodePng(bundle.dataFile("frame.png"));
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.samples.size(), px.size());
    EXPECT_TRUE(std::equal(decoded.samples.begin(), decoded.samples.end(), px.getData()));
    // Something was drawn, with soft edges.
    int partial = 0;
    // Alpha bytes sit at every fourth index from 3. The draw colour's alpha is 180, so values
    // strictly between 0 and 180 are anti-aliased edge pixels.
    for (std::size_t i = 3; i < px.size(); i += 4) partial += px[i] > 0 && px[i] < 180;
    EXPECT_GT(partial, 10);
}

// An opaque picture skips blending and filtering; what it shows must not
// change, 1:1 or stretched, over whatever lay beneath.
TEST_F(LayerTest, OpaqueTextureDrawsAsTheBlendedOne) {
    static ofTexture texture;
    std::vector<unsigned char> rgba(200 * 100 * 4);
    // Every alpha byte is 255; colour bytes are i * 37 >> 3, truncated to 8 bits.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = (i % 4 == 3) ? 255 : static_cast<unsigned char>(i * 37 >> 3);
    texture.loadData(rgba.data(), 200, 100, GL_RGBA);
    ASSERT_TRUE(ofAllOpaque(rgba.data(), 200 * 100));
    static float scale;
    auto picture = [] {
        ofSetColor(30, 90, 200, 128);
        ofFill();
        ofDrawRectangle(ofRectangle(0, 0, 200, 100));
        ofSetColor(255, 255, 255, 255);
        texture.draw(0, 0, 200 * scale, 100 * scale);
    };
    // Each scale draws the same picture, first with the texture marked translucent and then marked
    // opaque, over a half-transparent blue rectangle; the two read-backs must match byte for byte.
    // scale is static so the lambda can read it.
    for (float s : {1.0f, 0.75f}) {
        scale = s;
        texture.setOpaque(false);
        const ofPixels blended = drawn(picture);
        texture.setOpaque(true);
        const ofPixels opaque = drawn(picture);
        EXPECT_TRUE(std::equal(blended.getData(), blended.getData() + blended.size(), opaque.getData())) << s;
    }
    texture.clear();

    // One alpha of 254 anywhere makes the picture not opaque. Zero in the last pixel alone shows
    // every pixel is checked. A count of 3 looks at the first three pixels only, so it is still
    // true.
    rgba[4 * 777 + 3] = 254;
    EXPECT_FALSE(ofAllOpaque(rgba.data(), 200 * 100));
    rgba[4 * 777 + 3] = 255;
    rgba[4 * (200 * 100 - 1) + 3] = 0;  // the last pixel alone
    EXPECT_FALSE(ofAllOpaque(rgba.data(), 200 * 100));
    EXPECT_TRUE(ofAllOpaque(rgba.data(), 3));
}

// A picture put up in bands shows what one texture of it shows, 1:1,
// magnified (where a band's edge would show as a seam if filtering stopped
// there) and shrunk, opaque or not.
TEST_F(LayerTest, BandedTextureDrawsAsOneTexture) {
    static ofPixels picture;
    picture.allocate(50, 25, OF_IMAGE_COLOR_ALPHA);
    static ofTexture whole;
    static ofBandedTexture bands;
    static ofRectangle where;
    for (const bool opaque : {true, false}) {
        for (std::size_t i = 0; i < picture.size(); ++i) {
            // Opaque runs use alpha 255; translucent ones use 60 + i % 190, which ranges from 60
            // to 249. Colour bytes are i * 53 >> 2, truncated.
            picture[i] = (i % 4 == 3) ? (opaque ? 255 : static_cast<unsigned char>(60 + i % 190))
                                      : static_cast<unsigned char>(i * 53 >> 2);
        }
        whole.loadData(picture);
        whole.setOpaque(opaque);
        bands.setup(50, 25, 7);
        bands.setOpaque(opaque);
        int uploads = 1;
        while (!bands.uploadNextBand(picture)) ++uploads;
        EXPECT_EQ(uploads, 4);
        ASSERT_EQ(bands.getNumBands(), 4u);
        // 1:1, four times magnified, fractional position and size, and shrunk to 0.75.
        for (const ofRectangle& r : {ofRectangle(0, 0, 50, 25), ofRectangle(0, 0, 200, 100),
                                     ofRectangle(3.3f, 2.1f, 170.5f, 83.2f), ofRectangle(10, 10, 37.5f, 18.75f)}) {
            SCOPED_TRACE(std::to_string(opaque) + " " + std::to_string(r.width));
            where = r;
            const ofPixels one = drawn([] {
                ofSetColor(255, 255, 255, 255);
                whole.draw(where.x, where.y, where.width, where.height);
            });
            const ofPixels banded = drawn([] {
                ofSetColor(255, 255, 255, 255);
                bands.draw(where.x, where.y, where.width, where.height);
            });
            int worst = 0;
            // The largest difference over all bytes must be zero, so any seam or rounding
            // difference between bands and the whole texture fails.
            for (std::size_t i = 0; i < one.size(); ++i) worst = std::max(worst, std::abs(one[i] - banded[i]));
            EXPECT_EQ(worst, 0);
        }
    }
    whole.clear();
    bands.clear();
}

TEST_F(LayerTest, SmoothedStripHasOneAlphaAlongItsCentreLineWhateverItsSegments) {
    // A small circle in 0.6 px segments, back on its start as a traced
    // contour is, at a translucent colour: a pixel blended twice would show.
    for (const int alpha : {255, 128}) {
        SCOPED_TRACE(alpha);
        // Radius 10 in 100 steps gives segments of 2π * 10 / 100, about 0.63 px; i % 100 makes the
        // 101st point equal the first. Statics hold the points and alpha for the lambda.
        static std::vector<ofPoint> circle;
        circle.clear();
        for (int i = 0; i <= 100; ++i) {
            const double a = 2 * M_PI * (i % 100) / 100.0;
            circle.emplace_back(static_cast<float>(50 + 10 * std::cos(a)), static_cast<float>(50 + 10 * std::sin(a)));
        }
        static int drawAlpha;
        drawAlpha = alpha;
        const ofPixels px = drawn([] {
            ofNoFill();
            ofSetLineWidth(3);
            ofSetColor(40, 200, 90, drawAlpha);
            ofBeginShape();
            for (const ofPoint& p : circle) ofVertex(p);
            ofEndShape(false);
        });
        // At each vertex, on the line's centre, alpha must be the draw alpha within 1. A pixel
        // blended twice where segments overlap would read higher at 128.
        for (const ofPoint& p : circle) {
            const Rgba c = at(px, static_cast<int>(p.x), static_cast<int>(p.y));
            ASSERT_NEAR(c.a, alpha, 1) << p.x << "," << p.y;
            ASSERT_NEAR(c.g, 200, 1);
        }
        // About a pixel of soft edge, nothing further out.
        EXPECT_EQ(at(px, 50, 50 - 13).a, 0);
        EXPECT_EQ(at(px, 50, 50).a, 0);
        EXPECT_GT(at(px, 50, 50 - 12).a, 0);
        EXPECT_LT(at(px, 50, 50 - 12).a, alpha);
    }
}

// Nothing draws with a depth or stencil test; a buffer for either would only
// be cleared every frame for nothing. The window keeps its alpha and the
// layer its 8-bit colour, which composition and export rely on.
TEST_F(LayerTest, WindowAndLayerHoldColourOnly) {
    struct Target {
        const char* name;
        GLuint framebuffer;
        GLint alphaBits;
    } const targets[] = {{"window", 0, 8}, {"layer", fbo.getFramebuffer(), 8}};
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        GLint depth = -1, stencil = -1, red = 0, alpha = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        glGetIntegerv(GL_RED_BITS, &red);
        glGetIntegerv(GL_ALPHA_BITS, &alpha);
        EXPECT_EQ(depth, 0);
        EXPECT_EQ(stencil, 0);
        EXPECT_EQ(red, 8);
        EXPECT_EQ(alpha, t.alphaBits);
    }
    // Restores the binding that was current before, so the checks leave the framebuffer state as
    // they found it.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}
