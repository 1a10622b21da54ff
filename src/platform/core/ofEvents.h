#pragma once

#include <string>
#include <vector>

#include "ofEvent.h"
#include "ofVec2f.h"

struct ofEventArgs {};

// Key codes: printable keys deliver their code point (case matters).
enum {
    OF_KEY_BACKSPACE = 127,
    OF_KEY_DEL = 8,
    OF_KEY_RETURN = 13,
    OF_KEY_ESC = 27,
    OF_KEY_TAB = 9,
    // Keys without a character arrive as codes of 256 and above.
    OF_KEY_MODIFIER = 0x0100,
    OF_KEY_F1 = 257,
    OF_KEY_F2, OF_KEY_F3, OF_KEY_F4, OF_KEY_F5, OF_KEY_F6, OF_KEY_F7, OF_KEY_F8, OF_KEY_F9, OF_KEY_F10,
    OF_KEY_F11, OF_KEY_F12,
    OF_KEY_LEFT = 356,
    OF_KEY_UP = 357,
    OF_KEY_RIGHT = 358,
    OF_KEY_DOWN = 359,
    OF_KEY_PAGE_UP = 360,
    OF_KEY_PAGE_DOWN = 361,
    OF_KEY_HOME = 362,
    OF_KEY_END = 363,
    OF_KEY_INSERT = 364,
    OF_KEY_CONTROL = 0x200,
    OF_KEY_ALT = 0x400,
    OF_KEY_SHIFT = 0x800,
    OF_KEY_SUPER = 0x1000,
};

enum { OF_MOUSE_BUTTON_LEFT = 0, OF_MOUSE_BUTTON_RIGHT = 1, OF_MOUSE_BUTTON_MIDDLE = 2 };

struct ofKeyEventArgs {
    enum Type { Pressed, Released };
    Type type = Pressed;
    int key = 0;
    bool isRepeat = false;
};

struct ofMouseEventArgs {
    enum Type { Pressed, Moved, Released, Dragged, Scrolled, Entered, Exited };
    Type type = Moved;
    float x = 0;
    float y = 0;
    int button = 0;
    float scrollX = 0;
    float scrollY = 0;
};

struct ofResizeEventArgs {
    int width = 0;
    int height = 0;
};

// Files dropped on the window: absolute UTF-8 paths in the order the window
// layer gives them, and the pointer position.
struct ofDragInfo {
    std::vector<std::string> files;
    ofVec2f position;
};

struct ofMessage {
    std::string message;
};

// The window's events. GUI components listen at OF_EVENT_ORDER_BEFORE_APP,
// the application at OF_EVENT_ORDER_APP; a listener that answers true
// consumes the event.
class ofCoreEvents {
public:
    ofEvent<ofEventArgs> setup;
    ofEvent<ofEventArgs> update;
    ofEvent<ofEventArgs> draw;
    ofEvent<ofEventArgs> exit;

    ofEvent<ofKeyEventArgs> keyPressed;
    ofEvent<ofKeyEventArgs> keyReleased;

    ofEvent<ofMouseEventArgs> mouseMoved;
    ofEvent<ofMouseEventArgs> mouseDragged;
    ofEvent<ofMouseEventArgs> mousePressed;
    ofEvent<ofMouseEventArgs> mouseReleased;
    ofEvent<ofMouseEventArgs> mouseScrolled;
    ofEvent<ofMouseEventArgs> mouseEntered;
    ofEvent<ofMouseEventArgs> mouseExited;

    ofEvent<ofResizeEventArgs> windowResized;
    ofEvent<ofDragInfo> fileDragEvent;
    ofEvent<ofMessage> messageEvent;
    // Raised by the test driver after each frame's draw, where the real loop
    // waits for the frame deadline: listeners finish background work that
    // the real loop lets run during that wait, so a stepped frame is
    // complete when the step returns.
    ofEvent<ofEventArgs> settle;

    // Delivery entry points shared by the window callbacks and the test
    // driver. Mouse deliveries record the previous and the current pointer
    // position before any listener runs. Each answers whether a listener
    // consumed the event.
    bool notifyKeyPressed(int key, bool isRepeat = false);
    bool notifyKeyReleased(int key);
    bool notifyMouseMoved(int x, int y);
    bool notifyMousePressed(int x, int y, int button);
    bool notifyMouseDragged(int x, int y, int button);
    bool notifyMouseReleased(int x, int y, int button);
    bool notifyMouseScrolled(int x, int y, float scrollX, float scrollY);
    bool notifyMouseEntered(int x, int y);
    bool notifyMouseExited(int x, int y);
    bool notifyWindowResized(int width, int height);
    bool notifyDragEvent(const ofDragInfo& info);

    int getMouseX() const { return mouseX_; }
    int getMouseY() const { return mouseY_; }
    int getPreviousMouseX() const { return previousMouseX_; }
    int getPreviousMouseY() const { return previousMouseY_; }
    bool getMousePressed(int button = -1) const;
    bool getKeyPressed(int key = -1) const;

    // After input was thrown away (a modal dialog was open): no key counts
    // as held any more, and of the mouse buttons only those in the mask.
    void resetHeldInput(unsigned buttonsStillDown);

private:
    void recordPointer(int x, int y);
    int mouseX_ = 0;
    int mouseY_ = 0;
    int previousMouseX_ = 0;
    int previousMouseY_ = 0;
    unsigned pressedButtons_ = 0;
    std::vector<int> pressedKeys_;
};

ofCoreEvents& ofEvents();

int ofGetMouseX();
int ofGetMouseY();
int ofGetPreviousMouseX();
int ofGetPreviousMouseY();
bool ofGetMousePressed(int button = -1);
