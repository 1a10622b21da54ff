#pragma once

#include <cstddef>
#include <vector>

#include "ofPixels.h"
#include "ofTexture.h"

// A picture held on the GL as horizontal bands of rows, each a texture of
// its own. A texture's storage is allocated and touched whole when it is
// created, which for a camera picture on a software GL stops the thread for
// over half a second; bands can go up a few at a time, a few a frame. Drawn,
// the bands show what one texture would: each holds the row above and below
// its own as well, so filtering across a band's edge reads the same texels.
// Needs a current GL context for every call that touches GL.
class ofBandedTexture {
public:
    // About this many pixels a band (8 MB of RGBA). Smaller bands go up in
    // less time each, but every band is a draw of its own: a 45-megapixel
    // picture in 2 MB bands took llvmpipe twice as long to draw.
    static constexpr std::size_t kBandPixels = std::size_t(1) << 21;
    // Rows a band for a picture `width` pixels wide (at least one).
    static int rowsPerBand(int width);

    ofBandedTexture() = default;
    ofBandedTexture(const ofBandedTexture&) = delete;
    ofBandedTexture& operator=(const ofBandedTexture&) = delete;

    // Drops what it held and expects a `width` x `height` picture in bands
    // of `bandRows` rows; nothing is on the GL yet.
    void setup(int width, int height, int bandRows);
    // Puts the next band of `pixels` (the picture set up for, rows top first)
    // on the GL; true once every band is there.
    bool uploadNextBand(const ofPixels& pixels);
    // The whole picture at once, in bands of the usual size.
    void loadData(const ofPixels& pixels);

    // Every band is on the GL: the picture can be drawn.
    bool isAllocated() const;
    std::size_t getNumBands() const { return bands_.size(); }
    void clear();
    float getWidth() const { return static_cast<float>(width_); }
    float getHeight() const { return static_cast<float>(height_); }
    // Every pixel has alpha 255 (see ofTexture::setOpaque).
    void setOpaque(bool opaque);

    // The whole picture stretched into the rectangle, blended as
    // ofTexture::draw blends; nothing until every band is up.
    void draw(float x, float y, float w, float h) const;

private:
    int width_ = 0;
    int height_ = 0;
    int bandRows_ = 1;
    bool opaque_ = false;
    std::vector<ofTexture> bands_;
};
