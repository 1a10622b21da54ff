// Every drawing call and layer pass leaves the GL state it found: one row
// per call, run from two starting states (plain defaults in the window, and
// inside a layer with every piece moved off its default), each compared
// value by value with a snapshot read straight from GL.

#include <gtest/gtest.h>
#include <GL/glew.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GlContext.h"
#include "TempBundle.h"
#include "TestClip.h"
#include "ofBandedTexture.h"
#include "ofFbo.h"
#include "ofFboReadback.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofPath.h"
#include "ofPolyline.h"
#include "ofTexture.h"
#include "ofTrueTypeFont.h"
#include "ofVideoPlayer.h"

namespace {

using Snapshot = std::map<std::string, std::vector<double>>;

// Reads `count` values of one integer state and widens them to doubles, so integer, float and flag
// state all fit one comparable type. `count` must be as many values as GL writes for that name: 4
// for the viewport and scissor box, 1 otherwise.
std::vector<double> integers(GLenum name, int count = 1) {
    std::vector<GLint> v(static_cast<std::size_t>(count));
    glGetIntegerv(name, v.data());
    return {v.begin(), v.end()};
}

// Same as integers for float state. The matrices need 16 values and the colours 4.
std::vector<double> floats(GLenum name, int count = 1) {
    std::vector<GLfloat> v(static_cast<std::size_t>(count));
    glGetFloatv(name, v.data());
    return {v.begin(), v.end()};
}

// A capability becomes one value, 1 or 0, so on/off changes show in the same diff as numbers.
std::vector<double> enabled(GLenum cap) { return {glIsEnabled(cap) ? 1.0 : 0.0}; }

// The client array pointer becomes its address as a number. A call that leaves a vertex or texture
// coordinate pointer aimed at its own data then shows as a changed value.
std::vector<double> pointer(GLenum name) {
    void* p = nullptr;
    glGetPointerv(name, &p);
    return {static_cast<double>(reinterpret_cast<std::uintptr_t>(p))};
}

// Everything a drawing unit sets (blend, texture units, pixel stores,
// framebuffer and view, line state, clear colour, client arrays) and the
// style, read without changing anything but the active unit, which it puts
// back.
Snapshot snapshot(const std::map<std::string, GLuint>& textures) {
    // Keys are readable names so differences can print them. std::map keeps them sorted, so before
    // and after walk in the same order.
    Snapshot s;
    s["blend"] = enabled(GL_BLEND);
    s["blend src rgb"] = integers(GL_BLEND_SRC_RGB);
    s["blend dst rgb"] = integers(GL_BLEND_DST_RGB);
    s["blend src alpha"] = integers(GL_BLEND_SRC_ALPHA);
    s["blend dst alpha"] = integers(GL_BLEND_DST_ALPHA);
    s["blend equation rgb"] = integers(GL_BLEND_EQUATION_RGB);
    s["blend equation alpha"] = integers(GL_BLEND_EQUATION_ALPHA);
    s["current colour"] = floats(GL_CURRENT_COLOR, 4);
    s["active texture unit"] = integers(GL_ACTIVE_TEXTURE);
    s["client active texture unit"] = integers(GL_CLIENT_ACTIVE_TEXTURE);
    // Saved because the loop below switches units. It is put back at the end so the call and the
    // second snapshot see the unit the start state chose.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // Only units 0 and 1 are read: the two units movedState moves off their defaults.
    for (int unit = 0; unit < 2; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        const std::string u = "unit " + std::to_string(unit) + " ";
        s[u + "texture 2D"] = enabled(GL_TEXTURE_2D);
        s[u + "binding"] = integers(GL_TEXTURE_BINDING_2D);
        GLint env = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
        s[u + "env mode"] = {static_cast<double>(env)};
    }
    // The filters of the textures the rows draw, which 1:1 drawing changes
    // for a while (on unit 0, whose binding is read above).
    glActiveTexture(GL_TEXTURE0);
    // Unit 0's binding is saved because the filter loop binds each texture in turn; it is rebound
    // once the filters are read.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    for (const auto& [name, id] : textures) {
        GLint min = 0, mag = 0;
        glBindTexture(GL_TEXTURE_2D, id);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        s[name + " filters"] = {static_cast<double>(min), static_cast<double>(mag)};
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glActiveTexture(static_cast<GLenum>(active));
    s["scissor test"] = enabled(GL_SCISSOR_TEST);
    s["scissor box"] = integers(GL_SCISSOR_BOX, 4);
    s["unpack alignment"] = integers(GL_UNPACK_ALIGNMENT);
    s["unpack row length"] = integers(GL_UNPACK_ROW_LENGTH);
    s["pack alignment"] = integers(GL_PACK_ALIGNMENT);
    s["pack row length"] = integers(GL_PACK_ROW_LENGTH);
    s["pixel pack buffer"] = integers(GL_PIXEL_PACK_BUFFER_BINDING);
    s["pixel unpack buffer"] = integers(GL_PIXEL_UNPACK_BUFFER_BINDING);
    s["array buffer"] = integers(GL_ARRAY_BUFFER_BINDING);
    // In the moved start these hold the outer layer's framebuffer. A pass that unbinds to 0
    // instead of rebinding what it found shows here.
    s["draw framebuffer"] = integers(GL_DRAW_FRAMEBUFFER_BINDING);
    s["read framebuffer"] = integers(GL_READ_FRAMEBUFFER_BINDING);
    s["viewport"] = integers(GL_VIEWPORT, 4);
    s["matrix mode"] = integers(GL_MATRIX_MODE);
    s["projection"] = floats(GL_PROJECTION_MATRIX, 16);
    s["modelview"] = floats(GL_MODELVIEW_MATRIX, 16);
    // The stack depths catch an unmatched push or pop in a drawing call, even when the matrices
    // themselves come out equal.
    s["projection stack depth"] = integers(GL_PROJECTION_STACK_DEPTH);
    s["modelview stack depth"] = integers(GL_MODELVIEW_STACK_DEPTH);
    s["attrib stack depth"] = integers(GL_ATTRIB_STACK_DEPTH);
    s["client attrib stack depth"] = integers(GL_CLIENT_ATTRIB_STACK_DEPTH);
    s["line width"] = floats(GL_LINE_WIDTH);
    s["line smooth"] = enabled(GL_LINE_SMOOTH);
    s["multisample"] = enabled(GL_MULTISAMPLE);
    s["clear colour"] = floats(GL_COLOR_CLEAR_VALUE, 4);
    s["vertex array"] = enabled(GL_VERTEX_ARRAY);
    s["texture coordinate array"] = enabled(GL_TEXTURE_COORD_ARRAY);
    s["colour array"] = enabled(GL_COLOR_ARRAY);
    s["vertex array pointer"] = pointer(GL_VERTEX_ARRAY_POINTER);
    s["texture coordinate array pointer"] = pointer(GL_TEXTURE_COORD_ARRAY_POINTER);
    // The style behind it, which a layer pass also puts back.
    const ofStyle& st = ofGetStyle();
    // The style's colour and settings as doubles, compared like GL state so a layer pass that
    // loses the caller's style is caught.
    s["style colour"] = {st.r, st.g, st.b, st.a};
    s["style fill, smoothing, antialiasing"] = {double(st.fill), double(st.smoothing), double(st.antialiasing)};
    s["style line width, blend mode, winding"] = {st.lineWidth, double(st.blendingMode), double(st.polyMode)};
    return s;
}

// Walks every key of before and looks up the same key in after. Both come from snapshot with the
// same texture map, so the keys match. Each changed entry prints as name, old values, arrow, new
// values; for example line width 4 going to 1 gives "\n  line width: 4  -> 1". Identical snapshots
// give the empty string, so the test's EXPECT_EQ with "" prints the whole list on failure.
std::string differences(const Snapshot& before, const Snapshot& after) {
    std::ostringstream out;
    for (const auto& [name, values] : before) {
        const std::vector<double>& now = after.at(name);
        if (now == values) continue;
        out << "\n  " << name << ":";
        for (double v : values) out << ' ' << v;
        out << "  ->";
        for (double v : now) out << ' ' << v;
    }
    return out.str();
}

// What the rows draw with, made once for the whole table.
struct Resources {
    // Folder for the saved picture and clip. As a member it lives as long as the static Resources,
    // so the paths stay valid for every row.
    TempBundle dir{false};
    ofTrueTypeFont font;
    ofTexture texture;
    ofTexture opaque;
    ofFbo layer;
    ofFbo outer;  // the layer the second starting state draws in
    ofFboReadback readback{2};  // kept, so its buffers outlive each row
    // Two 1 x 1 textures that movedState binds on units 0 and 1. A restore that binds 0 instead of
    // what it found changes a binding entry.
    GLuint spare[2] = {0, 0};
    std::string imagePath;
    std::string moviePath;
    // Each run of the "glyph new to the atlas" row takes the next code point: 0x0410 in the plain
    // start, 0x0411 in the moved one. Each draw therefore asks the font for a glyph it has not
    // drawn before.
    std::uint32_t nextFreshCodePoint = 0x0410;  // Cyrillic: not loaded up front

    // Makes textures, layers and spare GL names, so it needs a current context. The test calls
    // resources() only after REQUIRE_GL.
    Resources() {
        font.load(QUORLEX_TEST_FONT, 24);
        // Every byte is 200, alpha included, so this texture is translucent. The opaque one below
        // is all 255 and flagged opaque.
        const std::vector<unsigned char> rgba(16 * 16 * 4, 200);
        texture.loadData(rgba.data(), 16, 16, GL_RGBA);
        opaque.loadData(std::vector<unsigned char>(16 * 16 * 4, 255).data(), 16, 16, GL_RGBA);
        opaque.setOpaque(true);
        layer.allocate(64, 32);
        outer.allocate(200, 120);
        // Each spare gets a 1 x 1 RGBA image so it is a real texture with its own filters and
        // size.
        glGenTextures(2, spare);
        for (GLuint id : spare) {
            glBindTexture(GL_TEXTURE_2D, id);
            const unsigned char texel[4] = {1, 2, 3, 4};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        }
        // Leaves the active unit with no texture, so building the resources does not disturb the
        // first row's baseline.
        glBindTexture(GL_TEXTURE_2D, 0);
        // An 8 x 6 RGBA picture, its contents never set, saved as the file the image rows load.
        ofPixels px;
        px.allocate(8, 6, OF_IMAGE_COLOR_ALPHA);
        imagePath = dir.root() + "/picture.png";
        ofSaveImage(px, imagePath);
        moviePath = dir.root() + "/clip.mov";
        // A 32 x 16 clip of 0.2 s for the video row.
        TestClip clip;
        clip.width = 32;
        clip.height = 16;
        clip.seconds = 0.2;
        makeTestClip(moviePath, clip);
    }
};

// Function-local static: built on the first call and shared by every row and both starts until the
// program exits.
Resources& resources() {
    static Resources r;
    return r;
}

// The defaults every row starts from in the window.
void plainDefaults() {
    // The window's framebuffer is bound first, so the style, scissor and screen set-up below apply
    // to the window and not to a layer left bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ofSetStyle(ofStyle());
    // Counts down so unit 0, the default, is the one left active.
    for (int unit = 1; unit >= 0; --unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_SCISSOR_TEST);
    // Scissor box set to the whole viewport, the same each row, so a call that rewrites it differs
    // from the baseline.
    glScissor(0, 0, ofGetViewportWidth(), ofGetViewportHeight());
    glClearColor(0, 0, 0, 0);
    ofSetupScreen();
}

// Inside a layer, with every piece of state a drawing unit touches away
// from its default: a restore that writes a default instead of what it
// read, or writes nothing, shows here.
void movedState() {
    // The outer layer is begun first, so every change below is made inside it. leaveMovedState
    // ends it once the row is compared.
    Resources& r = resources();
    r.outer.begin();
    // Blend mode, line width, antialiasing and colour are all moved off the ofStyle() defaults.
    ofEnableBlendMode(OF_BLENDMODE_ADD);
    ofSetLineWidth(2.5f);
    ofEnableAntiAliasing();
    ofSetColor(10, 20, 30, 40);
    // Behind the style's back: drawing that sets these from the style
    // must still put back what it found.
    glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
    // 4 differs from the style's 2.5. A restore that writes the style's width instead of what GL
    // held shows as 4 going to 2.5.
    glLineWidth(4.0f);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, r.spare[0]);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, r.spare[1]);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 5);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_PACK_ROW_LENGTH, 3);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_SCISSOR_TEST);
    // A box inside the 200 x 120 outer layer, neither at the origin nor full size.
    glScissor(1, 2, 180, 110);
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    // An offset viewport, so a restore that writes the layer's full size or the window's viewport
    // is caught.
    glViewport(3, 4, 150, 90);
    // Makes the modelview non-identity, so a call that resets or loses the matrix differs.
    ofTranslate(7, 8);
}

// Ends the layer begun in movedState.
void leaveMovedState() { resources().outer.end(); }

// enter runs after plainDefaults and before the row's style. leave runs after the comparison.
struct Start {
    const char* name;
    void (*enter)();
    void (*leave)();
};

// The plain start's lambdas capture nothing, so they convert to the plain function pointers Start
// holds.
const Start kStarts[] = {
    {"plain", [] {}, [] {}},
    {"moved", movedState, leaveMovedState},
};

// style runs before the first snapshot, so its changes become part of the baseline and are not
// counted against the call.
struct Row {
    const char* name;
    std::function<void()> style;  // style the call draws with (not compared)
    std::function<void()> call;
};

// Four points that zigzag, shared by every polyline and curve row.
std::vector<ofPoint> zigzag() { return {{5, 5}, {40, 10}, {10, 30}, {60, 35}}; }

ofPolyline polyline(bool closed) {
    ofPolyline line;
    line.addVertices(zigzag());
    line.setClosed(closed);
    return line;
}

// Style set-ups for the rows. Each row starts from plainDefaults, so a row's style never carries
// into the next.
const auto kNoStyle = [] {};
const auto kFill = [] { ofFill(); };
const auto kOutline = [] { ofNoFill(); };
const auto kSmoothOutline = [] {
    ofNoFill();
    ofEnableSmoothing();
    ofSetLineWidth(3);
};
const auto kSmooth = [] { ofEnableSmoothing(); };
const auto kOpaqueColour = [] { ofSetColor(255, 255, 255); };

// Rebuilt for each start. Lambdas capture r by reference, which stays valid because Resources is
// static.
std::vector<Row> rows() {
    Resources& r = resources();
    return {
        {"clear", kNoStyle, [] { ofClear(1, 2, 3, 4); }},
        {"background", kNoStyle, [] { ofBackground(ofColor(9, 8, 7, 255)); }},
        {"matrix push, translate, pop", kNoStyle, [] {
             // Push, translate and pop must leave matrices and stack depths exactly as found.
             ofPushMatrix();
             ofTranslate(3, 4);
             ofPopMatrix();
         }},
        {"filled rectangle", kFill, [] { ofDrawRectangle(2, 3, 40, 20); }},
        {"outlined rectangle, plain lines", kOutline, [] { ofDrawRectangle(2, 3, 40, 20); }},
        {"outlined rectangle, smoothed", kSmoothOutline, [] { ofDrawRectangle(2, 3, 40, 20); }},
        {"polyline, plain", kOutline, [] { ofDrawPolyline(polyline(false)); }},
        {"polyline, smoothed", kSmoothOutline, [] { ofDrawPolyline(polyline(false)); }},
        {"closed polyline, smoothed", kSmoothOutline, [] { ofDrawPolyline(polyline(true)); }},
        {"filled contours", kFill, [] { ofDrawContours({polyline(true)}, OF_POLY_WINDING_ODD, true); }},
        {"filled contours, smoothed", [] { ofFill(); ofEnableSmoothing(); },
         [] { ofDrawContours({polyline(true)}, OF_POLY_WINDING_NONZERO, true); }},
        {"outlined contours, plain", kOutline, [] { ofDrawContours({polyline(true), polyline(false)}, OF_POLY_WINDING_ODD, false); }},
        {"outlined contours, smoothed", kSmoothOutline,
         [] { ofDrawContours({polyline(true), polyline(false)}, OF_POLY_WINDING_ODD, false); }},
        {"curve shape", kFill, [] {
             ofBeginShape();
             // The first point is added again after the last, then the shape is closed.
             for (const ofPoint& p : zigzag()) ofCurveVertex(p);
             ofCurveVertex(zigzag()[0]);
             ofEndShape(true);
         }},
        {"path", kNoStyle, [] {
             ofPath path;
             path.moveTo(1, 1);
             path.lineTo(30, 2);
             path.lineTo(15, 25);
             path.close();
             path.draw(4, 5);
         }},
        {"texture upload with padded rows", kNoStyle, [] {
             const std::vector<unsigned char> rows(12 * 5, 90);  // 3 pixels in rows of 12 bytes
             ofTexture t;
             // 2 pixels wide is 8 bytes in rows of 12, so the upload must skip 4 bytes a row. Any
             // pixel store it sets for that must be put back.
             t.loadData(rows.data(), 2, 5, GL_RGBA, 12);
             t.loadData(rows.data(), 2, 5, GL_RGBA, 12);  // the same size again: no new texture
         }},
        {"texture draw", kNoStyle, [&r] { r.texture.draw(5, 5, 30, 20); }},
        {"texture draw, smoothed", kSmooth, [&r] { r.texture.draw(5, 5, 30, 20); }},
        {"opaque texture drawn 1:1", kOpaqueColour, [&r] { r.opaque.draw(5, 5, 16, 16); }},
        {"opaque texture stretched", kOpaqueColour, [&r] { r.opaque.draw(5, 5, 30, 20); }},
        {"text", kNoStyle, [&r] { r.font.drawString("Ag\xC3\xA9", 5, 30); }},
        {"text with a glyph new to the atlas", kNoStyle, [&r] {
             // Post-increment, so the next run asks for a different glyph.
             r.font.drawString(ofUTF8FromCodePoint(r.nextFreshCodePoint++), 5, 30);
         }},
        {"layer allocate", kNoStyle, [] {
             // f is destroyed at the end of the lambda, so both allocation and release happen
             // between the two snapshots.
             ofFbo f;
             f.allocate(16, 8);
         }},
        {"layer pass", kNoStyle, [&r] {
             // Style changes inside the pass (colour, winding, smoothing, fill, line width, blend
             // mode) must not leak out once end() returns, since the snapshot compares the style
             // too.
             r.layer.begin();
             ofClear(0, 0, 0, 0);
             ofSetColor(200, 0, 0, 255);
             ofSetPolyMode(OF_POLY_WINDING_NONZERO);
             ofEnableSmoothing();
             ofNoFill();
             ofSetLineWidth(3);
             ofDrawPolyline(polyline(false));
             ofFill();
             ofDrawRectangle(1, 1, 5, 5);
             r.font.drawString("Q", 2, 20);
             ofEnableBlendMode(OF_BLENDMODE_ALPHA);
             r.layer.end();
         }},
        {"layer pass without screen set-up", kNoStyle, [&r] {
             r.layer.begin(false);
             ofDrawRectangle(1, 1, 5, 5);
             r.layer.end();
         }},
        {"layer draw", kNoStyle, [&r] { r.layer.draw(0, 0, 100, 50); }},
        {"layer region drawn", kNoStyle, [&r] { r.layer.drawRegion(ofRectangle(2, 3, 20, 10)); }},
        {"layer region cleared", kNoStyle, [&r] {
             r.layer.begin();
             r.layer.clearRegion(ofRectangle(2, 3, 20, 10));
             r.layer.end();
         }},
        {"layer read back through pixel buffers", kNoStyle, [&r] {
             // A negative slot means the read failed. ASSERT in a lambda returns from the lambda
             // only, so the state is still compared.
             const int slot = r.readback.read(r.layer);
             ASSERT_GE(slot, 0);
             EXPECT_NE(r.readback.map(slot), nullptr);
             r.readback.release(slot);
         }},
        {"pixel-buffer reader gone with a slot mapped", kNoStyle, [&r] {
             // A local reader destroyed at the end of the lambda with its slot still mapped. Its
             // teardown must leave state as found too.
             ofFboReadback readback(1);
             const int slot = readback.read(r.layer);
             ASSERT_GE(slot, 0);
             readback.map(slot);
         }},
        {"layer read back", kNoStyle, [&r] {
             ofPixels px;
             r.layer.readToPixels(px);
         }},
        {"image load and draw", kNoStyle, [&r] {
             ofImage image;
             ASSERT_TRUE(image.load(r.imagePath));
             image.draw(0, 0, 40, 30);
         }},
        {"banded texture upload and draw", kNoStyle, [] {
             ofPixels px;
             px.allocate(8, 6, OF_IMAGE_COLOR_ALPHA);
             ofBandedTexture bands;
             bands.setup(8, 6, 2);
             // Uploads band after band until uploadNextBand returns true.
             while (!bands.uploadNextBand(px)) {
             }
             bands.draw(0, 0, 40, 30);
         }},
        {"opaque banded texture drawn 1:1 and stretched", kOpaqueColour, [] {
             ofPixels px;
             px.allocate(8, 6, OF_IMAGE_COLOR_ALPHA);
             for (std::size_t i = 0; i < px.size(); ++i) px[i] = 255;
             ofBandedTexture bands;
             bands.setup(8, 6, 2);
             bands.setOpaque(true);
             while (!bands.uploadNextBand(px)) {
             }
             // 8 x 6 drawn at 8 x 6 is 1:1; the second draw stretches it.
             bands.draw(5, 5, 8, 6);
             bands.draw(5, 5, 30, 20);
         }},
        {"image loaded in the background and drawn", kNoStyle, [&r] {
             ofImage image;
             image.loadInBackground(r.imagePath);
             // A 30 s deadline: a decode that never finishes fails the EXPECT below instead of
             // hanging the test.
             const auto decoding = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             do {
                 image.update(0);
             } while (!image.isAllocated() && std::chrono::steady_clock::now() < decoding);
             EXPECT_TRUE(image.isAllocated());
             image.draw(0, 0, 40, 30);
         }},
        {"video load, update and draw", kNoStyle, [&r] {
             ofVideoPlayer player;
             ASSERT_TRUE(player.load(r.moviePath));
             player.play();
             // The first picture is due once the player's thread has it:
             // uploaded here.
             const auto opening = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             do {
                 // Polls until a new frame has been uploaded or the deadline passes.
                 player.update();
             } while (!player.isFrameNew() && std::chrono::steady_clock::now() < opening);
             EXPECT_TRUE(player.isFrameNew());
             player.draw(0, 0, 40, 30);
         }},
    };
}

}  // namespace

TEST(GlState, EveryDrawingCallAndLayerPassLeavesTheStateItFound) {
    REQUIRE_GL();
    Resources& r = resources();
    ASSERT_TRUE(r.font.isLoaded());
    ASSERT_TRUE(r.layer.isAllocated());
    ASSERT_TRUE(r.outer.isAllocated());
    for (const Start& start : kStarts) {
        for (const Row& row : rows()) {
            // Failure output names the start and the row, as in "moved / layer pass".
            SCOPED_TRACE(std::string(start.name) + " / " + row.name);
            // Order per row: defaults, enter the start, apply the row's style, drain errors,
            // snapshot, call, snapshot, check errors, leave.
            plainDefaults();
            start.enter();
            row.style();
            // Drains errors left by set-up, so the check after the call sees only errors raised by
            // the call or the snapshots.
            while (glGetError() != GL_NO_ERROR) {
            }
            // Texture ids are read fresh each row, and the same map feeds both snapshots so their
            // keys match.
            const std::map<std::string, GLuint> textures{{"texture", r.texture.getTextureId()},
                                                         {"opaque texture", r.opaque.getTextureId()},
                                                         {"layer", r.layer.getTexture().getTextureId()}};
            const Snapshot before = snapshot(textures);
            row.call();
            const Snapshot after = snapshot(textures);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            EXPECT_EQ(differences(before, after), "");
            start.leave();
        }
    }
    // Leaves the window in its defaults after the last row.
    plainDefaults();
}
