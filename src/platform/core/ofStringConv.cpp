/*
 * Writes ofVec2f and ofColor as comma-separated numbers, reads the same layout back, and replaces
 * substrings in place.
 */
#include "ofStringConv.h"

#include <istream>
#include <ostream>

// Written as, for example, "1.5, 2".
std::ostream& operator<<(std::ostream& os, const ofVec2f& v) { return os << v.x << ", " << v.y; }

std::istream& operator>>(std::istream& is, ofVec2f& v) {
    is >> v.x;
    // Skips exactly the two characters ", " the writer puts between the values; other separators
    // misalign the read.
    is.ignore(2);
    is >> v.y;
    return is;
}

std::ostream& operator<<(std::ostream& os, const ofColor& c) {
    // Channels print as ints so unsigned char values don't come out as characters: "255, 0, 0,
    // 255".
    return os << static_cast<int>(c.r) << ", " << static_cast<int>(c.g) << ", " << static_cast<int>(c.b) << ", "
              << static_cast<int>(c.a);
}

std::istream& operator>>(std::istream& is, ofColor& c) {
    // One holder for all four channels: after a failed read the remaining
    // channels repeat whatever the holder last received.
    int holder = 0;
    is >> std::skipws >> holder;
    // The cast keeps the low eight bits, so 300 becomes 44.
    c.r = static_cast<unsigned char>(holder);
    is.ignore(1);
    is >> holder;
    c.g = static_cast<unsigned char>(holder);
    is.ignore(1);
    is >> holder;
    c.b = static_cast<unsigned char>(holder);
    is.ignore(1);
    is >> holder;
    c.a = static_cast<unsigned char>(holder);
    return is;
}

void ofStringReplace(std::string& text, const std::string& searched, const std::string& replacement) {
    if (searched.empty()) return;
    std::size_t pos = text.find(searched);
    while (pos != std::string::npos) {
        text.replace(pos, searched.size(), replacement);
        // Searching resumes after the inserted text, so replacing "a" with "aa" in "aa" gives
        // "aaaa" rather than looping.
        pos = text.find(searched, pos + replacement.size());
    }
}

