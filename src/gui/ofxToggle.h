#pragma once

#include <string>

#include "ofxBaseGui.h"

// A row with a check-box square and a label; a press on the square flips the
// value.
class ofxToggle : public ofxBaseGui {
public:
    ofxToggle() = default;
    ~ofxToggle() override = default;

    ofxToggle* setup(const std::string& name, bool value, float width = ofxGuiGetDefaultWidth(),
                     float height = ofxGuiGetDefaultHeight());

    ofAbstractParameter& getParameter() override { return value_; }
    ofParameter<bool>& getValueParameter() { return value_; }

    ofxToggle& operator=(bool v) {
        value_ = v;
        return *this;
    }
    operator const bool&() const { return value_.get(); }

    // The square that reacts to the mouse: one pixel in from the row's
    // top-left corner, its side two pixels less than the row height.
    ofRectangle getCheckboxShape() const;

    bool mousePressed(ofMouseEventArgs& args) override;
    bool mouseDragged(ofMouseEventArgs& args) override;
    bool mouseReleased(ofMouseEventArgs& args) override;

protected:
    void render() override;
    virtual void pressCheckbox();
    virtual void releaseCheckbox() {}

    ofParameter<bool> value_;

private:
    bool pressedOnBox_ = false;
};
