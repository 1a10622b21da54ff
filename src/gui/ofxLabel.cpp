#include "ofxLabel.h"

#include "ofGraphics.h"

ofxLabel* ofxLabel::setup(const std::string& name, const std::string& text, float width, float height) {
    value_.set(name, text);
    setShape(b.x, b.y, width, height);
    registerMouseEvents();
    return this;
}

void ofxLabel::render() {
    ofFill();
    ofSetColor(30, 30, 30, 255);
    ofDrawRectangle(b.x, b.y, b.width, b.height);

    float padding = ofxGuiGetTextPadding();
    float nameWidth = ofxGuiGetTextWidth(value_.getName());
    float room = b.width - 3 * padding - nameWidth;
    std::string shown = ofxLabelFitText(value_.get(), room, ofxGuiGetTextWidth);

    ofSetColor(170, 170, 170, 255);
    ofxGuiDrawText(value_.getName(), b.x + padding, b.y, b.height);
    ofSetColor(235, 235, 235, 255);
    ofxGuiDrawText(shown, b.x + b.width - padding - ofxGuiGetTextWidth(shown), b.y, b.height);
}
