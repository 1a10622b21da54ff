#pragma once

#include <string>
#include <vector>

#include "ofxBaseGui.h"

// A header row with controls stacked below it, top to bottom in adding
// order. The group refers to its controls but does not own them. The fold
// area at the right end of the header (three text paddings wide) hides the
// controls or shows them again.
class ofxGuiGroup : public ofxBaseGui {
public:
    ofxGuiGroup() = default;
    ~ofxGuiGroup() override = default;

    ofxGuiGroup* setup(const std::string& name = "", float x = 10, float y = 10, float width = ofxGuiGetDefaultWidth(),
                       float height = ofxGuiGetDefaultHeight());

    // Places the element below the last one, appends its parameter to the
    // group's parameters and takes over its mouse input.
    void add(ofxBaseGui* element);
    std::size_t getNumControls() const { return collection_.size(); }
    ofxBaseGui* getControl(std::size_t i) { return collection_.at(i); }

    ofAbstractParameter& getParameter() override { return parameters_; }

    void minimize();
    void maximize();
    bool isMinimized() const { return minimized_; }

    ofRectangle getHeaderShape() const { return {shape_.x, shape_.y, shape_.width, headerHeight_}; }
    ofRectangle getFoldShape() const;

    // The value the header row shows, as text: empty for a header that shows
    // only the name and the fold mark. A cached panel compares it from frame
    // to frame to know when the header must be drawn again.
    virtual std::string getHeaderValue() { return ""; }
    // Draws the header row alone, guarding the style as draw() does.
    void drawHeader();

    void setPosition(float x, float y) override;
    using ofxBaseGui::setPosition;

    bool mousePressed(ofMouseEventArgs& args) override;
    bool mouseDragged(ofMouseEventArgs& args) override;
    bool mouseReleased(ofMouseEventArgs& args) override;
    bool mouseScrolled(ofMouseEventArgs& args) override;

protected:
    void render() override;
    // The header's own reaction to a press; true when it takes the press.
    virtual bool pressHeader(float x, float y);
    virtual void renderHeader();
    // The header row's background and the group's name, shared by every header.
    void renderHeaderTitle();
    void sizeChangedCB() override;

    ofParameterGroup parameters_;

private:
    // Restacks the members below the header and recomputes the height.
    void layout();

    std::vector<ofxBaseGui*> collection_;
    float headerHeight_ = 0;
    bool minimized_ = false;
};
