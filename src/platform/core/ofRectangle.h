/*
 * A plain rectangle whose width and height may be negative; the edge getters normalize, so a
 * negative size extends left or up from x and y.
 */
#pragma once

// An axis-aligned rectangle: top-left corner and size.
class ofRectangle {
public:
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    ofRectangle() = default;
    ofRectangle(float xIn, float yIn, float w, float h) : x(xIn), y(yIn), width(w), height(h) {}

    void set(float xIn, float yIn, float w, float h) { x = xIn; y = yIn; width = w; height = h; }
    void setX(float v) { x = v; }
    void setY(float v) { y = v; }
    void setWidth(float v) { width = v; }
    void setHeight(float v) { height = v; }
    void setPosition(float xIn, float yIn) { x = xIn; y = yIn; }

    float getX() const { return x; }
    float getY() const { return y; }
    float getWidth() const { return width; }
    float getHeight() const { return height; }
    // x = 10 with width -4 gives left 6 and right 10.
    float getLeft() const { return width < 0 ? x + width : x; }
    float getRight() const { return width < 0 ? x : x + width; }
    float getTop() const { return height < 0 ? y + height : y; }
    float getBottom() const { return height < 0 ? y : y + height; }

    // Strictly inside: a point on an edge is outside.
    bool inside(float px, float py) const {
        // With strict comparisons, a rectangle of zero width or height contains no point.
        return px > getLeft() && px < getRight() && py > getTop() && py < getBottom();
    }

    bool operator==(const ofRectangle& o) const {
        // Raw fields are compared, so (10, 0, -4, 1) and (6, 0, 4, 1) cover the same area but are
        // unequal.
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};
