#pragma once

#include <string>
#include <vector>

#include "ofColor.h"
#include "ofxGuiGroup.h"
#include "ofxSlider.h"

// A colour shown as a header and four sliders "r", "g", "b", "a", each over
// its component's range. The colour is one parameter; the sliders follow it
// and write back into it.
template <typename T>
class ofxColorSlider_ : public ofxGuiGroup {
public:
    ofxColorSlider_();

    ofxColorSlider_* setup(const std::string& name, const ofColor_<T>& value, const ofColor_<T>& min,
                           const ofColor_<T>& max, float width = ofxGuiGetDefaultWidth(),
                           float height = ofxGuiGetDefaultHeight());

    // The colour itself, not its component sliders.
    ofAbstractParameter& getParameter() override { return value_; }
    ofParameter<ofColor_<T>>& getValueParameter() { return value_; }
    ofColor_<T> getMin() const { return value_.getMin(); }
    ofColor_<T> getMax() const { return value_.getMax(); }
    ofxSlider<T>& getComponentSlider(int i) { return sliders_[i]; }

    // Stores the colour without clamping and notifies its listeners.
    ofxColorSlider_& operator=(const ofColor_<T>& c) {
        value_ = c;
        return *this;
    }
    operator const ofColor_<T>&() const { return value_.get(); }

protected:
    void renderHeader() override;

private:
    void onComponentChanged(T& component);
    void onValueChanged(ofColor_<T>& value);

    ofParameter<ofColor_<T>> value_;
    ofxSlider<T> sliders_[4];
    // Set while one side writes the other, so the echo is ignored.
    bool syncing_ = false;
    // Last, so the bindings go before the values they watch.
    std::vector<ofEventListener> listeners_;
};
