/*
 * Scope objects read a piece of fixed-function GL state in the constructor, change it, and write
 * the old value back in the destructor. capture()/restore() pairs do the same for blend, target
 * and style state that ofFbo keeps across begin() and end(). Nested scopes restore correctly only
 * when they end in reverse order of creation, on the thread whose context is current. drawPoints()
 * draws a point list from client memory inside such scopes.
 */
#include "ofGLState.h"

namespace ofgl {

BlendState BlendState::capture() {
    BlendState s;
    s.enabled = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.srcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &s.dstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.srcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &s.dstAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.eqRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s.eqAlpha);
    return s;
}

void BlendState::restore() const {
    glBlendEquationSeparate(static_cast<GLenum>(eqRgb), static_cast<GLenum>(eqAlpha));
    glBlendFuncSeparate(static_cast<GLenum>(srcRgb), static_cast<GLenum>(dstRgb), static_cast<GLenum>(srcAlpha),
                        static_cast<GLenum>(dstAlpha));
    if (enabled) glEnable(GL_BLEND); else glDisable(GL_BLEND);
}

BlendScope::BlendScope(Kind kind) : saved_(BlendState::capture()) {
    if (kind == Off) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Premultiplied sources already carry colour times alpha, so the source factor is ONE.
    if (kind == Premultiplied) {
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else if (drawingIntoLayer()) {
        // Inside a layer, alpha uses ONE so the layer keeps coverage: colour c at alpha 0.5 over
        // empty gives colour 0.5c and alpha 0.5, premultiplied. The plain function below would
        // store an alpha of 0.25 instead.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

BlendScope::~BlendScope() { saved_.restore(); }

TextureDrawScope::TextureDrawScope(GLuint texture) {
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit_);
    // Unit 0 is made active first, because the enable state, binding and environment read next
    // belong to the active unit.
    glActiveTexture(GL_TEXTURE0);
    enabled_ = glIsEnabled(GL_TEXTURE_2D);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding_);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode_);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // MODULATE multiplies each texel by the current colour, which is how draw calls tint a
    // texture.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

TextureDrawScope::~TextureDrawScope() {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode_);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(binding_));
    if (!enabled_) glDisable(GL_TEXTURE_2D);
    // The previous unit is made active again last, after unit 0's own state has been restored.
    glActiveTexture(static_cast<GLenum>(activeUnit_));
}

TextureBindingScope::TextureBindingScope(GLuint texture) {
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
    glBindTexture(GL_TEXTURE_2D, texture);
}

TextureBindingScope::~TextureBindingScope() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_)); }

TextureFilterScope::TextureFilterScope(GLint filter) {
    // Reads and sets the filters of whatever texture is bound to GL_TEXTURE_2D now, so the texture
    // must be bound first.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

TextureFilterScope::~TextureFilterScope() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_);
}

BufferBindingScope::BufferBindingScope(GLenum target, GLuint buffer) : target_(target), previous_(0) {
    GLenum binding = 0;
    switch (target) {
        case GL_PIXEL_PACK_BUFFER: binding = GL_PIXEL_PACK_BUFFER_BINDING; break;
        case GL_PIXEL_UNPACK_BUFFER: binding = GL_PIXEL_UNPACK_BUFFER_BINDING; break;
        // Any other target is looked up as the array buffer binding.
        default: binding = GL_ARRAY_BUFFER_BINDING; break;
    }
    glGetIntegerv(binding, &previous_);
    glBindBuffer(target, buffer);
}

BufferBindingScope::~BufferBindingScope() { glBindBuffer(target_, static_cast<GLuint>(previous_)); }

UnpackScope::UnpackScope(GLint rowLength) {
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Alignment 1 and a row length let an upload take rows out of a wider image; a length of 0
    // means the upload's own width.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
}

UnpackScope::~UnpackScope() {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
}

PackScope::PackScope() {
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment_);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A row length of 0 makes packed rows as long as the read width.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

PackScope::~PackScope() {
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength_);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment_);
}

FramebufferScope::FramebufferScope(GLuint framebuffer) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

FramebufferScope::~FramebufferScope() { glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_)); }

ClearColorScope::ClearColorScope(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previous_);
    glClearColor(r, g, b, a);
}

ClearColorScope::~ClearColorScope() { glClearColor(previous_[0], previous_[1], previous_[2], previous_[3]); }

ScissorScope::ScissorScope(GLint x, GLint y, GLsizei width, GLsizei height) {
    enabled_ = glIsEnabled(GL_SCISSOR_TEST);
    // The box is saved and restored even when the scissor test was off.
    glGetIntegerv(GL_SCISSOR_BOX, box_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
}

ScissorScope::~ScissorScope() {
    glScissor(box_[0], box_[1], box_[2], box_[3]);
    if (!enabled_) glDisable(GL_SCISSOR_TEST);
}

LineScope::LineScope(GLfloat width) {
    smooth_ = glIsEnabled(GL_LINE_SMOOTH);
    glGetFloatv(GL_LINE_WIDTH, &width_);
    // Smoothing is off for the scope; the earlier width and smoothing come back in the destructor.
    glDisable(GL_LINE_SMOOTH);
    glLineWidth(width);
}

LineScope::~LineScope() {
    glLineWidth(width_);
    if (smooth_) glEnable(GL_LINE_SMOOTH);
}

// Saves client vertex-array state, so arrays enabled inside the scope are disabled again.
ClientArraysScope::ClientArraysScope() { glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT); }

ClientArraysScope::~ClientArraysScope() { glPopClientAttrib(); }

TargetState TargetState::capture() {
    TargetState s;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.framebuffer);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
    // Both fixed-function matrices are saved whole, so restore() loads them rather than popping a
    // stack.
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
    return s;
}

void TargetState::restore() const {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
    // Leaves the matrix mode at modelview, whatever it was before.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelview);
}

StyleState StyleState::capture() {
    StyleState s;
    s.blend = BlendState::capture();
    glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
    return s;
}

void StyleState::restore() const {
    blend.restore();
    glLineWidth(lineWidth);
}

void drawPoints(GLenum mode, const std::vector<ofPoint>& points) {
    if (points.empty()) return;
    // glVertexPointer reads three packed floats a point, at a stride of sizeof(ofPoint).
    static_assert(sizeof(ofPoint) == 3 * sizeof(float), "ofPoint must be three packed floats");
    applyColor();
    ClientArraysScope arrays;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(ofPoint), points.data());
    glDrawArrays(mode, 0, static_cast<GLsizei>(points.size()));
}

}  // namespace ofgl
