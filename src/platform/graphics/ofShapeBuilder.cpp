/*
 * Turns begin, vertex, curveVertex and end calls into one ofPolyline. Plain vertices go straight
 * into the line. Curve vertices are buffered, and each one from the fourth on appends a sampled
 * span between the middle two of the last four buffered points.
 */
#include "ofShapeBuilder.h"

ofPoint ofCatmullRomPoint(const ofPoint& v0, const ofPoint& v1, const ofPoint& v2, const ofPoint& v3, float u) {
    const float u2 = u * u;
    const float u3 = u2 * u;
    auto axis = [&](float p0, float p1, float p2, float p3) {
        return 0.5f * (2.0f * p1 + (-p0 + p2) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                       (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u3);
    };
    return {axis(v0.x, v1.x, v2.x, v3.x), axis(v0.y, v1.y, v2.y, v3.y), axis(v0.z, v1.z, v2.z, v3.z)};
}

void ofShapeBuilder::begin() {
    line_.clear();
    curve_.clear();
}

void ofShapeBuilder::vertex(const ofPoint& p) {
    curve_.clear();
    line_.addVertex(p);
}

void ofShapeBuilder::curveVertex(const ofPoint& p) {
    curve_.push_back(p);
    const std::size_t n = curve_.size();
    if (n < 4) return;
    const ofPoint& v0 = curve_[n - 4];
    const ofPoint& v1 = curve_[n - 3];
    const ofPoint& v2 = curve_[n - 2];
    const ofPoint& v3 = curve_[n - 1];
    // u runs from 0 to 1 inclusive, so the first point of each span repeats the last point of the
    // one before. A resolution of 1 samples only u = 0, and a resolution below 1 adds nothing.
    const int last = resolution_ > 1 ? resolution_ - 1 : 1;
    for (int j = 0; j < resolution_; ++j) {
        const float u = static_cast<float>(j) / static_cast<float>(last);
        line_.addVertex(ofCatmullRomPoint(v0, v1, v2, v3, u));
    }
}

ofPolyline ofShapeBuilder::end(bool close) {
    ofPolyline out = line_;
    out.setClosed(close);
    line_.clear();
    curve_.clear();
    return out;
}
