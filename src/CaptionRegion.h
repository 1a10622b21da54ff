#pragma once

#include <array>

#include "ofRectangle.h"
#include "ofVec2f.h"

// Where the caption layer can hold anything in a frame: the union of what
// update drew into it, so that the screen need only lay that part of the
// layer over the window. Every reach here errs on the large side.

// An axis-aligned extent; empty until something is included.
struct CaptionRegion {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;

    void include(float l, float t, float r, float b);
    void include(const ofRectangle& box);  // any sign of width and height
};

// The reach of a logo blob: its closed curve through the four corners
// bends out past them by at most a sixth of the corners' spread on each
// axis (each piece of the curve lies inside the hull of its control points,
// which stand a sixth of a chord beyond the corners).
CaptionRegion logoBlobReach(const std::array<ofVec2f, 4>& corners);

// Whole layer pixels covering `region` (caption coordinates) once moved to
// `origin`, grown by `margin` pixels for line width and smoothing, and
// clipped to the layer. Width or height 0 when nothing is left.
ofRectangle captionLayerPixels(const CaptionRegion& region, ofVec2f origin, float margin, int layerWidth,
                               int layerHeight);
