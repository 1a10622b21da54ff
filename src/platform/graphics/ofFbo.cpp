/*
 * Keeps an off-screen layer as a framebuffer with one colour texture attached, and moves drawing
 * into it and back out. begin() saves the target, view and style into saved_ and binds the layer;
 * end() puts them back, and clear() calls end() first when drawing is still open. draw() and
 * drawRegion() composite the texture with premultiplied blending. readToPixels() flips the rows
 * and turns them into straight alpha through the shared unpremultiply table.
 */
#include "ofFbo.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ofAppGLFWWindow.h"
#include "ofGLState.h"
#include "ofLog.h"

// What begin() captured; a non-null saved_ marks a layer that is being drawn into.
struct ofFbo::Saved {
    ofgl::TargetState target;
    ofStyle style;
    ofgl::StyleState styleState;
};

namespace {

// table[a][c] = round(c * 255 / a), clamped to 255.
const std::array<std::array<unsigned char, 256>, 256>& unpremultiplyTable() {
    static const auto table = [] {
        std::array<std::array<unsigned char, 256>, 256> t{};
        for (int a = 1; a < 256; ++a) {
            // Rounded division: a 128 and c 64 give (16320 + 64) / 128 = 128; c 200 gives 398,
            // clamped to 255. Row 0 stays zero and is never read.
            for (int c = 0; c < 256; ++c) t[a][c] = static_cast<unsigned char>(std::min(255, (c * 255 + a / 2) / a));
        }
        return t;
    }();
    return table;
}

}  // namespace

void ofUnpremultiplyRGBA(unsigned char* rgba, std::size_t pixelCount) {
    const auto& table = unpremultiplyTable();
    for (std::size_t i = 0; i < pixelCount; ++i) {
        unsigned char* p = rgba + i * 4;
        const unsigned char a = p[3];
        // Full alpha needs no change, and zero alpha has no colour left to recover.
        if (a == 0 || a == 255) continue;
        const auto& row = table[a];
        p[0] = row[p[0]];
        p[1] = row[p[1]];
        p[2] = row[p[2]];
    }
}

ofFbo::ofFbo() = default;

ofFbo::~ofFbo() { clear(); }

void ofFbo::clear() {
    // Without a context, end() could not restore GL state, so the saved state is dropped instead.
    if (!of_detail::hasCurrentContext()) saved_.reset();
    // If drawing is still open, end() runs first, so the previous framebuffer is bound again
    // before this one is deleted.
    if (saved_) end();
    if (fbo_ != 0 && of_detail::hasCurrentContext()) glDeleteFramebuffers(1, &fbo_);
    fbo_ = 0;
    texture_.clear();
    width_ = height_ = 0;
}

void ofFbo::allocate(int width, int height, int internalformat, int numSamples) {
    clear();
    if (numSamples > 0) ofLogWarning("ofFbo") << "allocate(): multisampling is not supported, using 0 samples";
    if (width <= 0 || height <= 0) {
        ofLogError("ofFbo") << "allocate(): invalid size " << width << "x" << height;
        return;
    }
    if (!glGenFramebuffers) {
        ofLogError("ofFbo") << "allocate(): framebuffer objects are not available";
        return;
    }
    texture_.allocate(width, height, internalformat == GL_RGBA ? GL_RGBA8 : internalformat);
    // Marks the texture as holding its bottom row first, which is how the framebuffer writes it.
    texture_.setBottomUp(true);

    glGenFramebuffers(1, &fbo_);
    GLenum status = 0;
    {
        // The scope rebinds whatever framebuffer was bound once the attachment has been checked
        // and cleared.
        ofgl::FramebufferScope bound(fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_.getTextureId(), 0);
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status == GL_FRAMEBUFFER_COMPLETE) {
            // A new layer starts transparent.
            ofgl::ClearColorScope transparent(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ofLogError("ofFbo") << "allocate(): framebuffer incomplete, status 0x" << std::hex << status;
        // On failure both GL objects are removed, and width_ and height_ stay 0.
        glDeleteFramebuffers(1, &fbo_);
        fbo_ = 0;
        texture_.clear();
        return;
    }
    width_ = width;
    height_ = height;
}

void ofFbo::begin(bool setupScreen) {
    if (fbo_ == 0) {
        ofLogError("ofFbo") << "begin(): layer not allocated";
        return;
    }
    // Only one level is allowed: a second begin() before end() would overwrite the saved state.
    if (saved_) {
        ofLogError("ofFbo") << "begin(): already drawing into this layer";
        return;
    }
    saved_ = std::make_unique<Saved>();
    saved_->target = ofgl::TargetState::capture();
    saved_->style = ofGetStyle();
    saved_->styleState = ofgl::StyleState::capture();

    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    ofgl::pushLayerTarget(width_, height_);
    ofgl::applyBlendMode();
    if (setupScreen) ofSetupScreen();
}

void ofFbo::end() {
    if (!saved_) return;
    // The saved target rebinds the earlier framebuffer, viewport and matrices; then the layer
    // target is popped and the style is put back.
    saved_->target.restore();
    ofgl::popLayerTarget();
    ofSetStyle(saved_->style);
    saved_->styleState.restore();
    saved_.reset();
}

void ofFbo::draw(float x, float y, float w, float h) const {
    if (fbo_ == 0) return;
    // The layer holds premultiplied colour: tint with a premultiplied colour
    // and blend source-over for premultiplied sources.
    ofgl::BlendScope blend(ofgl::BlendScope::Premultiplied);
    const ofStyle& st = ofGetStyle();
    // A style of (255, 128, 0, 128) tints with about (0.50, 0.25, 0, 0.50).
    const float a = std::clamp(st.a / 255.0f, 0.0f, 1.0f);
    glColor4f(std::clamp(st.r / 255.0f, 0.0f, 1.0f) * a, std::clamp(st.g / 255.0f, 0.0f, 1.0f) * a,
              std::clamp(st.b / 255.0f, 0.0f, 1.0f) * a, a);
    texture_.drawQuad(x, y, w, h);
    // Puts the GL colour back to the style's colour after the premultiplied tint.
    ofgl::applyColor();
}

void ofFbo::clearRegion(const ofRectangle& region) {
    // Works only between begin() and end(), since glClear acts on the bound framebuffer.
    if (fbo_ == 0 || !saved_ || region.width <= 0 || region.height <= 0) return;
    // GL rows count from the bottom.
    const GLint x = static_cast<GLint>(std::floor(region.x));
    // With a height of 100, region y 10 and region height 20, the box starts at GL row 70 and is
    // ceil(90) - 70 = 20 rows high.
    const GLint y = static_cast<GLint>(std::floor(height_ - (region.y + region.height)));
    ofgl::ScissorScope box(x, y, static_cast<GLsizei>(std::ceil(region.x + region.width) - x),
                           static_cast<GLsizei>(std::ceil(height_ - region.y) - y));
    ofgl::ClearColorScope transparent(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

void ofFbo::drawRegion(const ofRectangle& region, float x, float y) const {
    if (fbo_ == 0 || region.width <= 0 || region.height <= 0) return;
    ofgl::BlendScope blend(ofgl::BlendScope::Premultiplied);
    const ofStyle& st = ofGetStyle();
    const float a = std::clamp(st.a / 255.0f, 0.0f, 1.0f);
    glColor4f(std::clamp(st.r / 255.0f, 0.0f, 1.0f) * a, std::clamp(st.g / 255.0f, 0.0f, 1.0f) * a,
              std::clamp(st.b / 255.0f, 0.0f, 1.0f) * a, a);
    texture_.drawQuadTexels(x, y, region.width, region.height, region.x, region.y);
    ofgl::applyColor();
}

void ofFbo::readToPixels(ofPixels& pixels, int attachmentPoint) const {
    if (fbo_ == 0) {
        ofLogError("ofFbo") << "readToPixels(): layer not allocated";
        return;
    }
    if (attachmentPoint != 0) ofLogWarning("ofFbo") << "readToPixels(): only attachment 0 exists";
    if (pixels.getWidth() != static_cast<std::size_t>(width_) || pixels.getHeight() != static_cast<std::size_t>(height_) ||
        pixels.getNumChannels() != 4) {
        // The buffer is reused when the size and channel count already match.
        pixels.allocate(width_, height_, OF_IMAGE_COLOR_ALPHA);
    }
    {
        ofgl::FramebufferScope bound(fbo_);
        // Alignment 1 keeps rows packed at width * 4 bytes, which matches the stride used below.
        ofgl::PackScope rows;
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.getData());
    }

    // GL rows run bottom up; the caller gets the top row first, straight alpha.
    const std::size_t stride = static_cast<std::size_t>(width_) * 4;
    std::vector<unsigned char> swap(stride);
    unsigned char* data = pixels.getData();
    // Swaps rows in pairs from both ends; the middle row of an odd height stays where it is.
    for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = data + top * stride;
        unsigned char* b = data + bottom * stride;
        std::memcpy(swap.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, swap.data(), stride);
    }
    ofUnpremultiplyRGBA(data, static_cast<std::size_t>(width_) * height_);
}
