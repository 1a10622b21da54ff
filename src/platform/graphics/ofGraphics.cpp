#include "ofGraphics.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "ofAppGLFWWindow.h"
#include "ofGLState.h"
#include "ofPath.h"
#include "ofPolyline.h"
#include "ofPolylineStroke.h"
#include "ofShapeBuilder.h"
#include "ofTessellator.h"
#include "ofTexture.h"

namespace {

struct Target {
    int width;
    int height;
};

struct RendererState {
    ofStyle style;
    std::vector<ofStyle> styleStack;
    std::vector<Target> layers;
    ofShapeBuilder shape;
};

RendererState& state() {
    static RendererState s;
    return s;
}

// The fringe over which a smoothed line's edges fade out, in pixels.
constexpr float kLineFringe = 1.0f;

// The coverage of a stroke as a small texture, linearly filtered, so the
// fringe costs no extra triangles and no per-vertex colour: across (s) the
// profile, along (t) from nothing (t = 0, beyond an open end) to the
// profile (t = 1). Remade when the width, fringe or strength changes.
class StrokeProfile {
public:
    static constexpr int kTexels = 64;

    GLuint texture(const ofStrokeMesh& mesh) {
        if (!texture_.isAllocated() || mesh.width != width_ || mesh.fringe != fringe_ || mesh.strength != strength_) {
            unsigned char texels[2 * kTexels] = {};
            for (int i = 0; i < kTexels; ++i) {
                const float across = (static_cast<float>(i) + 0.5f) / kTexels;
                const float coverage = mesh.strength * ofStrokeCoverageAcross(across, mesh.width, mesh.fringe);
                texels[kTexels + i] = static_cast<unsigned char>(std::lround(255.0f * std::clamp(coverage, 0.0f, 1.0f)));
            }
            texture_.loadData(texels, kTexels, 2, GL_ALPHA);
            ofgl::TextureBindingScope binding(texture_.getTextureId());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            width_ = mesh.width;
            fringe_ = mesh.fringe;
            strength_ = mesh.strength;
        }
        return texture_.getTextureId();
    }

private:
    ofTexture texture_;
    float width_ = 0.0f;
    float fringe_ = 0.0f;
    float strength_ = 0.0f;
};

// A smoothed line is one stroked mesh (see ofPolylineStroke), drawn
// alpha-blended in the current colour with its coverage from the profile
// texture: every pixel of it is blended once, so its centre line keeps the
// colour's alpha whatever its segment lengths, and no driver's wide-line
// rules come into it.
void drawStroke(const ofStrokeMesh& mesh) {
    if (mesh.indices.empty()) return;
    static std::vector<float> positions, coords;
    const std::size_t n = mesh.vertices.size();
    positions.resize(n * 2);
    coords.resize(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        const ofStrokeVertex& v = mesh.vertices[i];
        positions[2 * i] = v.x;
        positions[2 * i + 1] = v.y;
        coords[2 * i] = v.across;
        coords[2 * i + 1] = 0.25f + 0.5f * v.alpha;  // the centres of the two rows
    }
    static StrokeProfile profile;
    const GLuint texture = profile.texture(mesh);

    ofgl::BlendScope blend(ofgl::BlendScope::Alpha);
    ofgl::TextureDrawScope texturing(texture);
    ofgl::ClientArraysScope arrays;
    ofgl::applyColor();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, positions.data());
    glTexCoordPointer(2, GL_FLOAT, 0, coords.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, mesh.indices.data());
}

// Line drawing. With smoothing on, strips and loops are stroked meshes at
// the style's width; without it, plain GL lines. Everything touched is put
// back afterwards.
void drawLineStrip(bool closed, const std::vector<ofPoint>& points) {
    if (points.size() < 2) return;
    const ofStyle& st = state().style;
    if (st.smoothing) {
        static ofStrokeMesh mesh;
        mesh.clear();
        ofAppendStroke(points, closed, st.lineWidth, kLineFringe, mesh);
        drawStroke(mesh);
        return;
    }
    ofgl::LineScope lines(st.lineWidth);
    ofgl::drawPoints(closed ? GL_LINE_LOOP : GL_LINE_STRIP, points);
}

// Filled triangles, alpha-blended while smoothing is on.
void drawTriangles(const std::vector<ofPoint>& triangles) {
    if (triangles.empty()) return;
    std::optional<ofgl::BlendScope> blend;
    if (state().style.smoothing) blend.emplace(ofgl::BlendScope::Alpha);
    ofgl::drawPoints(GL_TRIANGLES, triangles);
}

void applyStyle() {
    const ofStyle& st = state().style;
    ofgl::applyColor();
    glLineWidth(st.lineWidth);
    ofgl::applyBlendMode();
    if (st.antialiasing) glEnable(GL_MULTISAMPLE); else glDisable(GL_MULTISAMPLE);
}

}  // namespace

namespace ofgl {

void pushLayerTarget(int width, int height) { state().layers.push_back({width, height}); }
void popLayerTarget() {
    if (!state().layers.empty()) state().layers.pop_back();
}
bool drawingIntoLayer() { return !state().layers.empty(); }

void applyBlendMode() {
    switch (state().style.blendingMode) {
        case OF_BLENDMODE_DISABLED:
            // The functions too, so that a style always puts back the same
            // GL state whatever was drawn under another one meanwhile.
            glDisable(GL_BLEND);
            glBlendEquation(GL_FUNC_ADD);
            glBlendFunc(GL_ONE, GL_ZERO);
            return;
        case OF_BLENDMODE_ALPHA:
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_ADD);
            if (drawingIntoLayer()) {
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            } else {
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
            return;
        case OF_BLENDMODE_ADD:
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_ADD);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            return;
    }
}

void applyColor() {
    const ofStyle& st = state().style;
    glColor4f(st.r / 255.0f, st.g / 255.0f, st.b / 255.0f, st.a / 255.0f);
}

}  // namespace ofgl

const ofStyle& ofGetStyle() { return state().style; }

void ofSetStyle(const ofStyle& style) {
    state().style = style;
    applyStyle();
}

void ofPushStyle() { state().styleStack.push_back(state().style); }

void ofPopStyle() {
    auto& stack = state().styleStack;
    if (stack.empty()) return;
    ofStyle top = stack.back();
    stack.pop_back();
    ofSetStyle(top);
}

void ofSetColor(int r, int g, int b, int a) {
    ofStyle& st = state().style;
    st.r = static_cast<float>(r);
    st.g = static_cast<float>(g);
    st.b = static_cast<float>(b);
    st.a = static_cast<float>(a);
    ofgl::applyColor();
}
void ofSetColor(const ofColor& c) { ofSetColor(c.r, c.g, c.b, c.a); }
void ofSetColor(const ofColor& c, int alpha) { ofSetColor(c.r, c.g, c.b, alpha); }
void ofSetColor(int gray) { ofSetColor(gray, gray, gray, 255); }

void ofFill() { state().style.fill = true; }
void ofNoFill() { state().style.fill = false; }

void ofSetLineWidth(float width) {
    state().style.lineWidth = width;
    glLineWidth(width);
}

void ofSetPolyMode(ofPolyWindingMode mode) { state().style.polyMode = mode; }

void ofEnableBlendMode(ofBlendMode mode) {
    state().style.blendingMode = mode;
    ofgl::applyBlendMode();
}
void ofDisableBlendMode() { ofEnableBlendMode(OF_BLENDMODE_DISABLED); }
ofBlendMode ofGetBlendMode() { return state().style.blendingMode; }
void ofEnableAlphaBlending() { ofEnableBlendMode(OF_BLENDMODE_ALPHA); }

void ofEnableSmoothing() { state().style.smoothing = true; }

void ofEnableAntiAliasing() {
    state().style.antialiasing = true;
    glEnable(GL_MULTISAMPLE);
}

void ofClear(float r, float g, float b, float a) {
    ofgl::ClearColorScope clearColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    // Colour only: neither the window nor a layer has a depth or stencil
    // buffer, as nothing draws with those tests.
    glClear(GL_COLOR_BUFFER_BIT);
}

void ofBackground(const ofColor& color) {
    ofClear(color.r, color.g, color.b, color.a);
}
void ofBackground(int r, int g, int b, int a) {
    ofBackground(ofColor(static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b),
                         static_cast<unsigned char>(a)));
}

void ofPushMatrix() {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}
void ofPopMatrix() {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
void ofTranslate(float x, float y, float z) {
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(x, y, z);
}

int ofGetViewportWidth() {
    if (!state().layers.empty()) return state().layers.back().width;
    return of_detail::hasCurrentContext() ? of_detail::framebufferSize().width : 0;
}

int ofGetViewportHeight() {
    if (!state().layers.empty()) return state().layers.back().height;
    return of_detail::hasCurrentContext() ? of_detail::framebufferSize().height : 0;
}

void ofSetupScreenOrtho(float width, float height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, height, 0.0, -1000.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ofSetupScreen() {
    const int w = ofGetViewportWidth();
    const int h = ofGetViewportHeight();
    glViewport(0, 0, w, h);
    ofSetupScreenOrtho(static_cast<float>(w), static_cast<float>(h));
}

void ofBeginShape() { state().shape.begin(); }
void ofVertex(float x, float y) { state().shape.vertex(ofPoint(x, y)); }
void ofVertex(const ofPoint& p) { state().shape.vertex(p); }
void ofCurveVertex(float x, float y) { state().shape.curveVertex(ofPoint(x, y)); }
void ofCurveVertex(const ofPoint& p) { state().shape.curveVertex(p); }

void ofEndShape(bool close) {
    ofPolyline line = state().shape.end(close);
    if (state().style.fill) {
        line.setClosed(true);
        ofDrawContours({line}, state().style.polyMode, true);
    } else {
        ofDrawPolyline(line);
    }
}

void ofDrawPolyline(const ofPolyline& line) {
    drawLineStrip(line.isClosed(), line.getVertices());
}

void ofDrawContours(const std::vector<ofPolyline>& contours, ofPolyWindingMode mode, bool filled) {
    if (filled) {
        drawTriangles(ofTessellate(contours, mode));
    } else if (state().style.smoothing) {
        // One mesh, one draw for all of them.
        static ofStrokeMesh mesh;
        mesh.clear();
        for (const auto& c : contours) ofAppendStroke(c.getVertices(), c.isClosed(), state().style.lineWidth, kLineFringe, mesh);
        drawStroke(mesh);
    } else {
        for (const auto& c : contours) ofDrawPolyline(c);
    }
}

void ofDrawRectangle(float x, float y, float w, float h) {
    const std::vector<ofPoint> corners{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    if (state().style.fill) {
        // Filled rectangles follow the blend mode in force, smoothing or not.
        ofgl::drawPoints(GL_QUADS, corners);
    } else {
        drawLineStrip(true, corners);
    }
}
void ofDrawRectangle(const ofRectangle& r) { ofDrawRectangle(r.x, r.y, r.width, r.height); }
