/*
 * Unions the boxes the caption draws, widens four logo corners to the blob's reach, and maps the
 * union to clipped whole layer pixels.
 */
#include "CaptionRegion.h"

#include <algorithm>
#include <cmath>

void CaptionRegion::include(float l, float t, float r, float b) {
    if (!(l <= r) || !(t <= b)) return;  // NaN or inverted: nothing to add
    // The first box replaces the zero fields; merging would drag the origin into every region.
    if (empty) {
        left = l;
        top = t;
        right = r;
        bottom = b;
        empty = false;
        return;
    }
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
}

void CaptionRegion::include(const ofRectangle& box) {
    include(box.getLeft(), box.getTop(), box.getRight(), box.getBottom());
}

CaptionRegion logoBlobReach(const std::array<ofVec2f, 4>& corners) {
    CaptionRegion r;
    for (const ofVec2f& c : corners) r.include(c.x, c.y, c.x, c.y);
    // Example: corners spanning x from 0 to 60 give dx 10, so the reach runs from -10 to 70.
    const float dx = (r.right - r.left) / 6.0f;
    const float dy = (r.bottom - r.top) / 6.0f;
    r.left -= dx;
    r.right += dx;
    r.top -= dy;
    r.bottom += dy;
    return r;
}

ofRectangle captionLayerPixels(const CaptionRegion& region, ofVec2f origin, float margin, int layerWidth,
                               int layerHeight) {
    if (region.empty) return {};
    // Rounding outward: left 10.4 at origin 100 with margin 2 starts at pixel 108.
    const double l = std::floor(double(region.left) + origin.x - margin);
    const double t = std::floor(double(region.top) + origin.y - margin);
    const double r = std::ceil(double(region.right) + origin.x + margin);
    const double b = std::ceil(double(region.bottom) + origin.y + margin);
    const double cl = std::max(0.0, l), ct = std::max(0.0, t);
    const double cr = std::min(double(layerWidth), r), cb = std::min(double(layerHeight), b);
    // Negated tests also reject NaN; a region wholly off the layer leaves nothing.
    if (!(cl < cr) || !(ct < cb)) return {};
    return {float(cl), float(ct), float(cr - cl), float(cb - ct)};
}
