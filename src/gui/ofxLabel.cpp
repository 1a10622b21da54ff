/*
 * Draws a label row with the name on the left in a dimmer colour and the text right-aligned. The
 * fitted text is computed again only when the room, the font generation or the value has changed
 * since the last frame.
 */
#include "ofxLabel.h"

#include "ofGraphics.h"
#include "ofxGuiPalette.h"

ofxLabel* ofxLabel::setup(const std::string& name, const std::string& text, float width, float height) {
    value_.set(name, text);
    setShape(shape_.x, shape_.y, width, height);
    registerMouseEvents();
    return this;
}

void ofxLabel::render() {
    fillShape(ofxGuiPalette::labelBackground);

    float padding = ofxGuiGetTextPadding();
    float nameWidth = ofxGuiGetTextWidth(value_.getName());
    // Room is padding at the left, the right and between the two texts: width 200, padding 4 and a
    // name 40 wide leave 148.
    float room = shape_.width - 3 * padding - nameWidth;
    // Because fittedRoom_ and fittedFont_ start at -1, the first render always fits.
    if (room != fittedRoom_ || ofxGuiGetFontGeneration() != fittedFont_ || value_.get() != fittedFrom_) {
        fittedFrom_ = value_.get();
        fittedRoom_ = room;
        fittedFont_ = ofxGuiGetFontGeneration();
        shown_ = ofxLabelFitText(fittedFrom_, room, ofxGuiGetTextWidth);
        shownRight_ = ofxGuiGetTextRight(shown_);
    }

    ofSetColor(ofxGuiPalette::labelName);
    ofxGuiDrawText(value_.getName(), shape_.x + padding, shape_.y, shape_.height);
    ofSetColor(ofxGuiPalette::text);
    // Aligning by the visible right edge rather than the width keeps leading blanks from pushing
    // glyphs past the row.
    ofxGuiDrawText(shown_, shape_.x + shape_.width - padding - shownRight_, shape_.y, shape_.height);
}
