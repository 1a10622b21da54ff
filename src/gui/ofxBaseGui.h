#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofBaseFileSerializer.h"
#include "ofBaseSerializer.h"
#include "ofColor.h"
#include "ofEvents.h"
#include "ofParameter.h"
#include "ofRectangle.h"
#include "ofVec2f.h"
#include "ofxGuiDefaults.h"

// A control of the panel, or a group of them. A control set up on its own
// listens to the window's mouse events before the application does; once it
// is added to a group it stops listening and the group hands it the events.
//
// The mouse handlers answer true when the event is taken, which keeps it
// from the application. They are plain functions of the pointer and the
// control's state, so they can be driven without a window.
class ofxBaseGui {
public:
    ofxBaseGui();
    virtual ~ofxBaseGui();
    // Listeners and groups hold the control's address.
    ofxBaseGui(const ofxBaseGui&) = delete;
    ofxBaseGui& operator=(const ofxBaseGui&) = delete;

    // Draws the control and puts the colour, fill and blend mode back as
    // they were.
    void draw();

    virtual ofAbstractParameter& getParameter() = 0;
    std::string getName();
    void setName(const std::string& name);

    float getWidth() const { return shape_.width; }
    float getHeight() const { return shape_.height; }
    ofRectangle getShape() const { return shape_; }
    ofVec2f getPosition() const { return {shape_.x, shape_.y}; }
    virtual void setPosition(float x, float y);
    void setPosition(const ofVec2f& p) { setPosition(p.x, p.y); }

    // Reloads the file into the serializer, writes this element's parameter
    // into the document and writes the document back: whatever else the
    // file holds survives. Results of the file access are not looked at;
    // the serializer logs its own failures.
    void saveToFile(const std::string& filename);
    // Loads the file into the serializer and reads this element's parameter
    // from the document.
    void loadFromFile(const std::string& filename);
    virtual void saveTo(ofBaseSerializer& serializer);
    // What the operator must hear about the settings file since the last
    // call: a file that could not be read, where it was kept before being
    // replaced, a save that wrote nothing. Each line was also logged as an
    // error of "ofxGui" (standard error).
    std::vector<std::string> takeSettingsReports();
    virtual void loadFrom(ofBaseSerializer& serializer);

    virtual bool mousePressed(ofMouseEventArgs& args);
    virtual bool mouseDragged(ofMouseEventArgs& args);
    virtual bool mouseReleased(ofMouseEventArgs& args);
    virtual bool mouseScrolled(ofMouseEventArgs& args);

    // Listening on the window's events, at OF_EVENT_ORDER_BEFORE_APP, until
    // unregistered or destroyed.
    void registerMouseEvents();
    void unregisterMouseEvents();

    // True when the last draw happened in the current or the previous frame;
    // an element out of sight takes no mouse input.
    bool wasDrawnRecently() const;

    void setParent(ofxBaseGui* parent) { parent_ = parent; }
    ofxBaseGui* getParent() const { return parent_; }

    // Where saveToFile and loadFromFile keep the document between calls.
    // Only the panel has one (it writes and reads all its controls'
    // parameters); a control on its own has none.
    std::shared_ptr<ofBaseFileSerializer> serializer;

protected:
    // Draws the element inside its shape; draw() guards the style around it.
    virtual void render() = 0;
    // Called on a group when one of its members changed height.
    virtual void sizeChangedCB() {}
    void setShape(float x, float y, float w, float h) { shape_.set(x, y, w, h); }
    // Fills the whole shape: the background every row is drawn on.
    void fillShape(const ofColor& colour);

    // Where the element sits and how large it is, in window pixels; for a
    // group, its header and its members together.
    ofRectangle shape_;

private:
    bool onMousePressed(ofMouseEventArgs& args);
    bool onMouseDragged(ofMouseEventArgs& args);
    bool onMouseReleased(ofMouseEventArgs& args);
    bool onMouseScrolled(ofMouseEventArgs& args);

    void reportSettings(const std::string& line);
    // Tells the operator what the last load or save found of a save that
    // was cut short, passing over lines in `told`.
    void reportInterruptedSave(const std::string& filename, const std::vector<std::string>& told = {});

    std::vector<std::string> settingsReports_;
    ofxBaseGui* parent_ = nullptr;
    bool drawn_ = false;
    std::uint64_t lastDrawnFrame_ = 0;
    std::array<ofEventListener, 4> mouseListeners_;
};
