#pragma once

#include "ofEvents.h"

// Sound interfaces the application class derives from; nothing here plays
// or records sound.
class ofBaseSoundInput {
public:
    virtual ~ofBaseSoundInput() = default;
};

class ofBaseSoundOutput {
public:
    virtual ~ofBaseSoundOutput() = default;
};

// The application: the loop calls these handlers, all no-ops by default.
class ofBaseApp : public ofBaseSoundInput, public ofBaseSoundOutput {
public:
    ~ofBaseApp() override = default;

    virtual void setup() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void exit() {}

    virtual void windowResized(int /*w*/, int /*h*/) {}

    virtual void keyPressed(int /*key*/) {}
    virtual void keyReleased(int /*key*/) {}

    virtual void mouseMoved(int /*x*/, int /*y*/) {}
    virtual void mouseDragged(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mousePressed(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mouseReleased(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mouseScrolled(int /*x*/, int /*y*/, float /*scrollX*/, float /*scrollY*/) {}
    virtual void mouseEntered(int /*x*/, int /*y*/) {}
    virtual void mouseExited(int /*x*/, int /*y*/) {}

    virtual void dragEvent(ofDragInfo /*dragInfo*/) {}
    virtual void gotMessage(ofMessage /*msg*/) {}

    // Event-argument forms; the loop calls these, they forward to the above.
    virtual void setup(ofEventArgs&) { setup(); }
    virtual void update(ofEventArgs&) { update(); }
    virtual void draw(ofEventArgs&) { draw(); }
    virtual void exit(ofEventArgs&) { exit(); }
    virtual void windowResized(ofResizeEventArgs& r) { windowResized(r.width, r.height); }
    virtual void keyPressed(ofKeyEventArgs& k) { keyPressed(k.key); }
    virtual void keyReleased(ofKeyEventArgs& k) { keyReleased(k.key); }
    virtual void mouseMoved(ofMouseEventArgs& m) { mouseMoved(int(m.x), int(m.y)); }
    virtual void mouseDragged(ofMouseEventArgs& m) { mouseDragged(int(m.x), int(m.y), m.button); }
    virtual void mousePressed(ofMouseEventArgs& m) { mousePressed(int(m.x), int(m.y), m.button); }
    virtual void mouseReleased(ofMouseEventArgs& m) { mouseReleased(int(m.x), int(m.y), m.button); }
    virtual void mouseScrolled(ofMouseEventArgs& m) { mouseScrolled(int(m.x), int(m.y), m.scrollX, m.scrollY); }
    virtual void mouseEntered(ofMouseEventArgs& m) { mouseEntered(int(m.x), int(m.y)); }
    virtual void mouseExited(ofMouseEventArgs& m) { mouseExited(int(m.x), int(m.y)); }
    virtual void dragged(ofDragInfo& d) { dragEvent(d); }
    virtual void messageReceived(ofMessage& m) { gotMessage(m); }
};
