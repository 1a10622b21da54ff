/*
 * Implements the slider for int, float and unsigned char. A press inside the row sets the value
 * from the pointer and holds the slider; drags keep setting it while held, even outside the row,
 * and the release ends the hold. The wheel steps the value inside the row. render fills the bar by
 * the value's fraction of the range and draws the name and the number.
 */
#include "ofxSlider.h"

#include "ofGraphics.h"
#include "ofStringConv.h"
#include "ofxGuiPalette.h"

template <typename T>
std::string ofxSliderValueText(T value) {
    // Formatted through int, an 8-bit value reads as a number rather than as a character.
    if constexpr (std::is_same<T, unsigned char>::value) {
        return ofToString(static_cast<int>(value));
    } else {
        return ofToString(value);
    }
}

template <typename T>
ofxSlider<T>* ofxSlider<T>::setup(const std::string& name, T value, T min, T max, float width, float height) {
    value_.set(name, value, min, max);
    setShape(shape_.x, shape_.y, width, height);
    registerMouseEvents();
    return this;
}

template <typename T>
void ofxSlider<T>::setValueFromPointer(float x) {
    // Example: a row at x=10, 200 wide, range 0 to 100 and the pointer at x=60 give 25; for int,
    // 25.5 would truncate to 25.
    value_ = ofxSliderValueAt<T>(x, shape_.x, shape_.width, value_.getMin(), value_.getMax());
}

template <typename T>
bool ofxSlider<T>::mousePressed(ofMouseEventArgs& args) {
    // Each press sets held_ afresh, so a press elsewhere drops any earlier hold.
    held_ = ofxGuiInside(shape_, args.x, args.y);
    if (held_) setValueFromPointer(args.x);
    return held_;
}

template <typename T>
bool ofxSlider<T>::mouseDragged(ofMouseEventArgs& args) {
    if (held_) setValueFromPointer(args.x);
    return held_;
}

template <typename T>
bool ofxSlider<T>::mouseReleased(ofMouseEventArgs&) {
    bool wasHeld = held_;
    held_ = false;
    return wasHeld;
}

template <typename T>
bool ofxSlider<T>::mouseScrolled(ofMouseEventArgs& args) {
    if (!ofxGuiInside(shape_, args.x, args.y)) return false;
    // A positive scrollY steps up, a negative one down, and the result is clamped to the range.
    value_ = ofxSliderStep<T>(value_.get(), args.scrollY, value_.getMin(), value_.getMax());
    return true;
}

template <typename T>
void ofxSlider<T>::render() {
    fillShape(ofxGuiPalette::rowBackground);
    float fraction = ofxSliderFraction<T>(value_.get(), value_.getMin(), value_.getMax());
    ofSetColor(ofxGuiPalette::sliderBar);
    // A value outside the range draws the bar at the nearer end, since the fraction is clamped to
    // 0 to 1.
    ofDrawRectangle(shape_.x, shape_.y, shape_.width * fraction, shape_.height);

    float padding = ofxGuiGetTextPadding();
    std::string number = ofxSliderValueText<T>(value_.get());
    ofSetColor(ofxGuiPalette::text);
    ofxGuiDrawText(value_.getName(), shape_.x + padding, shape_.y, shape_.height);
    ofxGuiDrawText(number, shape_.x + shape_.width - padding - ofxGuiGetTextWidth(number), shape_.y, shape_.height);
}

template std::string ofxSliderValueText<int>(int);
template std::string ofxSliderValueText<float>(float);
template std::string ofxSliderValueText<unsigned char>(unsigned char);
// The template bodies live in this file, so only these three types can be used.
template class ofxSlider<int>;
template class ofxSlider<float>;
template class ofxSlider<unsigned char>;
