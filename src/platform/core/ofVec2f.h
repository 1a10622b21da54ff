/*
 * A pair of floats with componentwise add, subtract and scale; equality compares both components
 * exactly, so results of different arithmetic can differ.
 */
#pragma once

// A 2-D vector of two floats; the panel's "Position" value.
struct ofVec2f {
    float x = 0.0f;
    float y = 0.0f;

    ofVec2f() = default;
    ofVec2f(float xIn, float yIn) : x(xIn), y(yIn) {}

    ofVec2f operator+(const ofVec2f& o) const { return {x + o.x, y + o.y}; }
    ofVec2f operator-(const ofVec2f& o) const { return {x - o.x, y - o.y}; }
    ofVec2f operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const ofVec2f& o) const { return x == o.x && y == o.y; }
    bool operator!=(const ofVec2f& o) const { return !(*this == o); }
};
