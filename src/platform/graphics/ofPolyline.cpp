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

namespace {

// Walks a line's segments forward for growing arc lengths, summing segment
// lengths in the same order as a walk from the first vertex, so each answer
// equals getPointAtLength's while a whole resample stays linear.
class LengthWalker {
public:
    LengthWalker(const std::vector<ofPoint>& points, bool closed)
        : points_(points), segments_(closed ? points.size() : points.size() - 1) {}

    // `length` must not shrink between calls.
    bool pointAt(float length, ofPoint& out) {
        for (; segment_ < segments_; ++segment_) {
            const ofPoint& a = points_[segment_];
            const ofPoint& b = points_[(segment_ + 1) % points_.size()];
            const float len = segmentLength(a, b);
            if (walked_ + len >= length && len > 0.0f) {
                out = a + (b - a) * ((length - walked_) / len);
                return true;
            }
            walked_ += len;
        }
        return false;
    }

private:
    const std::vector<ofPoint>& points_;
    const std::size_t segments_;
    std::size_t segment_ = 0;
    float walked_ = 0.0f;
};

}  // namespace

ofPoint ofPolyline::getPointAtLength(float length) const {
    if (points_.empty()) return {};
    if (length <= 0.0f || points_.size() == 1) return points_.front();
    ofPoint p;
    if (LengthWalker(points_, closed_).pointAt(length, p)) return p;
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
    // An overflowing perimeter has no step to walk by.
    if (points_.size() < 2 || !(perimeter > 0.0f) || !std::isfinite(perimeter)) return *this;

    const float step = perimeter / static_cast<float>(count - 1);
    const float steps = perimeter / step;
    int samples = static_cast<int>(std::floor(steps)) + 1;
    if (samples > count) samples = count;

    ofPolyline result;
    result.points_.reserve(static_cast<std::size_t>(samples));
    const ofPoint end = closed_ ? points_.front() : points_.back();
    LengthWalker walker(points_, closed_);
    for (int k = 0; k < samples; ++k) {
        const float length = static_cast<float>(k) * step;
        ofPoint p = end;
        if (k == 0) {
            p = points_.front();
        } else if (k != count - 1) {
            walker.pointAt(length, p);
        }
        result.points_.push_back(p);
    }
    result.closed_ = closed_;
    return result;
}

void ofPolyline::translate(const ofPoint& offset) {
    for (auto& p : points_) p = p + offset;
}
