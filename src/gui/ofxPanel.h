#pragma once

#include <string>

#include "ofxGuiGroup.h"

// The top-level group: its header moves the panel when dragged and carries
// a load and a save icon for the panel's settings file.
class ofxPanel : public ofxGuiGroup {
public:
    ofxPanel() = default;
    ~ofxPanel() override = default;

    ofxPanel* setup(const std::string& name = "", const std::string& filename = "settings.xml", float x = 10,
                    float y = 10);

    const std::string& getFileName() const { return filename_; }
    ofRectangle getLoadIconShape() const;
    ofRectangle getSaveIconShape() const;

    bool mouseDragged(ofMouseEventArgs& args) override;
    bool mouseReleased(ofMouseEventArgs& args) override;

    // Raised after the icon's load or save has run.
    ofEvent<void> loadPressedE;
    ofEvent<void> savePressedE;

protected:
    bool pressHeader(float x, float y) override;
    void renderHeader() override;

private:
    std::string filename_ = "settings.xml";
    bool dragging_ = false;
    ofVec2f grabOffset_;
};
