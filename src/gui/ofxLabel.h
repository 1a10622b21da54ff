#pragma once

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
};

// The text as one row shows it: line breaks become spaces, and a text wider
// than maxWidth loses characters at its end to "..". widthOf measures a text.
template <typename WidthOf>
std::string ofxLabelFitText(std::string text, float maxWidth, WidthOf widthOf) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    if (widthOf(text) <= maxWidth) return text;
    while (!text.empty()) {
        // Drop one whole character: its continuation bytes, then its lead.
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
        if (!text.empty()) text.pop_back();
        if (widthOf(text + "..") <= maxWidth) return text + "..";
    }
    return "";
}
