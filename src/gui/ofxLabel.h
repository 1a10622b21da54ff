#pragma once

#include <algorithm>
#include <string>

#include "ofxBaseGui.h"

// A row showing a name and a text; it takes no mouse input.
class ofxLabel : public ofxBaseGui {
public:
    ofxLabel() = default;
    ~ofxLabel() override = default;

    ofxLabel* setup(const std::string& name, const std::string& text, float width = ofxGuiGetDefaultWidth(),
                    float height = ofxGuiGetDefaultHeight());

    ofAbstractParameter& getParameter() override { return value_; }
    ofParameter<std::string>& getValueParameter() { return value_; }

    ofxLabel& operator=(const std::string& text) {
        value_ = text;
        return *this;
    }
    operator const std::string&() const { return value_.get(); }

protected:
    void render() override;

private:
    ofParameter<std::string> value_;
    // The fitted text and where it is drawn, kept until the text, the room
    // or the font changes: fitting measures text, which a long value would
    // otherwise pay for in every frame.
    std::string fittedFrom_;
    float fittedRoom_ = -1;
    int fittedFont_ = -1;
    std::string shown_;
    float shownRight_ = 0;
};

// The text as one row shows it: blanks and line breaks it starts with are
// left out, later line breaks become spaces, and a text wider than maxWidth
// is cut at the end and gets "..". widthOf measures a text. The cost follows
// what fits in the row, not the length of the text: prefixes twice as long
// each time are measured until one is too wide, then a binary search finds
// the cut, never splitting a UTF-8 character.
template <typename WidthOf>
std::string ofxLabelFitText(const std::string& value, float maxWidth, WidthOf widthOf) {
    const std::size_t start = value.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return "";
    const std::size_t length = value.size() - start;
    // Only the part that is measured is ever copied.
    auto prefix = [&value, start](std::size_t n) {
        std::string out = value.substr(start, n);
        for (char& c : out) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        return out;
    };
    auto isContinuation = [&value, start, length](std::size_t at) {
        return at < length && (static_cast<unsigned char>(value[start + at]) & 0xC0) == 0x80;
    };
    // The shortest prefix found too wide, at a character boundary.
    std::size_t tooWide = 0;
    for (std::size_t probe = 64;; probe *= 2) {
        std::size_t n = std::min(probe, length);
        while (isContinuation(n)) ++n;
        std::string candidate = prefix(n);
        if (widthOf(candidate) > maxWidth) {
            tooWide = n;
            break;
        }
        if (n == length) return candidate;
    }
    if (widthOf("..") > maxWidth) return "";
    std::size_t fits = 0;  // a cut known to fit with ".."
    while (tooWide - fits > 1) {
        std::size_t mid = fits + (tooWide - fits) / 2;
        while (mid > fits && isContinuation(mid)) --mid;
        if (mid == fits) {
            mid = fits + 1;
            while (mid < tooWide && isContinuation(mid)) ++mid;
            if (mid >= tooWide) break;
        }
        if (widthOf(prefix(mid) + "..") <= maxWidth) fits = mid;
        else tooWide = mid;
    }
    return prefix(fits) + "..";
}
