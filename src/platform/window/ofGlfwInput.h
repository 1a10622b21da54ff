#pragma once

#include <map>
#include <string>
#include <vector>

#include "ofEvents.h"

// Translation of the window layer's raw input into the toolkit's key codes and
// events. Kept free of any window so that the mapping can be checked on its own.

// The key code for a GLFW key that has no character of its own (Escape,
// Backspace, arrows, function and modifier keys...), or -1 for keys whose
// press arrives as a character (letters, digits, punctuation, space, keypad
// digits) and for keys the toolkit does not report.
int ofKeyCodeFromGlfw(int glfwKey);

// What one raw keyboard callback turns into.
struct ofKeyDelivery {
    enum Kind { None, Press, Release };
    Kind kind = None;
    int key = 0;
    bool isRepeat = false;
    bool operator==(const ofKeyDelivery& o) const {
        return kind == o.kind && key == o.key && isRepeat == o.isRepeat;
    }
};

// Printable keys are announced twice by the window layer: a key callback
// (with the physical key) and then a character callback (with the code point,
// so case is right). The press is delivered from the character; the release,
// which only has the key callback, gets the code point its press delivered.
class ofGlfwKeyTranslator {
public:
    // action: GLFW_PRESS, GLFW_REPEAT or GLFW_RELEASE.
    ofKeyDelivery onKey(int glfwKey, int scancode, int action);
    ofKeyDelivery onChar(unsigned int codepoint);

private:
    int pendingScancode_ = -1;
    bool pendingRepeat_ = false;
    bool pending_ = false;
    std::map<int, int> heldCharacters_;  // scancode -> code point delivered at its press
};

// The mouse button number of a GLFW button (left 0, right 1, middle 2, ...).
int ofMouseButtonFromGlfw(int glfwButton);

// The files of a drop, in the order given, with the pointer position.
ofDragInfo ofMakeDragInfo(int count, const char** paths, double x, double y);
