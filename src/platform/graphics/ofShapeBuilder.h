#pragma once

#include <vector>

#include "ofPolyline.h"

// Collects the vertices of one shape between begin and end. Curve vertices
// form a uniform Catmull-Rom spline: every four consecutive curve vertices
// V0..V3 add the span from V1 to V2 as `resolution` points at parameters
// j / (resolution - 1). A plain vertex ends the running curve. Plain data.
class ofShapeBuilder {
public:
    explicit ofShapeBuilder(int curveResolution = 20) : resolution_(curveResolution) {}

    void begin();
    void vertex(const ofPoint& p);
    void curveVertex(const ofPoint& p);
    // The finished outline; closing adds a straight edge back to the start.
    ofPolyline end(bool close);

    const ofPolyline& points() const { return line_; }

private:
    int resolution_;
    ofPolyline line_;
    std::vector<ofPoint> curve_;
};

// Point at parameter u of the Catmull-Rom span from v1 to v2.
ofPoint ofCatmullRomPoint(const ofPoint& v0, const ofPoint& v1, const ofPoint& v2, const ofPoint& v3, float u);
