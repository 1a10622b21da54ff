#include "ofxButton.h"

#include "ofGraphics.h"
#include "ofxGuiPalette.h"

ofxButton::ofxButton() {
    value_.setSerializable(false);
    valueListener_ = value_.listen(this, &ofxButton::valueChanged, OF_EVENT_ORDER_BEFORE_APP);
}

ofxButton* ofxButton::setup(const std::string& name, float width, float height) {
    ofxToggle::setup(name, false, width, height);
    return this;
}

void ofxButton::pressCheckbox() { value_ = true; }

void ofxButton::releaseCheckbox() { value_ = false; }

void ofxButton::valueChanged(bool& value) {
    // Only the change from true to false fires, so the handler runs once
    // per press and release, and storing false again fires nothing.
    bool fire = wasPressed_ && !value;
    wasPressed_ = value;
    if (fire) triggerEvent.notify();
}

void ofxButton::render() {
    fillShape(ofxGuiPalette::rowBackground);

    ofRectangle box = getCheckboxShape();
    ofSetColor(value_.get() ? ofxGuiPalette::text : ofxGuiPalette::checkbox);
    ofDrawRectangle(box.x, box.y, box.width, box.height);

    ofSetColor(ofxGuiPalette::text);
    ofxGuiDrawText(value_.getName(), box.x + box.width + ofxGuiGetTextPadding() / 2.0f, shape_.y, shape_.height);
}
