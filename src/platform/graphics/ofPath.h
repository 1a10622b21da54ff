#pragma once

#include <vector>

#include "ofGraphics.h"
#include "ofPolyline.h"

// Contours made of straight segments (curves are flattened on entry), with
// a winding rule and a fill flag. Plain data; drawing goes through the
// renderer.
class ofPath {
public:
    ofPath() = default;

    void moveTo(const ofPoint& p);
    void moveTo(float x, float y) { moveTo(ofPoint(x, y)); }
    void lineTo(const ofPoint& p);
    void lineTo(float x, float y) { lineTo(ofPoint(x, y)); }
    // Quadratic curve from the current point through control cp to `to`.
    void quadBezierTo(const ofPoint& cp, const ofPoint& to);
    // Closes the current contour; the next point starts a new one.
    void close();
    void clear();

    void setPolyWindingMode(ofPolyWindingMode mode) { winding_ = mode; }
    ofPolyWindingMode getWindingMode() const { return winding_; }
    void setFilled(bool filled) { filled_ = filled; }
    bool isFilled() const { return filled_; }

    void translate(const ofPoint& offset);

    // One polyline per contour, in contour order; closed contours (and every
    // contour of a filled path) are closed.
    const std::vector<ofPolyline>& getOutline() const;

    // Draws in the current colour: filled with the winding rule, or outlined.
    void draw(float x = 0.0f, float y = 0.0f) const;

private:
    ofPolyline& current();

    std::vector<ofPolyline> contours_;
    mutable std::vector<ofPolyline> outline_;
    mutable bool outlineDirty_ = true;
    bool startNew_ = true;
    ofPolyWindingMode winding_ = OF_POLY_WINDING_ODD;
    bool filled_ = true;
};
