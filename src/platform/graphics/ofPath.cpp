/*
 * Builds a path as polylines from moveTo, lineTo and quadBezierTo calls, flattening each curve
 * into kCurveSteps points. current() opens a new contour when asked to or when none exists, and
 * every edit marks the cached outline stale so getOutline() rebuilds it lazily before drawing.
 */
#include "ofPath.h"

#include "ofGlyphOutline.h"

namespace {

// Points a curve of a path is flattened into.
constexpr int kCurveSteps = 20;

}  // namespace

ofPolyline& ofPath::current() {
    // moveTo, close and clear set startNew_, so the next vertex begins a fresh contour.
    if (startNew_ || contours_.empty()) {
        contours_.emplace_back();
        startNew_ = false;
    }
    outlineDirty_ = true;
    return contours_.back();
}

void ofPath::moveTo(const ofPoint& p) {
    startNew_ = true;
    current().addVertex(p);
}

void ofPath::lineTo(const ofPoint& p) { current().addVertex(p); }

void ofPath::quadBezierTo(const ofPoint& cp, const ofPoint& to) {
    ofPolyline& line = current();
    // With no current point, the curve starts at its control point.
    const ofPoint from = line.empty() ? cp : line.getVertices().back();
    if (line.empty()) line.addVertex(from);
    ofAppendQuadBezier(line, from, cp, to, kCurveSteps);
}

void ofPath::close() {
    // A second close in a row changes nothing, because startNew_ is already set.
    if (!contours_.empty() && !startNew_) contours_.back().setClosed(true);
    startNew_ = true;
    outlineDirty_ = true;
}

void ofPath::clear() {
    contours_.clear();
    startNew_ = true;
    outlineDirty_ = true;
}

void ofPath::translate(const ofPoint& offset) {
    for (auto& c : contours_) c.translate(offset);
    outlineDirty_ = true;
}

const std::vector<ofPolyline>& ofPath::getOutline() const {
    if (outlineDirty_) {
        outline_.clear();
        for (const auto& c : contours_) {
            if (c.empty()) continue;
            outline_.push_back(c);
            // Only the cached copy is closed; contours_ keeps its open contours.
            if (filled_) outline_.back().setClosed(true);
        }
        outlineDirty_ = false;
    }
    return outline_;
}

void ofPath::draw(float x, float y) const {
    ofPushMatrix();
    ofTranslate(x, y);
    ofDrawContours(getOutline(), winding_, filled_);
    ofPopMatrix();
}
