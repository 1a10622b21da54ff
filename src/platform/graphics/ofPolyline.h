#pragma once

#include <cstddef>
#include <vector>

#include "ofVec3f.h"

// An ordered list of points, open or closed. Plain data: no GL.
class ofPolyline {
public:
    ofPolyline() = default;
    explicit ofPolyline(const std::vector<ofPoint>& points) : points_(points) {}

    void addVertex(float x, float y, float z = 0.0f) { points_.emplace_back(x, y, z); }
    void addVertex(const ofPoint& p) { points_.push_back(p); }
    void addVertices(const std::vector<ofPoint>& pts) { points_.insert(points_.end(), pts.begin(), pts.end()); }
    void lineTo(float x, float y, float z = 0.0f) { addVertex(x, y, z); }
    void lineTo(const ofPoint& p) { addVertex(p); }
    void clear() { points_.clear(); closed_ = false; }

    const std::vector<ofPoint>& getVertices() const { return points_; }
    std::vector<ofPoint>& getVertices() { return points_; }
    std::size_t size() const { return points_.size(); }
    bool empty() const { return points_.empty(); }
    const ofPoint& operator[](std::size_t i) const { return points_[i]; }
    ofPoint& operator[](std::size_t i) { return points_[i]; }

    void setClosed(bool closed) { closed_ = closed; }
    void close() { closed_ = true; }
    bool isClosed() const { return closed_; }

    // Sum of the segment lengths in single precision, the closing edge
    // included when closed.
    float getPerimeter() const;
    // The point at arc length `length` from the first vertex (clamped to the
    // line; on a closed line the closing edge counts).
    ofPoint getPointAtLength(float length) const;
    // Points at equal arc-length steps of perimeter / (count - 1) from the
    // first vertex up to the perimeter; see the .cpp for the exact counting.
    ofPolyline getResampledByCount(int count) const;

    void translate(const ofPoint& offset);

private:
    std::vector<ofPoint> points_;
    bool closed_ = false;
};
