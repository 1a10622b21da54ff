#include "ofxPanel.h"

#include <cmath>

#include "ofGraphics.h"
#include "ofXml.h"
#include "ofxGuiPalette.h"

namespace {
constexpr float kIconMargin = 4;
}  // namespace

// The document lives as long as the panel, so a save merges into what the
// last load or save left.
ofxPanel::ofxPanel() { serializer = std::make_shared<ofXml>(); }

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
        grabOffset_ = {x - shape_.x, y - shape_.y};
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
    ofSetColor(ofxGuiPalette::icon);
    ofNoFill();
    ofDrawRectangle(load.x, load.y, load.width, load.height);
    ofDrawRectangle(save.x, save.y, save.width, save.height);
    ofFill();
    ofDrawRectangle(load.x + 3, load.y + load.height / 2, load.width - 6, load.height / 2 - 3);
    ofDrawRectangle(save.x + 4, save.y + 4, save.width - 8, save.height - 8);
}

void ofxPanel::setCached(bool cached) {
    if (cached == cached_) return;
    cached_ = cached;
    cache_.reset();
    drawn_.clear();
}

void ofxPanel::describe(ofxBaseGui* control, std::vector<Drawn>& out) {
    Drawn d;
    d.control = control;
    d.shape = control->getShape();
    auto* group = dynamic_cast<ofxGuiGroup*>(control);
    d.group = group;
    d.name = control->getName();
    if (group) {
        d.value = group->isMinimized() ? "-" : "+";
        d.header = group->getHeaderValue();
        out.push_back(d);
        if (!group->isMinimized()) {
            for (std::size_t i = 0; i < group->getNumControls(); ++i) describe(group->getControl(i), out);
        }
        return;
    }
    d.value = control->getParameter().toString();
    out.push_back(d);
}

void ofxPanel::render() {
    if (!cached_) {
        ofxGuiGroup::render();
        return;
    }
    std::vector<Drawn> now;
    describe(this, now);

    // The cache sits on whole window pixels, so what is drawn into it lands
    // on the same pixel grid as it would on the window.
    const float left = std::floor(shape_.x), top = std::floor(shape_.y);
    const int width = static_cast<int>(std::ceil(shape_.x + shape_.width) - left);
    const int height = static_cast<int>(std::ceil(shape_.y + shape_.height) - top);
    if (width <= 0 || height <= 0) return;

    bool full = !cache_ || static_cast<int>(cache_->getWidth()) != width ||
                static_cast<int>(cache_->getHeight()) != height || now.size() != drawn_.size();
    for (std::size_t i = 0; !full && i < now.size(); ++i) {
        const Drawn &a = now[i], &d = drawn_[i];
        full = a.control != d.control || !(a.shape == d.shape) || a.name != d.name || (a.group && a.value != d.value);
    }
    if (!cache_ || full) {
        if (!cache_) cache_ = std::make_unique<ofFbo>();
        if (static_cast<int>(cache_->getWidth()) != width || static_cast<int>(cache_->getHeight()) != height) {
            cache_->allocate(width, height);
        }
    }

    cache_->begin();
    ofPushMatrix();
    ofTranslate(-left, -top, 0);
    ofEnableBlendMode(OF_BLENDMODE_ALPHA);
    if (full) {
        ofClear(0, 0, 0, 0);
        ofxGuiGroup::render();
    } else {
        // A group's rows are entries of their own; its header (a colour's
        // swatch) follows its value and is redrawn on its own.
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i].group) {
                if (now[i].header == drawn_[i].header) continue;
                const ofRectangle r = now[i].group->getHeaderShape();
                cache_->clearRegion(ofRectangle(r.x - left, r.y - top, r.width, r.height));
                now[i].group->drawHeader();
                continue;
            }
            if (now[i].value == drawn_[i].value) continue;
            const ofRectangle& r = now[i].shape;
            cache_->clearRegion(ofRectangle(r.x - left, r.y - top, r.width, r.height));
            now[i].control->draw();
        }
    }
    ofPopMatrix();
    cache_->end();
    drawn_ = std::move(now);

    // The cache holds the panel's own colours: drawn untinted.
    ofSetColor(255, 255, 255, 255);
    cache_->drawRegion(ofRectangle(0, 0, static_cast<float>(width), static_cast<float>(height)), left, top);
}
