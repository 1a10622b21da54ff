#pragma once

#include <iosfwd>

// An RGBA colour; the application uses the 8-bit form ofColor.
template <typename PixelType>
struct ofColor_ {
    PixelType r = 0;
    PixelType g = 0;
    PixelType b = 0;
    PixelType a = 0;

    ofColor_() = default;
    ofColor_(PixelType red, PixelType green, PixelType blue, PixelType alpha)
        : r(red), g(green), b(blue), a(alpha) {}

    bool operator==(const ofColor_& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const ofColor_& o) const { return !(*this == o); }

    static const ofColor_ white;
    static const ofColor_ black;
};

template <typename PixelType>
const ofColor_<PixelType> ofColor_<PixelType>::white(255, 255, 255, 255);
template <typename PixelType>
const ofColor_<PixelType> ofColor_<PixelType>::black(0, 0, 0, 255);

using ofColor = ofColor_<unsigned char>;

// Value-text forms of the settings file: "r, g, b, a" with decimal channels.
std::ostream& operator<<(std::ostream& os, const ofColor& c);
// Reads r, g, b then a through one shared integer holder, skipping exactly one
// character after each of r, g and b; channels take the holder's low 8 bits.
std::istream& operator>>(std::istream& is, ofColor& c);
