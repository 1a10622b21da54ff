#pragma once

#include <string>

#include "ofColor.h"
#include "ofxComponentSliders.h"

template <typename T>
struct ofxComponents<ofColor_<T>> {
    using Component = T;
    static constexpr int kCount = 4;
    static constexpr const char* kNames[kCount] = {"r", "g", "b", "a"};
    static T& get(ofColor_<T>& c, int i) { return i == 0 ? c.r : i == 1 ? c.g : i == 2 ? c.b : c.a; }
};

// A colour shown as a header and four sliders "r", "g", "b", "a", with a
// swatch of the colour in the header.
template <typename T>
class ofxColorSlider_ : public ofxComponentSliders<ofColor_<T>> {
public:
    ofxColorSlider_* setup(const std::string& name, const ofColor_<T>& value, const ofColor_<T>& min,
                           const ofColor_<T>& max, float width = ofxGuiGetDefaultWidth(),
                           float height = ofxGuiGetDefaultHeight());

    // Stores the colour without clamping and notifies its listeners.
    ofxColorSlider_& operator=(const ofColor_<T>& c) {
        this->store(c);
        return *this;
    }

    // The header's swatch shows the colour.
    std::string getHeaderValue() override { return this->getValueParameter().toString(); }

protected:
    void renderHeader() override;
};
