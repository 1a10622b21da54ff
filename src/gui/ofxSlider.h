#pragma once

#include <string>
#include <type_traits>

#include "ofxBaseGui.h"

// Mouse input keeps a value between the two ends, whichever is larger.
inline double ofxSliderClamp(double v, double end1, double end2) {
    const double bottom = end1 < end2 ? end1 : end2;
    const double top = end1 < end2 ? end2 : end1;
    return v < bottom ? bottom : (v > top ? top : v);
}

// The value a pointer at x picks on a slider spanning [left, left + width):
// linear from minimum at the left edge to maximum at the right edge, clamped
// to the range, and truncated for whole-number types.
template <typename T>
T ofxSliderValueAt(float x, float left, float width, T min, T max) {
    if (width <= 0) return min;
    double lo = static_cast<double>(min);
    double hi = static_cast<double>(max);
    return static_cast<T>(ofxSliderClamp(lo + (static_cast<double>(x) - left) / width * (hi - lo), lo, hi));
}

// How much of the bar a value fills, 0 to 1; a value outside the range
// draws the bar at the nearer end.
template <typename T>
float ofxSliderFraction(T value, T min, T max) {
    double lo = static_cast<double>(min);
    double hi = static_cast<double>(max);
    if (hi == lo) return static_cast<double>(value) >= lo ? 1.0f : 0.0f;
    double f = (static_cast<double>(value) - lo) / (hi - lo);
    return static_cast<float>(f < 0 ? 0 : (f > 1 ? 1 : f));
}

// One wheel step from value: a whole unit for whole-number types, a
// hundredth of the range otherwise; the result is clamped to the range.
template <typename T>
T ofxSliderStep(T value, float scroll, T min, T max) {
    if (scroll == 0) return value;
    double lo = static_cast<double>(min);
    double hi = static_cast<double>(max);
    double step = std::is_integral<T>::value ? 1.0 : (hi - lo) / 100.0;
    return static_cast<T>(ofxSliderClamp(static_cast<double>(value) + (scroll > 0 ? step : -step), lo, hi));
}

// The number a slider shows (8-bit values as numbers, not characters).
template <typename T>
std::string ofxSliderValueText(T value);

// A row with a bar showing a number between a minimum and a maximum. The
// value is stored as given; only the mouse clamps.
template <typename T>
class ofxSlider : public ofxBaseGui {
public:
    ofxSlider() = default;
    ~ofxSlider() override = default;

    // The value is stored unchanged even when it lies outside the range.
    ofxSlider* setup(const std::string& name, T value, T min, T max, float width = ofxGuiGetDefaultWidth(),
                     float height = ofxGuiGetDefaultHeight());

    ofAbstractParameter& getParameter() override { return value_; }
    ofParameter<T>& getValueParameter() { return value_; }
    T getMin() const { return value_.getMin(); }
    T getMax() const { return value_.getMax(); }
    void setMin(T min) { value_.setMin(min); }
    void setMax(T max) { value_.setMax(max); }

    // Stores the value without clamping and notifies its listeners.
    ofxSlider& operator=(const T& v) {
        value_ = v;
        return *this;
    }
    operator const T&() const { return value_.get(); }

    bool mousePressed(ofMouseEventArgs& args) override;
    bool mouseDragged(ofMouseEventArgs& args) override;
    bool mouseReleased(ofMouseEventArgs& args) override;
    bool mouseScrolled(ofMouseEventArgs& args) override;

protected:
    void render() override;

private:
    void setValueFromPointer(float x);

    ofParameter<T> value_;
    // A press on the slider holds it until the release, wherever the
    // pointer goes meanwhile.
    bool held_ = false;
};

using ofxIntSlider = ofxSlider<int>;
using ofxFloatSlider = ofxSlider<float>;
