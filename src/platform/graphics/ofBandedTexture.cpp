/*
 * Splits a picture into horizontal bands of rows and uploads each band as its own texture, one
 * band a call, then draws the bands stacked so they look like one texture. setup() fixes the size
 * and band height and empties the list. uploadNextBand() appends the next band, so the band index
 * is simply how many bands are already held; loadData() runs both steps at once. draw() does
 * nothing until the last band is held, and puts each band's own rows in place, skipping the extra
 * neighbour rows each texture carries.
 */
#include "ofBandedTexture.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "ofGLState.h"

namespace {

int glFormatFor(std::size_t channels) {
    return channels == 1 ? GL_LUMINANCE : channels == 2 ? GL_LUMINANCE_ALPHA : channels == 3 ? GL_RGB : GL_RGBA;
}

// Ceiling division: a height of 1000 in bands of 524 rows gives 2 bands.
int bandCount(int height, int bandRows) { return height <= 0 ? 0 : (height + bandRows - 1) / bandRows; }

}  // namespace

int ofBandedTexture::rowsPerBand(int width) {
    if (width <= 0) return 1;
    // A width of 4000 gives 2097152 / 4000 = 524 rows; a width above kBandPixels still gets one
    // row.
    return static_cast<int>(std::max<std::size_t>(1, kBandPixels / static_cast<std::size_t>(width)));
}

void ofBandedTexture::setup(int width, int height, int bandRows) {
    clear();
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    bandRows_ = std::max(1, bandRows);
    bands_.reserve(static_cast<std::size_t>(bandCount(height_, bandRows_)));
}

bool ofBandedTexture::uploadNextBand(const ofPixels& pixels) {
    const int total = bandCount(height_, bandRows_);
    const int band = static_cast<int>(bands_.size());
    if (band >= total) return true;
    if (static_cast<int>(pixels.getWidth()) != width_ || static_cast<int>(pixels.getHeight()) != height_) return false;
    const int first = band * bandRows_;
    const int end = std::min(height_, first + bandRows_);
    // With the rows on either side, filtering at the band's edges sees what
    // it would see in one texture.
    const int from = std::max(0, first - 1);
    // Band 1 of a 1000-row picture in 524-row bands: first is 524, end 1000, from 523 and to 1000,
    // so its texture holds 477 rows.
    const int to = std::min(height_, end + 1);
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * pixels.getNumChannels();
    ofTexture texture;
    texture.loadData(pixels.getData() + static_cast<std::size_t>(from) * rowBytes, width_, to - from,
                     glFormatFor(pixels.getNumChannels()));
    texture.setOpaque(opaque_);
    bands_.push_back(std::move(texture));
    return static_cast<int>(bands_.size()) == total;
}

void ofBandedTexture::loadData(const ofPixels& pixels) {
    const int width = static_cast<int>(pixels.getWidth());
    setup(width, static_cast<int>(pixels.getHeight()), rowsPerBand(width));
    // Each call adds one band; `left` caps the calls at the band count, so the loop ends even when
    // a call uploads nothing.
    for (int left = bandCount(height_, bandRows_); left > 0 && !uploadNextBand(pixels); --left) {
    }
}

bool ofBandedTexture::isAllocated() const {
    return !bands_.empty() && static_cast<int>(bands_.size()) == bandCount(height_, bandRows_);
}

void ofBandedTexture::clear() {
    bands_.clear();
    width_ = height_ = 0;
}

void ofBandedTexture::setOpaque(bool opaque) {
    opaque_ = opaque;
    // Kept for bands uploaded later, as well as set on the bands already held.
    for (ofTexture& band : bands_) band.setOpaque(opaque);
}

void ofBandedTexture::draw(float x, float y, float w, float h) const {
    if (!isAllocated()) return;
    if (bands_.size() == 1) {
        bands_.front().draw(x, y, w, h);
        return;
    }
    // As ofTexture::draw, once for all the bands.
    const bool opaqueDraw = opaque_ && ofGetStyle().a >= 255;
    std::optional<ofgl::BlendScope> blend;
    if (opaqueDraw) blend.emplace(ofgl::BlendScope::Off);
    else if (ofGetStyle().smoothing) blend.emplace(ofgl::BlendScope::Alpha);
    ofgl::applyColor();
    const bool oneToOne = opaqueDraw && w == static_cast<float>(width_) && h == static_cast<float>(height_) &&
                          x == std::floor(x) && y == std::floor(y);
    const float H = static_cast<float>(height_);
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        const int first = static_cast<int>(i) * bandRows_;
        const int end = std::min(height_, first + bandRows_);
        const int from = std::max(0, first - 1);  // the texture's first row
        if (oneToOne) {
            bands_[i].drawQuadTexels(x, y + static_cast<float>(first), w, static_cast<float>(end - first), 0,
                                     static_cast<float>(first - from));
            continue;
        }
        const float top = y + h * static_cast<float>(first) / H;
        const float bottom = y + h * static_cast<float>(end) / H;
        bands_[i].drawQuadRows(x, top, w, bottom - top, static_cast<float>(first - from),
                               static_cast<float>(end - from));
    }
}
