#include "ofPath.h"

ofPolyline& ofPath::current() {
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
    const ofPoint from = line.empty() ? cp : line.getVertices().back();
    if (line.empty()) line.addVertex(from);
    for (int i = 1; i <= curveResolution_; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(curveResolution_);
        const float u = 1.0f - t;
        line.addVertex(from * (u * u) + cp * (2.0f * u * t) + to * (t * t));
    }
}

void ofPath::bezierTo(const ofPoint& cp1, const ofPoint& cp2, const ofPoint& to) {
    ofPolyline& line = current();
    const ofPoint from = line.empty() ? cp1 : line.getVertices().back();
    if (line.empty()) line.addVertex(from);
    for (int i = 1; i <= curveResolution_; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(curveResolution_);
        const float u = 1.0f - t;
        line.addVertex(from * (u * u * u) + cp1 * (3.0f * u * u * t) + cp2 * (3.0f * u * t * t) + to * (t * t * t));
    }
}

void ofPath::close() {
    if (!contours_.empty() && !startNew_) contours_.back().setClosed(true);
    startNew_ = true;
    outlineDirty_ = true;
}

void ofPath::newSubPath() { startNew_ = true; }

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
