#include "ofxPanel.h"

#include "ofGraphics.h"

namespace {
constexpr float kIconMargin = 4;
}  // namespace

ofxPanel* ofxPanel::setup(const std::string& name, const std::string& filename, float x, float y) {
    ofxGuiGroup::setup(name, x, y);
    filename_ = filename;
    dragging_ = false;
    return this;
}

ofRectangle ofxPanel::getSaveIconShape() const {
    ofRectangle header = getHeaderShape();
    float side = header.height - 2 * kIconMargin;
    return {header.x + header.width - kIconMargin - side, header.y + kIconMargin, side, side};
}

ofRectangle ofxPanel::getLoadIconShape() const {
    ofRectangle save = getSaveIconShape();
    return {save.x - 2 * kIconMargin - save.width, save.y, save.width, save.height};
}

bool ofxPanel::pressHeader(float x, float y) {
    dragging_ = false;
    if (ofxGuiInside(getLoadIconShape(), x, y)) {
        loadFromFile(filename_);
        loadPressedE.notify();
        return true;
    }
    if (ofxGuiInside(getSaveIconShape(), x, y)) {
        saveToFile(filename_);
        savePressedE.notify();
        return true;
    }
    if (ofxGuiInside(getHeaderShape(), x, y)) {
        // The press itself goes on to the application; the drags that
        // follow move the panel and are kept from it.
        dragging_ = true;
        grabOffset_ = {x - b.x, y - b.y};
    }
    return false;
}

bool ofxPanel::mouseDragged(ofMouseEventArgs& args) {
    if (dragging_) {
        setPosition(args.x - grabOffset_.x, args.y - grabOffset_.y);
        return true;
    }
    return ofxGuiGroup::mouseDragged(args);
}

bool ofxPanel::mouseReleased(ofMouseEventArgs& args) {
    bool wasDragging = dragging_;
    dragging_ = false;
    return ofxGuiGroup::mouseReleased(args) || wasDragging;
}

void ofxPanel::renderHeader() {
    renderHeaderTitle();

    // Load: an open box with its lower part filled; save: a framed box with
    // a filled core.
    ofRectangle load = getLoadIconShape();
    ofRectangle save = getSaveIconShape();
    ofSetColor(200, 200, 200, 255);
    ofNoFill();
    ofDrawRectangle(load.x, load.y, load.width, load.height);
    ofDrawRectangle(save.x, save.y, save.width, save.height);
    ofFill();
    ofDrawRectangle(load.x + 3, load.y + load.height / 2, load.width - 6, load.height / 2 - 3);
    ofDrawRectangle(save.x + 4, save.y + 4, save.width - 8, save.height - 8);
}
