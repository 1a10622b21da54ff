#include "ofxColorSlider.h"

#include "ofGraphics.h"

namespace {
const char* const kComponentNames[4] = {"r", "g", "b", "a"};

template <typename T>
T& component(ofColor_<T>& c, int i) {
    return i == 0 ? c.r : i == 1 ? c.g : i == 2 ? c.b : c.a;
}
}  // namespace

template <typename T>
ofxColorSlider_<T>::ofxColorSlider_() {
    listeners_.push_back(value_.listen(this, &ofxColorSlider_::onValueChanged, OF_EVENT_ORDER_BEFORE_APP));
    for (auto& s : sliders_) {
        listeners_.push_back(s.getValueParameter().listen(this, &ofxColorSlider_::onComponentChanged, OF_EVENT_ORDER_BEFORE_APP));
    }
}

template <typename T>
ofxColorSlider_<T>* ofxColorSlider_<T>::setup(const std::string& name, const ofColor_<T>& value,
                                              const ofColor_<T>& min, const ofColor_<T>& max, float width,
                                              float height) {
    ofxGuiGroup::setup(name, b.x, b.y, width, height);
    ofColor_<T> v = value, lo = min, hi = max;
    syncing_ = true;
    value_.set(name, value, min, max);
    for (int i = 0; i < 4; ++i) {
        sliders_[i].setup(kComponentNames[i], component(v, i), component(lo, i), component(hi, i), width, height);
        add(&sliders_[i]);
    }
    syncing_ = false;
    return this;
}

template <typename T>
void ofxColorSlider_<T>::onComponentChanged(T&) {
    if (syncing_) return;
    syncing_ = true;
    ofColor_<T> c;
    for (int i = 0; i < 4; ++i) component(c, i) = sliders_[i].getValueParameter().get();
    value_ = c;
    syncing_ = false;
}

template <typename T>
void ofxColorSlider_<T>::onValueChanged(ofColor_<T>& value) {
    if (syncing_) return;
    syncing_ = true;
    for (int i = 0; i < 4; ++i) sliders_[i] = component(value, i);
    syncing_ = false;
}

template <typename T>
void ofxColorSlider_<T>::renderHeader() {
    ofxGuiGroup::renderHeader();
    // A swatch of the colour, left of the fold area.
    ofRectangle fold = getFoldShape();
    float side = fold.height - 8;
    ofFill();
    ofSetColor(value_.get());
    ofDrawRectangle(fold.x - side, fold.y + 4, side, side);
}

template class ofxColorSlider_<unsigned char>;
