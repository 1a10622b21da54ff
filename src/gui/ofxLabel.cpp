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
    if (room != fittedRoom_ || ofxGuiGetFontGeneration() != fittedFont_ || value_.get() != fittedFrom_) {
        fittedFrom_ = value_.get();
        fittedRoom_ = room;
        fittedFont_ = ofxGuiGetFontGeneration();
        shown_ = ofxLabelFitText(fittedFrom_, room, ofxGuiGetTextWidth);
        shownRight_ = ofxGuiGetTextRight(shown_);
    }

    ofSetColor(170, 170, 170, 255);
    ofxGuiDrawText(value_.getName(), b.x + padding, b.y, b.height);
    ofSetColor(235, 235, 235, 255);
    ofxGuiDrawText(shown_, b.x + b.width - padding - shownRight_, b.y, b.height);
}
