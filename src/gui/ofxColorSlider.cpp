/*
 * Sets up a colour slider through the shared component-slider code and adds a swatch of the colour
 * to its header; it is instantiated here for unsigned char only.
 */
#include "ofxColorSlider.h"

#include "ofGraphics.h"

template <typename T>
ofxColorSlider_<T>* ofxColorSlider_<T>::setup(const std::string& name, const ofColor_<T>& value,
                                              const ofColor_<T>& min, const ofColor_<T>& max, float width,
                                              float height) {
    this->setupComponents(name, value, min, max, width, height);
    return this;
}

template <typename T>
void ofxColorSlider_<T>::renderHeader() {
    ofxGuiGroup::renderHeader();
    // A swatch of the colour, left of the fold area.
    ofRectangle fold = this->getFoldShape();
    // The swatch is square, inset 4 px from the top and bottom of the fold area, so an 18 px fold
    // gives a 10 px square just left of it.
    float side = fold.height - 8;
    ofFill();
    ofSetColor(this->getValueParameter().get());
    ofDrawRectangle(fold.x - side, fold.y + 4, side, side);
}

template class ofxColorSlider_<unsigned char>;
