#pragma once

#include <iosfwd>
#include <sstream>
#include <string>

#include "ofColor.h"
#include "ofVec2f.h"

// Value texts of the settings file. Writers print with default stream
// formatting (floats with six significant digits, "." as the point); readers
// read from the start of the text and ignore whatever follows the value.

std::ostream& operator<<(std::ostream& os, const ofVec2f& v);
// Reads x, skips exactly two characters whatever they are, reads y.
std::istream& operator>>(std::istream& is, ofVec2f& v);

template <typename T>
std::string ofToString(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

template <>
inline std::string ofToString(const std::string& value) {
    return value;
}

// A value that was never read keeps the zero value of its type.
template <typename T>
T ofFromString(const std::string& text) {
    T value{};
    std::istringstream in(text);
    in >> value;
    return value;
}

template <>
inline std::string ofFromString(const std::string& text) {
    return text;
}

// Replaces every occurrence of `searched` (not empty), resuming the search
// right after each inserted replacement.
void ofStringReplace(std::string& text, const std::string& searched, const std::string& replacement);

