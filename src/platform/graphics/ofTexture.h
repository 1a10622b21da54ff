#pragma once

#include <GL/glew.h>

#include <cstddef>

#include "ofPixels.h"

// A GL texture owned by this object (deleted with it). Needs a current GL
// context for every call that touches GL.
class ofTexture {
public:
    ofTexture() = default;
    ~ofTexture();
    ofTexture(const ofTexture&) = delete;
    ofTexture& operator=(const ofTexture&) = delete;
    ofTexture(ofTexture&& other) noexcept;
    ofTexture& operator=(ofTexture&& other) noexcept;

    void allocate(int width, int height, int glInternalFormat = GL_RGBA);
    // Uploads rows top first; reallocates when the size or format differs.
    // glFormat: GL_RGBA, GL_RGB, GL_LUMINANCE, GL_LUMINANCE_ALPHA or GL_ALPHA.
    void loadData(const unsigned char* data, int width, int height, int glFormat = GL_RGBA);
    // Rows `strideBytes` apart in memory (0: tightly packed).
    void loadData(const unsigned char* data, int width, int height, int glFormat, int strideBytes);
    void loadData(const ofPixels& pixels);
    // Stretched into the rectangle, first row at the top; blended as the
    // drawing style asks (alpha-blended while smoothing is on).
    void draw(float x, float y, float w, float h) const;
    void draw(float x, float y) const { draw(x, y, getWidth(), getHeight()); }
    bool isAllocated() const { return id_ != 0; }
    void clear();
    float getWidth() const { return static_cast<float>(width_); }
    float getHeight() const { return static_cast<float>(height_); }
    GLuint getTextureId() const { return id_; }
    int getInternalFormat() const { return internalFormat_; }

    // Texture whose first row in memory is the bottom of the picture (a
    // layer's colour buffer); draw() flips it upright.
    void setBottomUp(bool bottomUp) { bottomUp_ = bottomUp; }
    // Every texel has alpha 1 (a video picture): drawn with an opaque colour
    // it covers what lies beneath whatever the blending, so draw() skips
    // blending, and samples without filtering when drawn 1:1.
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool isBottomUp() const { return bottomUp_; }

    // Draws the quad with whatever blend state is in force (callers set it).
    void drawQuad(float x, float y, float w, float h) const;
    // The rows from `top` to `bottom` (texel edges counted from the image's
    // top, whole width) stretched into the rectangle, filtered.
    void drawQuadRows(float x, float y, float w, float h, float top, float bottom) const;
    // The texels of the rectangle (sx, sy, w, h) (rows counted from the
    // image's top) drawn 1:1 at (x, y), sampled without filtering.
    void drawQuadTexels(float x, float y, float w, float h, float sx, float sy) const;

private:
    GLuint id_ = 0;
    int width_ = 0;
    int height_ = 0;
    int internalFormat_ = GL_RGBA;
    bool bottomUp_ = false;
    bool opaque_ = false;
};

// Whether every pixel of the RGBA bytes has alpha 255.
bool ofAllOpaque(const unsigned char* rgba, std::size_t pixelCount);

// The widest and tallest texture this GL takes; 0 without a current context.
int ofGetMaxTextureSize();
