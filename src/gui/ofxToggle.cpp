#include "ofxToggle.h"

#include "ofGraphics.h"

ofxToggle* ofxToggle::setup(const std::string& name, bool value, float width, float height) {
    value_.set(name, value);
    setShape(b.x, b.y, width, height);
    registerMouseEvents();
    return this;
}

ofRectangle ofxToggle::getCheckboxShape() const { return {b.x + 1, b.y + 1, b.height - 2, b.height - 2}; }

void ofxToggle::pressCheckbox() { value_ = !value_.get(); }

bool ofxToggle::mousePressed(ofMouseEventArgs& args) {
    pressedOnBox_ = ofxGuiInside(getCheckboxShape(), args.x, args.y);
    if (pressedOnBox_) pressCheckbox();
    return pressedOnBox_;
}

bool ofxToggle::mouseDragged(ofMouseEventArgs& args) { return pressedOnBox_ && ofxGuiInside(b, args.x, args.y); }

bool ofxToggle::mouseReleased(ofMouseEventArgs&) {
    if (!pressedOnBox_) return false;
    pressedOnBox_ = false;
    releaseCheckbox();
    return true;
}

void ofxToggle::render() {
    ofFill();
    ofSetColor(38, 38, 38, 255);
    ofDrawRectangle(b.x, b.y, b.width, b.height);

    ofRectangle box = getCheckboxShape();
    ofSetColor(90, 90, 90, 255);
    ofDrawRectangle(box.x, box.y, box.width, box.height);
    if (value_.get()) {
        ofSetColor(235, 235, 235, 255);
        ofDrawRectangle(box.x + 4, box.y + 4, box.width - 8, box.height - 8);
    }

    ofSetColor(235, 235, 235, 255);
    ofxGuiDrawText(value_.getName(), box.x + box.width + ofxGuiGetTextPadding() / 2.0f, b.y, b.height);
}
