#pragma once

// Questions about the windows on the display, asked through a connection of
// the test's own. Waits ask them many times over; through xdotool each one
// would start a process, which on a busy machine takes longer than the
// answer is worth waiting for. The answers are xdotool's own.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace e2e {

class DisplayQuery {
public:
    DisplayQuery() : display_(nullptr, XCloseDisplay) {
        // A window can go between finding it and asking about it; that is
        // no failure of the test, and Xlib's own handler would end it.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }

    // The viewable windows whose _NET_WM_PID is `pid`, in the order `xdotool
    // search --onlyvisible --pid` lists them.
    std::vector<std::string> visibleWindowsOf(pid_t pid) {
        std::vector<std::string> found;
        if (connected()) search(DefaultRootWindow(display_.get()), pid, found);
        return found;
    }

    // The window with the keyboard focus, as `xdotool getwindowfocus` gives
    // it: the nearest one up the tree that a window manager has taken on
    // (WM_STATE), or the focus window itself where none has.
    std::string focusedWindow() {
        if (!connected()) return "";
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display_.get(), &focus, &revert);
        if (focus == None || focus == PointerRoot) return "";
        for (Window w = focus; w != None; w = parentOf(w)) {
            if (hasProperty(w, wmState_)) return std::to_string(w);
        }
        return std::to_string(focus);
    }

private:
    // Connected on first use, and again until that succeeds: the server
    // starts anew each time its last client leaves (an earlier program, the
    // previous test's connection), and refuses connections meanwhile.
    bool connected() {
        if (!display_) {
            display_.reset(XOpenDisplay(nullptr));
            if (!display_) return false;
            pidAtom_ = XInternAtom(display_.get(), "_NET_WM_PID", False);
            wmState_ = XInternAtom(display_.get(), "WM_STATE", False);
        }
        return true;
    }

    // A window's children in stacking order, then each one's own below it.
    void search(Window parent, pid_t pid, std::vector<std::string>& found) {
        const std::vector<Window> below = children(parent);
        for (Window w : below) {
            if (viewable(w) && windowPid(w) == pid) found.push_back(std::to_string(w));
        }
        for (Window w : below) search(w, pid, found);
    }

    std::vector<Window> children(Window parent) {
        Window root = None, up = None;
        Window* list = nullptr;
        unsigned int n = 0;
        std::vector<Window> out;
        if (XQueryTree(display_.get(), parent, &root, &up, &list, &n) && list) {
            out.assign(list, list + n);
            XFree(list);
        }
        return out;
    }

    Window parentOf(Window w) {
        Window root = None, up = None;
        Window* list = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(display_.get(), w, &root, &up, &list, &n)) return None;
        if (list) XFree(list);
        return up == root ? None : up;
    }

    bool viewable(Window w) {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display_.get(), w, &attributes) && attributes.map_state == IsViewable;
    }

    long windowPid(Window w) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(display_.get(), w, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data) {
            if (type == XA_CARDINAL && format == 32 && items == 1) pid = *reinterpret_cast<long*>(data);
            XFree(data);
        }
        return pid;
    }

    bool hasProperty(Window w, Atom property) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const bool has = XGetWindowProperty(display_.get(), w, property, 0, 0, False, AnyPropertyType, &type,
                                            &format, &items, &after, &data) == Success &&
                         type != None;
        if (data) XFree(data);
        return has;
    }

    std::unique_ptr<Display, int (*)(Display*)> display_;
    Atom pidAtom_ = None;
    Atom wmState_ = None;
};

}  // namespace e2e
