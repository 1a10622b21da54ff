#pragma once

#include <vector>

#include "ofPolyline.h"

struct FT_Outline_;

// Glyph outlines as plain geometry, apart from any drawing: outline commands
// (moves, lines, quadratic and cubic curves) become closed polylines, curves
// flattened into short straight steps. Needs no GL context.
class ofOutlineBuilder {
public:
    void moveTo(const ofPoint& p);
    void lineTo(const ofPoint& p);
    void quadTo(const ofPoint& control, const ofPoint& to);
    void cubicTo(const ofPoint& control1, const ofPoint& control2, const ofPoint& to);

    // The contours begun so far, closed: an end point repeating the start is
    // dropped, contours of fewer than two points are left out, and each is
    // simplified within `tolerance` pixels (0: kept as built).
    std::vector<ofPolyline> contours(float tolerance) const;

private:
    std::vector<ofPolyline> contours_;
    ofPoint last_;
};

// Steps a glyph curve from a to b is flattened into: one per 3 px of chord,
// at least 2 and at most 16, so small glyphs stay cheap and large ones round.
int ofCurveSteps(const ofPoint& a, const ofPoint& b);
// Appends `steps` points of the quadratic curve from `from` (not appended)
// through `control` to `to` (the last point appended).
void ofAppendQuadBezier(ofPolyline& line, const ofPoint& from, const ofPoint& control, const ofPoint& to, int steps);
// The same for a cubic curve with two controls.
void ofAppendCubicBezier(ofPolyline& line, const ofPoint& from, const ofPoint& control1, const ofPoint& control2,
                         const ofPoint& to, int steps);
// Drops points of a closed polyline that lie within `tolerance` of the chord
// of their neighbours (Douglas-Peucker); a line of fewer than four points,
// or one that would keep fewer than three, comes back unchanged.
ofPolyline ofSimplifyClosed(const ofPolyline& line, float tolerance);

// A FreeType outline (26.6 fixed point, y up) as contours in pixels, y down,
// simplified within `tolerance`; none when FreeType cannot walk it.
std::vector<ofPolyline> ofGlyphContours(const FT_Outline_* outline, float tolerance);
