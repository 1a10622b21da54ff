/*
 * Turns GLFW's raw keyboard, mouse-button and drop callbacks into the toolkit's key codes, key
 * deliveries and drag info. ofKeyCodeFromGlfw maps the keys that have no character.
 * ofGlfwKeyTranslator pairs a printable key's key callback with the character callback that
 * follows it, and records per scancode which code point its press delivered so that the release
 * can report the same one. Its state lives in the instance, so the window's callbacks must feed
 * one translator in the order the events arrive.
 */
#include "ofGlfwInput.h"

#include <GLFW/glfw3.h>

int ofKeyCodeFromGlfw(int glfwKey) {
    switch (glfwKey) {
        case GLFW_KEY_ESCAPE: return OF_KEY_ESC;
        case GLFW_KEY_BACKSPACE: return OF_KEY_BACKSPACE;
        case GLFW_KEY_DELETE: return OF_KEY_DEL;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER: return OF_KEY_RETURN;
        case GLFW_KEY_TAB: return OF_KEY_TAB;
        case GLFW_KEY_LEFT: return OF_KEY_LEFT;
        case GLFW_KEY_UP: return OF_KEY_UP;
        case GLFW_KEY_RIGHT: return OF_KEY_RIGHT;
        case GLFW_KEY_DOWN: return OF_KEY_DOWN;
        case GLFW_KEY_PAGE_UP: return OF_KEY_PAGE_UP;
        case GLFW_KEY_PAGE_DOWN: return OF_KEY_PAGE_DOWN;
        case GLFW_KEY_HOME: return OF_KEY_HOME;
        case GLFW_KEY_END: return OF_KEY_END;
        case GLFW_KEY_INSERT: return OF_KEY_INSERT;
        case GLFW_KEY_LEFT_SHIFT:
        case GLFW_KEY_RIGHT_SHIFT: return OF_KEY_SHIFT;
        case GLFW_KEY_LEFT_CONTROL:
        case GLFW_KEY_RIGHT_CONTROL: return OF_KEY_CONTROL;
        case GLFW_KEY_LEFT_ALT:
        case GLFW_KEY_RIGHT_ALT: return OF_KEY_ALT;
        case GLFW_KEY_LEFT_SUPER:
        case GLFW_KEY_RIGHT_SUPER: return OF_KEY_SUPER;
        default: break;
    }
    // The function keys keep their offset from F1: GLFW_KEY_F3 is F1 + 2 and becomes OF_KEY_F1 +
    // 2.
    if (glfwKey >= GLFW_KEY_F1 && glfwKey <= GLFW_KEY_F12) return OF_KEY_F1 + (glfwKey - GLFW_KEY_F1);
    return -1;
}

ofKeyDelivery ofGlfwKeyTranslator::onKey(int glfwKey, int scancode, int action) {
    ofKeyDelivery out;
    const int code = ofKeyCodeFromGlfw(glfwKey);
    if (action == GLFW_RELEASE) {
        // Any release ends a pending printable press, so a character arriving after it is not
        // taken as that key's partner.
        pending_ = false;
        if (code >= 0) {
            out.kind = ofKeyDelivery::Release;
            out.key = code;
            return out;
        }
        // A printable key's release is reported only if its press delivered a character; one whose
        // character never came yields None.
        auto held = heldCharacters_.find(scancode);
        if (held != heldCharacters_.end()) {
            out.kind = ofKeyDelivery::Release;
            out.key = held->second;
            heldCharacters_.erase(held);
        }
        return out;
    }
    if (code >= 0) {
        pending_ = false;
        out.kind = ofKeyDelivery::Press;
        out.key = code;
        out.isRepeat = action == GLFW_REPEAT;
        return out;
    }
    // A printable key: its character follows in the character callback.
    pending_ = true;
    // The scancode is where onChar files the delivered code point for the release.
    pendingScancode_ = scancode;
    pendingRepeat_ = action == GLFW_REPEAT;
    return out;
}

ofKeyDelivery ofGlfwKeyTranslator::onChar(unsigned int codepoint) {
    ofKeyDelivery out;
    out.kind = ofKeyDelivery::Press;
    out.key = static_cast<int>(codepoint);
    // A character with no pending key is still delivered as a press but is not recorded, so no
    // release is ever reported for it.
    if (pending_) {
        out.isRepeat = pendingRepeat_;
        // A later press on the same scancode overwrites the earlier code point.
        heldCharacters_[pendingScancode_] = out.key;
        pending_ = false;
    }
    return out;
}

int ofMouseButtonFromGlfw(int glfwButton) { return glfwButton; }

ofDragInfo ofMakeDragInfo(int count, const char** paths, double x, double y) {
    ofDragInfo info;
    for (int i = 0; i < count; ++i) {
        // Null paths are skipped, so the list can hold fewer entries than count.
        if (paths[i]) info.files.emplace_back(paths[i]);
    }
    info.position = ofVec2f(static_cast<float>(x), static_cast<float>(y));
    return info;
}
