/*
 * Packs glyph bitmaps, one byte a pixel, onto horizontal shelves in one image that doubles in size
 * up to a maximum side, and records which rows changed. add finds or opens a shelf, growing the
 * image and retrying when nothing fits. clear empties the image and bumps the generation, so
 * earlier placements are seen as stale. takeChanges hands the changed row range and the resized
 * flag to the texture upload and then resets them.
 */
#include "ofTrueTypeFontAtlas.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kStartSide = 128;
}

// maxSide is raised to at least 16; the image starts at 128 by 128, or at maxSide if that is
// smaller, and is zero-filled.
ofTrueTypeFontAtlas::ofTrueTypeFontAtlas(int maxSide)
    : maxSide_(std::max(16, maxSide)),
      width_(std::min(kStartSide, maxSide_)),
      height_(std::min(kStartSide, maxSide_)),
      pixels_(static_cast<std::size_t>(width_) * height_, 0) {}

// Bumping the generation makes callers add their glyphs again; marking every row changed makes the
// next upload send the blank image.
void ofTrueTypeFontAtlas::clear() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    shelves_.clear();
    ++generation_;
    dirtyFirst_ = 0;
    dirtyEnd_ = height_;
}

bool ofTrueTypeFontAtlas::grow() {
    if (width_ >= maxSide_ && height_ >= maxSide_) return false;
    // Taller first, then wider, so the picture stays about square.
    if (height_ <= width_ && height_ < maxSide_) {
        height_ = std::min(maxSide_, height_ * 2);
        pixels_.resize(static_cast<std::size_t>(width_) * height_, 0);
    } else {
        const int wider = std::min(maxSide_, width_ * 2);
        std::vector<unsigned char> moved(static_cast<std::size_t>(wider) * height_, 0);
        for (int row = 0; row < height_; ++row)
            std::memcpy(moved.data() + static_cast<std::size_t>(row) * wider,
                        pixels_.data() + static_cast<std::size_t>(row) * width_, static_cast<std::size_t>(width_));
        pixels_.swap(moved);
        width_ = wider;
    }
    // resized_ makes takeChanges report the whole image.
    resized_ = true;
    return true;
}

bool ofTrueTypeFontAtlas::add(int width, int height, const unsigned char* rows, int pitch, int& x, int& y) {
    if (width <= 0 || height <= 0) {
        x = y = 0;
        return true;
    }
    // One pixel of space on every side keeps filtering from bleeding.
    const int w = width + 1, h = height + 1;
    // With the one-pixel gaps, a bitmap needs its size plus 2 within maxSide: width 15 fails at
    // maxSide 16.
    if (w + 1 > maxSide_ || h + 1 > maxSide_) return false;
    for (;;) {
        // The lowest shelf that takes it without wasting much height.
        Shelf* best = nullptr;
        for (Shelf& s : shelves_) {
            // Accepts shelves up to 1.5 h + 2 tall, so h 10 fits shelves 10 to 17 tall.
            if (s.height >= h && s.height <= h + h / 2 + 2 && s.x + w <= width_ &&
                (!best || s.height < best->height))
                best = &s;
        }
        if (!best) {
            // Shelves stack downward from row 1; a new shelf is h tall, with its x cursor at 1.
            const int top = shelves_.empty() ? 1 : shelves_.back().y + shelves_.back().height;
            if (top + h <= height_ && 1 + w <= width_) {
                shelves_.push_back({top, h, 1});
                best = &shelves_.back();
            }
        }
        if (best) {
            x = best->x;
            y = best->y;
            best->x += w;
            for (int row = 0; row < height; ++row)
                std::memcpy(pixels_.data() + static_cast<std::size_t>(y + row) * width_ + x,
                            rows + static_cast<std::size_t>(row) * pitch, static_cast<std::size_t>(width));
            // An empty range is replaced; otherwise it widens to cover the new rows.
            if (dirtyEnd_ <= dirtyFirst_) {
                dirtyFirst_ = y;
                dirtyEnd_ = y + height;
            } else {
                dirtyFirst_ = std::min(dirtyFirst_, y);
                dirtyEnd_ = std::max(dirtyEnd_, y + height);
            }
            return true;
        }
        // Nothing fits, so grow and retry; this fails only once both sides have reached maxSide.
        if (!grow()) return false;
    }
}

bool ofTrueTypeFontAtlas::takeChanges(int& firstRow, int& endRow, bool& resized) {
    resized = resized_;
    if (resized_) {
        firstRow = 0;
        endRow = height_;
    } else {
        firstRow = dirtyFirst_;
        endRow = dirtyEnd_;
    }
    const bool changed = resized_ || dirtyEnd_ > dirtyFirst_;
    resized_ = false;
    dirtyFirst_ = dirtyEnd_ = 0;
    return changed;
}
