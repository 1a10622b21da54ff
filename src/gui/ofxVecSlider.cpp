/*
 * Defines the vector slider's setup, which hands every argument to setupComponents and returns the
 * slider itself.
 */
#include "ofxVecSlider.h"

template <typename VecType>
ofxVecSlider_<VecType>* ofxVecSlider_<VecType>::setup(const std::string& name, const VecType& value,
                                                      const VecType& min, const VecType& max, float width,
                                                      float height) {
    this->setupComponents(name, value, min, max, width, height);
    return this;
}

// Only ofVec2f is built here; another vector type needs its own line.
template class ofxVecSlider_<ofVec2f>;
