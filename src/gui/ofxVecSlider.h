#pragma once

#include <string>
#include <vector>

#include "ofVec2f.h"
#include "ofxGuiGroup.h"
#include "ofxSlider.h"

// A vector shown as a header and one float slider per component ("x", "y"),
// each over its component's range. The vector is one parameter; the sliders
// follow it and write back into it.
template <typename VecType>
class ofxVecSlider_ : public ofxGuiGroup {
public:
    static constexpr int kDimensions = sizeof(VecType) / sizeof(float);

    ofxVecSlider_();

    ofxVecSlider_* setup(const std::string& name, const VecType& value, const VecType& min, const VecType& max,
                         float width = ofxGuiGetDefaultWidth(), float height = ofxGuiGetDefaultHeight());

    // The vector itself, not its component sliders.
    ofAbstractParameter& getParameter() override { return value_; }
    ofParameter<VecType>& getValueParameter() { return value_; }
    VecType getMin() const { return value_.getMin(); }
    VecType getMax() const { return value_.getMax(); }
    ofxSlider<float>& getComponentSlider(int i) { return sliders_[i]; }

    // Stores the vector without clamping and notifies its listeners.
    ofxVecSlider_& operator=(const VecType& v) {
        value_ = v;
        return *this;
    }
    operator const VecType&() const { return value_.get(); }

private:
    void onComponentChanged(float& component);
    void onValueChanged(VecType& value);

    ofParameter<VecType> value_;
    ofxSlider<float> sliders_[kDimensions];
    // Set while one side writes the other, so the echo is ignored.
    bool syncing_ = false;
    // Last, so the bindings go before the values they watch.
    std::vector<ofEventListener> listeners_;
};
