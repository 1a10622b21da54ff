#pragma once

#include <string>

#include "ofVec2f.h"
#include "ofxComponentSliders.h"

template <>
struct ofxComponents<ofVec2f> {
    using Component = float;
    static constexpr int kCount = 2;
    static constexpr const char* kNames[kCount] = {"x", "y"};
    static float& get(ofVec2f& v, int i) { return i == 0 ? v.x : v.y; }
};

// A vector shown as a header and one float slider per component ("x", "y").
template <typename VecType>
class ofxVecSlider_ : public ofxComponentSliders<VecType> {
public:
    ofxVecSlider_* setup(const std::string& name, const VecType& value, const VecType& min, const VecType& max,
                         float width = ofxGuiGetDefaultWidth(), float height = ofxGuiGetDefaultHeight());

    // Stores the vector without clamping and notifies its listeners.
    ofxVecSlider_& operator=(const VecType& v) {
        this->store(v);
        return *this;
    }
};
