/*
 * A three-float point with componentwise arithmetic and exact equality; ofPoint is another name
 * for the same type, not a separate one.
 */
#pragma once

// A 3-D point; geometry (polylines, paths, shapes) carries z = 0 in 2-D use.
struct ofVec3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    ofVec3f() = default;
    // The two-argument form leaves z at 0, which is how 2-D callers build points.
    ofVec3f(float xIn, float yIn, float zIn = 0.0f) : x(xIn), y(yIn), z(zIn) {}

    ofVec3f operator+(const ofVec3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    ofVec3f operator-(const ofVec3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    ofVec3f operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const ofVec3f& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const ofVec3f& o) const { return !(*this == o); }
};

using ofPoint = ofVec3f;
