#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofFbo.h"
#include "ofxGuiGroup.h"

// The top-level group: its header moves the panel when dragged and carries
// a load and a save icon for the panel's settings file.
class ofxPanel : public ofxGuiGroup {
public:
    ofxPanel();
    ~ofxPanel() override = default;

    static constexpr const char* kDefaultFileName = "settings.xml";

    ofxPanel* setup(const std::string& name = "", const std::string& filename = kDefaultFileName, float x = 10,
                    float y = 10);

    const std::string& getFileName() const { return filename_; }
    ofRectangle getLoadIconShape() const;
    ofRectangle getSaveIconShape() const;

    bool mouseDragged(ofMouseEventArgs& args) override;
    bool mouseReleased(ofMouseEventArgs& args) override;

    // The panel keeps its drawing in a texture and redraws into it only the
    // rows a value change altered (the control's own row; for a colour, the
    // swatch in its group's header too), or everything when a control moved,
    // changed size or was folded. Off: every frame draws every control.
    void setCached(bool cached);
    bool isCached() const { return cached_; }

    // Raised after the icon's load or save has run.
    ofEvent<void> loadPressedE;
    ofEvent<void> savePressedE;

protected:
    bool pressHeader(float x, float y) override;
    void renderHeader() override;
    void render() override;

private:
    std::string filename_ = kDefaultFileName;
    bool dragging_ = false;
    ofVec2f grabOffset_;

    // What a control looked like when the cache last drew it.
    struct Drawn {
        ofxBaseGui* control = nullptr;
        ofxGuiGroup* group = nullptr;  // the control, when it is a group
        ofRectangle shape;
        std::string name;
        std::string value;   // a control's value; a group's fold mark
        std::string header;  // what a group's header shows of its value
    };
    static void describe(ofxBaseGui* control, std::vector<Drawn>& out);

    bool cached_ = true;
    std::unique_ptr<ofFbo> cache_;
    std::vector<Drawn> drawn_;
};
