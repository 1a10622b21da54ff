#pragma once

// Renderer internals shared by the graphics units; not part of ofMain.
//
// Style calls (colour, blend mode, line width, multisampling) set GL state
// on purpose and keep it. Every other pass that changes GL state puts it
// back: it opens one of the scopes below for each piece it touches, which
// reads the piece on entry, sets what the pass needs and writes the read
// value back on leaving, so a caller's state survives any drawing call even
// where GL held something the style does not say. Only the current colour
// is left at the style's colour. A layer pass spans two calls and keeps
// what it replaced in the captured states at the end of this file.

#include <GL/glew.h>

#include <vector>

#include "ofGraphics.h"

namespace ofgl {

// The drawing target stack: the window at the bottom, bound layers above.
void pushLayerTarget(int width, int height);
void popLayerTarget();
bool drawingIntoLayer();

// Puts the blend mode of the current style into GL for the current target.
void applyBlendMode();
// Sends the current style colour (0-255 scale) to GL; GL clamps it.
void applyColor();

// The blending in force: enable, equations and functions.
struct BlendState {
    GLboolean enabled = GL_FALSE;
    GLint srcRgb = GL_ONE, dstRgb = GL_ZERO, srcAlpha = GL_ONE, dstAlpha = GL_ZERO;
    GLint eqRgb = GL_FUNC_ADD, eqAlpha = GL_FUNC_ADD;

    static BlendState capture();
    void restore() const;
};

// Blending for one draw.
class BlendScope {
public:
    enum Kind {
        // Source-over with straight-alpha sources. Into a layer the alpha
        // channel accumulates coverage (ONE, ONE_MINUS_SRC_ALPHA) so the
        // layer holds premultiplied colour.
        Alpha,
        // Source-over for premultiplied sources (a layer's contents).
        Premultiplied,
        // No blending: the source replaces what lies beneath (opaque
        // pictures drawn in an opaque colour).
        Off,
    };
    explicit BlendScope(Kind kind);
    ~BlendScope();
    BlendScope(const BlendScope&) = delete;
    BlendScope& operator=(const BlendScope&) = delete;

private:
    BlendState saved_;
};

// Fixed-function texturing from `texture` on unit 0 (enabled, bound, colour
// modulated by the current colour), whichever unit was active before.
class TextureDrawScope {
public:
    explicit TextureDrawScope(GLuint texture);
    ~TextureDrawScope();
    TextureDrawScope(const TextureDrawScope&) = delete;
    TextureDrawScope& operator=(const TextureDrawScope&) = delete;

private:
    GLint activeUnit_, binding_, envMode_;
    GLboolean enabled_;
};

// `texture` bound to the active unit's 2-D target, to set it up or upload.
class TextureBindingScope {
public:
    explicit TextureBindingScope(GLuint texture);
    ~TextureBindingScope();
    TextureBindingScope(const TextureBindingScope&) = delete;
    TextureBindingScope& operator=(const TextureBindingScope&) = delete;

private:
    GLint previous_;
};

// The bound 2-D texture sampled with `filter` (minifying and magnifying).
class TextureFilterScope {
public:
    explicit TextureFilterScope(GLint filter);
    ~TextureFilterScope();
    TextureFilterScope(const TextureFilterScope&) = delete;
    TextureFilterScope& operator=(const TextureFilterScope&) = delete;

private:
    GLint min_, mag_;
};

// `buffer` bound to `target` (a pixel pack buffer, for one).
class BufferBindingScope {
public:
    BufferBindingScope(GLenum target, GLuint buffer);
    ~BufferBindingScope();
    BufferBindingScope(const BufferBindingScope&) = delete;
    BufferBindingScope& operator=(const BufferBindingScope&) = delete;

private:
    GLenum target_;
    GLint previous_;
};

// Uploads read rows byte-aligned, `rowLength` pixels apart (0: packed).
class UnpackScope {
public:
    explicit UnpackScope(GLint rowLength = 0);
    ~UnpackScope();
    UnpackScope(const UnpackScope&) = delete;
    UnpackScope& operator=(const UnpackScope&) = delete;

private:
    GLint alignment_, rowLength_;
};

// Read-backs write rows byte-aligned and packed.
class PackScope {
public:
    PackScope();
    ~PackScope();
    PackScope(const PackScope&) = delete;
    PackScope& operator=(const PackScope&) = delete;

private:
    GLint alignment_, rowLength_;
};

// `framebuffer` bound as both draw and read target.
class FramebufferScope {
public:
    explicit FramebufferScope(GLuint framebuffer);
    ~FramebufferScope();
    FramebufferScope(const FramebufferScope&) = delete;
    FramebufferScope& operator=(const FramebufferScope&) = delete;

private:
    GLint previous_;
};

// Clears with this colour (0-1 components).
class ClearColorScope {
public:
    ClearColorScope(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
    ~ClearColorScope();
    ClearColorScope(const ClearColorScope&) = delete;
    ClearColorScope& operator=(const ClearColorScope&) = delete;

private:
    GLfloat previous_[4];
};

// Drawing and clearing limited to the box (window coordinates, rows from
// the bottom).
class ScissorScope {
public:
    ScissorScope(GLint x, GLint y, GLsizei width, GLsizei height);
    ~ScissorScope();
    ScissorScope(const ScissorScope&) = delete;
    ScissorScope& operator=(const ScissorScope&) = delete;

private:
    GLboolean enabled_;
    GLint box_[4];
};

// Plain GL lines of `width` pixels, not smoothed by the driver.
class LineScope {
public:
    explicit LineScope(GLfloat width);
    ~LineScope();
    LineScope(const LineScope&) = delete;
    LineScope& operator=(const LineScope&) = delete;

private:
    GLfloat width_;
    GLboolean smooth_;
};

// Client vertex arrays enabled for one draw; the enables and pointers in
// force before come back.
class ClientArraysScope {
public:
    ClientArraysScope();
    ~ClientArraysScope();
    ClientArraysScope(const ClientArraysScope&) = delete;
    ClientArraysScope& operator=(const ClientArraysScope&) = delete;
};

// The drawing target a layer pass replaces and puts back: framebuffer
// binding, viewport and both matrices (the matrix mode is always left at
// the model-view matrix, which every matrix call works on). Kept across
// calls (a layer's begin() and end()), so it is captured and restored by
// hand.
struct TargetState {
    GLint framebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLfloat projection[16] = {};
    GLfloat modelview[16] = {};

    static TargetState capture();
    void restore() const;
};

// The GL state of the style that drawing calls put back (blending, line
// width) as GL holds it: a layer pass draws with styles of its own and
// puts this back as it found it.
struct StyleState {
    BlendState blend;
    GLfloat lineWidth = 1.0f;

    static StyleState capture();
    void restore() const;
};

// Draws points as `mode` with vertex arrays (positions only) in the current
// colour; the caller sets blending.
void drawPoints(GLenum mode, const std::vector<ofPoint>& points);

}  // namespace ofgl
