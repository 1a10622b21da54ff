/*
 * Holds the process's one shared event hub together with the input state it tracks: pointer
 * position, held mouse buttons and held keys. Each notify method first updates that state, then
 * fills the matching argument struct and hands it to its ofEvent, answering whether a listener
 * consumed it. The free ofGet functions read the same object through ofEvents(), so they see what
 * the last delivery recorded.
 */
#include "ofEvents.h"

#include <algorithm>

// A function-local static, built on first call and shared by every caller afterwards.
ofCoreEvents& ofEvents() {
    static ofCoreEvents events;
    return events;
}

int ofGetMouseX() { return ofEvents().getMouseX(); }
int ofGetMouseY() { return ofEvents().getMouseY(); }
int ofGetPreviousMouseX() { return ofEvents().getPreviousMouseX(); }
int ofGetPreviousMouseY() { return ofEvents().getPreviousMouseY(); }
bool ofGetMousePressed(int button) { return ofEvents().getMousePressed(button); }

// Shifts current into previous before storing the new point: after moves to (10,20) then (15,22),
// previous is (10,20) and current is (15,22).
void ofCoreEvents::recordPointer(int x, int y) {
    previousMouseX_ = mouseX_;
    previousMouseY_ = mouseY_;
    mouseX_ = x;
    mouseY_ = y;
}

// Buttons are bits of one unsigned: button 2 tests the value 4, a negative button asks whether any
// button is held, and 32 or more cannot be stored, so it answers false.
bool ofCoreEvents::getMousePressed(int button) const {
    if (button < 0) return pressedButtons_ != 0;
    if (button >= 32) return false;
    return (pressedButtons_ & (1u << button)) != 0;
}

// Linear search over the held keys; a negative key asks whether any key is held at all.
bool ofCoreEvents::getKeyPressed(int key) const {
    if (key < 0) return !pressedKeys_.empty();
    return std::find(pressedKeys_.begin(), pressedKeys_.end(), key) != pressedKeys_.end();
}

// Held 0b101 with mask 0b001 leaves only button 0 down.
void ofCoreEvents::resetHeldInput(unsigned buttonsStillDown) {
    pressedKeys_.clear();
    pressedButtons_ &= buttonsStillDown;
}

bool ofCoreEvents::notifyKeyPressed(int key, bool isRepeat) {
    // Added only once, so auto-repeat presses do not pile up copies and one release clears the
    // key.
    if (!getKeyPressed(key)) pressedKeys_.push_back(key);
    ofKeyEventArgs args;
    args.type = ofKeyEventArgs::Pressed;
    args.key = key;
    args.isRepeat = isRepeat;
    return keyPressed.notify(args);
}

bool ofCoreEvents::notifyKeyReleased(int key) {
    // Erase-remove drops every copy; releasing a key that was never held changes nothing.
    pressedKeys_.erase(std::remove(pressedKeys_.begin(), pressedKeys_.end(), key), pressedKeys_.end());
    ofKeyEventArgs args;
    args.type = ofKeyEventArgs::Released;
    args.key = key;
    return keyReleased.notify(args);
}

namespace {
ofMouseEventArgs mouseArgs(ofMouseEventArgs::Type type, int x, int y, int button) {
    ofMouseEventArgs args;
    args.type = type;
    args.x = static_cast<float>(x);
    args.y = static_cast<float>(y);
    args.button = button;
    return args;
}
}  // namespace

bool ofCoreEvents::notifyMouseMoved(int x, int y) {
    recordPointer(x, y);
    auto args = mouseArgs(ofMouseEventArgs::Moved, x, y, 0);
    return mouseMoved.notify(args);
}

bool ofCoreEvents::notifyMousePressed(int x, int y, int button) {
    recordPointer(x, y);
    // Out-of-range buttons are still delivered, just not recorded as held.
    if (button >= 0 && button < 32) pressedButtons_ |= 1u << button;
    auto args = mouseArgs(ofMouseEventArgs::Pressed, x, y, button);
    return mousePressed.notify(args);
}

bool ofCoreEvents::notifyMouseDragged(int x, int y, int button) {
    recordPointer(x, y);
    // A drag leaves the held-button mask as it is.
    auto args = mouseArgs(ofMouseEventArgs::Dragged, x, y, button);
    return mouseDragged.notify(args);
}

bool ofCoreEvents::notifyMouseReleased(int x, int y, int button) {
    recordPointer(x, y);
    if (button >= 0 && button < 32) pressedButtons_ &= ~(1u << button);
    auto args = mouseArgs(ofMouseEventArgs::Released, x, y, button);
    return mouseReleased.notify(args);
}

// Scrolling, entering and leaving are not pointer steps: the previous and
// current positions stay those of the last move, press, drag or release.
bool ofCoreEvents::notifyMouseScrolled(int x, int y, float scrollX, float scrollY) {
    auto args = mouseArgs(ofMouseEventArgs::Scrolled, x, y, 0);
    args.scrollX = scrollX;
    args.scrollY = scrollY;
    return mouseScrolled.notify(args);
}

bool ofCoreEvents::notifyMouseEntered(int x, int y) {
    auto args = mouseArgs(ofMouseEventArgs::Entered, x, y, 0);
    return mouseEntered.notify(args);
}

bool ofCoreEvents::notifyMouseExited(int x, int y) {
    auto args = mouseArgs(ofMouseEventArgs::Exited, x, y, 0);
    return mouseExited.notify(args);
}

bool ofCoreEvents::notifyWindowResized(int width, int height) {
    ofResizeEventArgs args;
    args.width = width;
    args.height = height;
    return windowResized.notify(args);
}

bool ofCoreEvents::notifyDragEvent(const ofDragInfo& info) {
    // Listeners get a local copy, so changes they make never reach the caller's info.
    ofDragInfo args = info;
    return fileDragEvent.notify(args);
}
