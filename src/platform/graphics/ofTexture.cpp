/*
 * Wraps one GL 2D texture name with its size and format. allocate creates linear-filtered,
 * edge-clamped storage. loadData reallocates only when the size or pixel layout changes, then
 * uploads with glTexSubImage2D. The draw functions emit immediate-mode quads whose row order
 * follows bottomUp_. Binding, blend mode, unpack row length and filtering are set through ofgl
 * scope objects held for the length of each call.
 */
#include "ofTexture.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <optional>
#include <utility>

#include "ofAppGLFWWindow.h"
#include "ofGLState.h"

namespace {

// Anything not listed here, GL_RGBA8 included, is uploaded as GL_RGBA.
GLenum pixelFormatFor(int internalFormat) {
    switch (internalFormat) {
        case GL_RGB:
        case GL_RGB8: return GL_RGB;
        case GL_ALPHA:
        case GL_ALPHA8: return GL_ALPHA;
        case GL_LUMINANCE:
        case GL_LUMINANCE8: return GL_LUMINANCE;
        case GL_LUMINANCE_ALPHA:
        case GL_LUMINANCE8_ALPHA8: return GL_LUMINANCE_ALPHA;
        default: return GL_RGBA;
    }
}

// Used to turn a row stride in bytes into a row length in pixels.
int bytesPerPixel(int glFormat) {
    switch (pixelFormatFor(glFormat)) {
        case GL_RGB: return 3;
        case GL_ALPHA:
        case GL_LUMINANCE: return 1;
        case GL_LUMINANCE_ALPHA: return 2;
        default: return 4;
    }
}

}  // namespace

ofTexture::~ofTexture() { clear(); }

ofTexture::ofTexture(ofTexture&& other) noexcept { *this = std::move(other); }

ofTexture& ofTexture::operator=(ofTexture&& other) noexcept {
    if (this != &other) {
        clear();
        // The source gives up its name, so its destructor cannot delete it. The format flags are
        // copied as they stand.
        id_ = std::exchange(other.id_, 0u);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        internalFormat_ = other.internalFormat_;
        bottomUp_ = other.bottomUp_;
        opaque_ = other.opaque_;
    }
    return *this;
}

void ofTexture::clear() {
    // Without a current context the name is dropped without calling glDeleteTextures.
    if (id_ != 0 && of_detail::hasCurrentContext()) glDeleteTextures(1, &id_);
    id_ = 0;
    width_ = height_ = 0;
}

void ofTexture::allocate(int width, int height, int glInternalFormat) {
    clear();
    // A zero or negative size leaves the texture empty, with id 0.
    if (width <= 0 || height <= 0) return;
    glGenTextures(1, &id_);
    ofgl::TextureBindingScope binding(id_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, glInternalFormat, width, height, 0, pixelFormatFor(glInternalFormat),
                 GL_UNSIGNED_BYTE, nullptr);
    width_ = width;
    height_ = height;
    internalFormat_ = glInternalFormat;
}

void ofTexture::loadData(const unsigned char* data, int width, int height, int glFormat) {
    loadData(data, width, height, glFormat, 0);
}

void ofTexture::loadData(const unsigned char* data, int width, int height, int glFormat, int strideBytes) {
    if (!data || width <= 0 || height <= 0) return;
    // Formats are compared by pixel layout, so for example GL_RGB and GL_RGB8 reuse the same
    // storage, and internalFormat_ keeps the value given at allocation.
    if (id_ == 0 || width != width_ || height != height_ || pixelFormatFor(internalFormat_) != pixelFormatFor(glFormat)) {
        allocate(width, height, glFormat);
    }
    ofgl::TextureBindingScope binding(id_);
    // For example, an RGBA upload with 1024-byte rows passes a row length of 256. A stride of 0
    // passes 0.
    ofgl::UnpackScope rows(strideBytes > 0 ? strideBytes / bytesPerPixel(glFormat) : 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, pixelFormatFor(glFormat), GL_UNSIGNED_BYTE, data);
    // Uploaded data is taken as top row first, so drawing does not flip it.
    bottomUp_ = false;
}

void ofTexture::loadData(const ofPixels& pixels) {
    const std::size_t ch = pixels.getNumChannels();
    // 1 channel maps to luminance, 2 to luminance-alpha, 3 to RGB, and any other count to RGBA.
    const int format = ch == 1 ? GL_LUMINANCE : ch == 2 ? GL_LUMINANCE_ALPHA : ch == 3 ? GL_RGB : GL_RGBA;
    loadData(pixels.getData(), static_cast<int>(pixels.getWidth()), static_cast<int>(pixels.getHeight()), format);
}

void ofTexture::drawQuad(float x, float y, float w, float h) const {
    drawQuadRows(x, y, w, h, 0.0f, static_cast<float>(height_));
}

void ofTexture::drawQuadRows(float x, float y, float w, float h, float top, float bottom) const {
    if (id_ == 0 || height_ == 0) return;
    ofgl::TextureDrawScope texturing(id_);
    const float H = static_cast<float>(height_);
    // top and bottom are in texel rows. For example, with a height of 200, rows 50 to 150 give t
    // from 0.25 to 0.75, which becomes 0.75 to 0.25 for a bottom-up texture.
    float t0 = top / H, t1 = bottom / H;
    if (bottomUp_) {
        t0 = 1.0f - t0;
        t1 = 1.0f - t1;
    }
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, t0);
    glVertex2f(x, y);
    glTexCoord2f(1.0f, t0);
    glVertex2f(x + w, y);
    glTexCoord2f(1.0f, t1);
    glVertex2f(x + w, y + h);
    glTexCoord2f(0.0f, t1);
    glVertex2f(x, y + h);
    glEnd();
}

void ofTexture::drawQuadTexels(float x, float y, float w, float h, float sx, float sy) const {
    if (id_ == 0 || width_ == 0 || height_ == 0) return;
    ofgl::TextureDrawScope texturing(id_);
    // sx, sy, w and h are in texels, so with nearest filtering a quad drawn at the texture's size
    // maps one texel to one pixel.
    ofgl::TextureFilterScope unfiltered(GL_NEAREST);
    const float W = static_cast<float>(width_), H = static_cast<float>(height_);
    const float s0 = sx / W, s1 = (sx + w) / W;
    float t0 = sy / H, t1 = (sy + h) / H;
    if (bottomUp_) {
        t0 = 1.0f - t0;
        t1 = 1.0f - t1;
    }
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex2f(x, y);
    glTexCoord2f(s1, t0);
    glVertex2f(x + w, y);
    glTexCoord2f(s1, t1);
    glVertex2f(x + w, y + h);
    glTexCoord2f(s0, t1);
    glVertex2f(x, y + h);
    glEnd();
}

void ofTexture::draw(float x, float y, float w, float h) const {
    if (id_ == 0) return;
    // An opaque texture under a fully opaque colour is drawn without blending. When it sits at an
    // integer position and its own size, it goes through the texel path.
    if (opaque_ && ofGetStyle().a >= 255) {
        ofgl::BlendScope blend(ofgl::BlendScope::Off);
        ofgl::applyColor();
        const bool oneToOne = w == static_cast<float>(width_) && h == static_cast<float>(height_) &&
                              x == std::floor(x) && y == std::floor(y);
        if (oneToOne) drawQuadTexels(x, y, w, h, 0, 0);
        else drawQuad(x, y, w, h);
        return;
    }
    std::optional<ofgl::BlendScope> blend;
    // Otherwise alpha blending is switched on only when style smoothing is set; if it is not, the
    // current blend state stays as it is.
    if (ofGetStyle().smoothing) blend.emplace(ofgl::BlendScope::Alpha);
    ofgl::applyColor();
    drawQuad(x, y, w, h);
}

bool ofAllOpaque(const unsigned char* rgba, std::size_t pixelCount) {
    std::size_t i = 0;
    constexpr std::uint64_t kAlpha = 0xff000000ff000000ull;  // little-endian RGBA pairs
    std::uint64_t all = kAlpha;
    // ANDing the pixels two at a time keeps an alpha byte at 255 only if every pixel so far had
    // alpha 255. An early exit is checked every 512 pairs.
    for (; i + 2 <= pixelCount; i += 2) {
        std::uint64_t v;
        std::memcpy(&v, rgba + i * 4, 8);
        all &= v;
        if ((i & 1023) == 0 && (all & kAlpha) != kAlpha) return false;
    }
    if ((all & kAlpha) != kAlpha) return false;
    // Handles the last pixel of an odd count. A count of 0 returns true.
    for (; i < pixelCount; ++i) {
        if (rgba[i * 4 + 3] != 255) return false;
    }
    return true;
}

int ofGetMaxTextureSize() {
    // A result of 0 means there is no current context.
    if (!of_detail::hasCurrentContext()) return 0;
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}
