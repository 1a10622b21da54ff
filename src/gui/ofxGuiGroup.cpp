/*
 * Stacks member controls under a header row and passes mouse input and drawing down to them. setup
 * clears any earlier members, and add hands each new member over to the group and lays it out
 * again. layout places the members one pixel apart and tells a parent group when the height
 * changes; that parent's sizeChangedCB lays itself out in turn, so a fold inside a nested group
 * travels up to the top. A press reaches the fold area before any member. While folded, members
 * get no presses, drags or scrolls, but they still hear releases.
 */
#include "ofxGuiGroup.h"

#include "ofGraphics.h"
#include "ofxGuiPalette.h"

namespace {
// Gap between stacked rows, so neighbouring rows read apart.
constexpr float kSpacing = 1;
}  // namespace

ofxGuiGroup* ofxGuiGroup::setup(const std::string& name, float x, float y, float width, float height) {
    collection_.clear();
    parameters_.clear();
    parameters_.setName(name);
    minimized_ = false;
    headerHeight_ = height;
    setShape(x, y, width, height);
    registerMouseEvents();
    return this;
}

void ofxGuiGroup::add(ofxBaseGui* element) {
    if (!element) return;
    // From here on the element hears the mouse only through this group's forwarding below.
    element->unregisterMouseEvents();
    element->setParent(this);
    collection_.push_back(element);
    parameters_.add(element->getParameter());
    layout();
}

ofRectangle ofxGuiGroup::getFoldShape() const {
    // With a text padding of 4, the fold area is 12 pixels wide at the header's right end and
    // exactly as tall as the header.
    float w = 3.0f * ofxGuiGetTextPadding();
    return {shape_.x + shape_.width - w, shape_.y, w, headerHeight_};
}

void ofxGuiGroup::minimize() {
    minimized_ = true;
    layout();
}

void ofxGuiGroup::maximize() {
    minimized_ = false;
    layout();
}

void ofxGuiGroup::layout() {
    // Example: a header 18 high at y=10 with two members 18 high puts them at y=29 and y=48; y
    // ends at 66, so the height becomes 56.
    float y = shape_.y + headerHeight_;
    for (ofxBaseGui* e : collection_) {
        y += kSpacing;
        e->setPosition(shape_.x, y);
        y += e->getHeight();
    }
    float oldHeight = shape_.height;
    // Folding keeps the members' positions and only shrinks the height to the header.
    shape_.height = minimized_ ? headerHeight_ : y - shape_.y;
    // Only an actual change is reported, so a relayout that keeps the height stops the chain; a
    // parent that is not a group is not told.
    if (shape_.height != oldHeight && getParent()) {
        if (auto* group = dynamic_cast<ofxGuiGroup*>(getParent())) group->sizeChangedCB();
    }
}

void ofxGuiGroup::sizeChangedCB() { layout(); }

void ofxGuiGroup::setPosition(float x, float y) {
    // The offset must be taken before the base call overwrites shape_.
    float dx = x - shape_.x;
    float dy = y - shape_.y;
    ofxBaseGui::setPosition(x, y);
    // Members move by the same offset, and a member that is a group moves its own members through
    // this same override.
    for (ofxBaseGui* e : collection_) e->setPosition(e->getPosition().x + dx, e->getPosition().y + dy);
}

bool ofxGuiGroup::pressHeader(float x, float y) {
    // Outside the fold area it returns false, so the press goes on to the members.
    if (!ofxGuiInside(getFoldShape(), x, y)) return false;
    if (minimized_) {
        maximize();
    } else {
        minimize();
    }
    return true;
}

bool ofxGuiGroup::mousePressed(ofMouseEventArgs& args) {
    if (pressHeader(args.x, args.y)) return true;
    if (minimized_) return false;
    // Every member sees the press so each forgets an earlier hold; rows do
    // not overlap, so at most one takes it.
    bool taken = false;
    // The call is written before the ||, so each member is called even after one has taken the
    // press.
    for (ofxBaseGui* e : collection_) taken = e->mousePressed(args) || taken;
    return taken;
}

bool ofxGuiGroup::mouseDragged(ofMouseEventArgs& args) {
    if (minimized_) return false;
    bool taken = false;
    for (ofxBaseGui* e : collection_) taken = e->mouseDragged(args) || taken;
    return taken;
}

bool ofxGuiGroup::mouseReleased(ofMouseEventArgs& args) {
    // Members hear the release even when folded, to let go of a hold.
    bool taken = false;
    for (ofxBaseGui* e : collection_) taken = e->mouseReleased(args) || taken;
    // A release inside the group's area counts as taken even when no member held anything.
    return taken || ofxGuiInside(shape_, args.x, args.y);
}

bool ofxGuiGroup::mouseScrolled(ofMouseEventArgs& args) {
    if (minimized_) return false;
    bool taken = false;
    for (ofxBaseGui* e : collection_) taken = e->mouseScrolled(args) || taken;
    return taken;
}

void ofxGuiGroup::renderHeaderTitle() {
    ofRectangle header = getHeaderShape();
    ofFill();
    ofSetColor(ofxGuiPalette::headerBackground);
    ofDrawRectangle(header.x, header.y, header.width, header.height);
    ofSetColor(ofxGuiPalette::text);
    ofxGuiDrawText(parameters_.getName(), header.x + ofxGuiGetTextPadding(), header.y, header.height);
}

void ofxGuiGroup::renderHeader() {
    renderHeaderTitle();
    ofRectangle fold = getFoldShape();
    std::string mark = minimized_ ? "+" : "-";
    // The mark is centred in the fold area: minus while open, plus while folded.
    ofxGuiDrawText(mark, fold.x + (fold.width - ofxGuiGetTextWidth(mark)) / 2, fold.y, fold.height);
}

void ofxGuiGroup::drawHeader() {
    ofPushStyle();
    // The style push and pop keep the blend mode and colours from leaking into the caller's
    // drawing.
    ofEnableBlendMode(OF_BLENDMODE_ALPHA);
    renderHeader();
    ofPopStyle();
}

void ofxGuiGroup::render() {
    renderHeader();
    if (minimized_) return;
    for (ofxBaseGui* e : collection_) e->draw();
}
