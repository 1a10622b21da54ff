/*
 * A toggle row: a press inside the square flips the value at once, and the release that follows
 * calls releaseCheckbox; subclasses can override either hook. render draws the square, an inner
 * square when the value is true, and then the name.
 */
#include "ofxToggle.h"

#include "ofGraphics.h"
#include "ofxGuiPalette.h"

ofxToggle* ofxToggle::setup(const std::string& name, bool value, float width, float height) {
    value_.set(name, value);
    setShape(shape_.x, shape_.y, width, height);
    registerMouseEvents();
    return this;
}

ofRectangle ofxToggle::getCheckboxShape() const {
    // Example: with a row 20 high, the square is 18 by 18 at (x+1, y+1).
    return {shape_.x + 1, shape_.y + 1, shape_.height - 2, shape_.height - 2};
}

// Assigning through the parameter notifies its listeners.
void ofxToggle::pressCheckbox() { value_ = !value_.get(); }

bool ofxToggle::mousePressed(ofMouseEventArgs& args) {
    // Each press recomputes the flag, so a press outside the square clears an earlier one.
    pressedOnBox_ = ofxGuiInside(getCheckboxShape(), args.x, args.y);
    if (pressedOnBox_) pressCheckbox();
    return pressedOnBox_;
}

// A drag is taken only while a press that began on the square stays within the row; it never
// changes the value.
bool ofxToggle::mouseDragged(ofMouseEventArgs& args) { return pressedOnBox_ && ofxGuiInside(shape_, args.x, args.y); }

bool ofxToggle::mouseReleased(ofMouseEventArgs&) {
    if (!pressedOnBox_) return false;
    pressedOnBox_ = false;
    // releaseCheckbox runs once for each press that began on the square.
    releaseCheckbox();
    return true;
}

void ofxToggle::render() {
    fillShape(ofxGuiPalette::rowBackground);

    ofRectangle box = getCheckboxShape();
    ofSetColor(ofxGuiPalette::checkbox);
    ofDrawRectangle(box.x, box.y, box.width, box.height);
    if (value_.get()) {
        ofSetColor(ofxGuiPalette::text);
        // The inner mark is inset 4 pixels on each side: a 10 by 10 square in an 18-pixel box.
        ofDrawRectangle(box.x + 4, box.y + 4, box.width - 8, box.height - 8);
    }

    ofSetColor(ofxGuiPalette::text);
    ofxGuiDrawText(value_.getName(), box.x + box.width + ofxGuiGetTextPadding() / 2.0f, shape_.y, shape_.height);
}
