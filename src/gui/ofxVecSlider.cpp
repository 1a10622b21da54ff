#include "ofxVecSlider.h"

namespace {
const char* const kComponentNames[] = {"x", "y", "z", "w"};

float& component(ofVec2f& v, int i) { return i == 0 ? v.x : v.y; }
}  // namespace

template <typename VecType>
ofxVecSlider_<VecType>::ofxVecSlider_() {
    listeners_.push_back(value_.listen(this, &ofxVecSlider_::onValueChanged, OF_EVENT_ORDER_BEFORE_APP));
    for (auto& s : sliders_) {
        listeners_.push_back(s.getValueParameter().listen(this, &ofxVecSlider_::onComponentChanged, OF_EVENT_ORDER_BEFORE_APP));
    }
}

template <typename VecType>
ofxVecSlider_<VecType>* ofxVecSlider_<VecType>::setup(const std::string& name, const VecType& value,
                                                      const VecType& min, const VecType& max, float width,
                                                      float height) {
    ofxGuiGroup::setup(name, b.x, b.y, width, height);
    VecType v = value, lo = min, hi = max;
    syncing_ = true;
    value_.set(name, value, min, max);
    for (int i = 0; i < kDimensions; ++i) {
        sliders_[i].setup(kComponentNames[i], component(v, i), component(lo, i), component(hi, i), width, height);
        add(&sliders_[i]);
    }
    syncing_ = false;
    return this;
}

template <typename VecType>
void ofxVecSlider_<VecType>::onComponentChanged(float&) {
    if (syncing_) return;
    syncing_ = true;
    VecType v;
    for (int i = 0; i < kDimensions; ++i) component(v, i) = sliders_[i].getValueParameter().get();
    value_ = v;
    syncing_ = false;
}

template <typename VecType>
void ofxVecSlider_<VecType>::onValueChanged(VecType& value) {
    if (syncing_) return;
    syncing_ = true;
    for (int i = 0; i < kDimensions; ++i) sliders_[i] = component(value, i);
    syncing_ = false;
}

template class ofxVecSlider_<ofVec2f>;
