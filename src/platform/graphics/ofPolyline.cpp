#include "ofPolyline.h"

#include <cmath>

#include "ofLog.h"

namespace {

float segmentLength(const ofPoint& a, const ofPoint& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

float ofPolyline::getPerimeter() const {
    if (points_.size() < 2) return 0.0f;
    float total = 0.0f;
    for (std::size_t i = 1; i < points_.size(); ++i) total += segmentLength(points_[i - 1], points_[i]);
    if (closed_) total += segmentLength(points_.back(), points_.front());
    return total;
}

ofPoint ofPolyline::getPointAtLength(float length) const {
    if (points_.empty()) return {};
    if (length <= 0.0f || points_.size() == 1) return points_.front();
    const std::size_t segments = closed_ ? points_.size() : points_.size() - 1;
    float walked = 0.0f;
    for (std::size_t i = 0; i < segments; ++i) {
        const ofPoint& a = points_[i];
        const ofPoint& b = points_[(i + 1) % points_.size()];
        const float len = segmentLength(a, b);
        if (walked + len >= length && len > 0.0f) {
            const float t = (length - walked) / len;
            return a + (b - a) * t;
        }
        walked += len;
    }
    return closed_ ? points_.front() : points_.back();
}

// Samples at k * step for k = 0, 1, ... with step = perimeter / (count - 1),
// all in single precision. The number of samples is floor(perimeter / step)
// + 1, so single-precision rounding can make it count - 1. The sample that
// reaches the perimeter is the line's end exactly (the start, when closed).
ofPolyline ofPolyline::getResampledByCount(int count) const {
    if (count < 2) {
        ofLogWarning("ofPolyline") << "getResampledByCount(): requested " << count << " points, using minimum of 2";
        count = 2;
    }
    const float perimeter = getPerimeter();
    if (points_.size() < 2 || !(perimeter > 0.0f)) return *this;

    const float step = perimeter / static_cast<float>(count - 1);
    const float steps = perimeter / step;
    int samples = static_cast<int>(std::floor(steps)) + 1;
    if (samples > count) samples = count;

    ofPolyline result;
    result.points_.reserve(static_cast<std::size_t>(samples));
    const ofPoint end = closed_ ? points_.front() : points_.back();
    for (int k = 0; k < samples; ++k) {
        if (k == count - 1) {
            result.points_.push_back(end);
        } else {
            result.points_.push_back(getPointAtLength(static_cast<float>(k) * step));
        }
    }
    result.closed_ = closed_;
    return result;
}

void ofPolyline::translate(const ofPoint& offset) {
    for (auto& p : points_) p = p + offset;
}
