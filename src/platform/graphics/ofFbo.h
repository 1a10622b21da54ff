#pragma once

#include <GL/glew.h>

#include <memory>

#include "ofGraphics.h"
#include "ofPixels.h"
#include "ofTexture.h"

// An off-screen RGBA layer (8 bits a channel). Drawing between begin() and
// end() goes into it. Inside the layer, alpha blending keeps premultiplied
// colour with coverage alpha (colour: SRC_ALPHA, ONE_MINUS_SRC_ALPHA; alpha:
// ONE, ONE_MINUS_SRC_ALPHA), so the layer composites correctly later:
// draw() uses premultiplied blending and readToPixels() returns straight
// alpha.
class ofFbo {
public:
    ofFbo();
    ~ofFbo();
    ofFbo(const ofFbo&) = delete;
    ofFbo& operator=(const ofFbo&) = delete;

    void allocate(int width, int height, int internalformat = GL_RGBA, int numSamples = 0);
    bool isAllocated() const { return fbo_ != 0; }
    void clear();

    // Saves the view (viewport and matrices) and the whole drawing style,
    // binds the layer and, with setupScreen, sets screen coordinates over it
    // (origin top left, y down).
    void begin(bool setupScreen = true);
    // Restores the binding, view and style that begin() saved.
    void end();

    // The layer drawn upright into the rectangle, premultiplied blending.
    void draw(float x, float y, float w, float h) const;
    void draw(float x, float y) const { draw(x, y, getWidth(), getHeight()); }
    // The part of the layer inside `region` (layer pixels, whole numbers)
    // drawn 1:1 at the same place, unfiltered, premultiplied blending: over
    // a target of the layer's size, what draw(0, 0, w, h) shows there, at a
    // fraction of the cost when the region is small. An empty region draws
    // nothing.
    void drawRegion(const ofRectangle& region) const { drawRegion(region, region.x, region.y); }
    // The same part of the layer placed with its top left at (x, y).
    void drawRegion(const ofRectangle& region, float x, float y) const;
    // Clears the part of the layer inside `region` (layer pixels, whole
    // numbers) to transparent; between begin() and end().
    void clearRegion(const ofRectangle& region);
    // RGBA, top row first, straight (un-premultiplied) alpha.
    void readToPixels(ofPixels& pixels, int attachmentPoint = 0) const;

    float getWidth() const { return static_cast<float>(width_); }
    float getHeight() const { return static_cast<float>(height_); }
    const ofTexture& getTexture() const { return texture_; }
    ofTexture& getTexture() { return texture_; }
    // The GL framebuffer name, for readers of the layer (0 when not allocated).
    GLuint getFramebuffer() const { return fbo_; }

private:
    struct Saved;
    GLuint fbo_ = 0;
    int width_ = 0;
    int height_ = 0;
    ofTexture texture_;
    std::unique_ptr<Saved> saved_;  // set between begin() and end()
};

// Turns premultiplied RGBA bytes into straight alpha in place.
void ofUnpremultiplyRGBA(unsigned char* rgba, std::size_t pixelCount);
