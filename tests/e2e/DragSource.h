#pragma once

// A real XDND drag source: a GTK window (python3-gi) offering files to drag.
// It prints each step of a drag as a line, so a test moves the pointer on
// when the step it needs has happened, however slow the machine is.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "EndToEndProgram.h"
#include "TempBundle.h"

namespace e2e {

// Offers the files given, one per drag, and quits after the last drag. Every
// line is printed only after a round trip to the X server, so pointer input
// sent once the line is read comes after what the line reports (the window
// mapped, the drag's pointer grab). Drags are counted from 1:
//   window <id>   the window is on screen; press in it to start a drag
//   begin <n>     drag n has started and holds the pointer
//   accepted <n>  the window under the pointer answered that it takes the drop
//   finished <n>  the target has the file list and said it is done
//   end <n>       drag n is over, dropped or not
inline const char* const kDragSourceScript = R"(
import sys, gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, Gdk, GdkX11, GLib

def say(line):
    Gdk.Display.get_default().sync()
    print(line, flush=True)

def say_when_idle(line):
    GLib.idle_add(lambda: say(line) and False)

files = sys.argv[1:]
drag = 0
w = Gtk.Window(title='drag source'); w.set_default_size(200, 200); w.move(0, 0)
box = Gtk.EventBox(); box.add(Gtk.Label(label='drag me')); w.add(box)
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
box.drag_source_add_uri_targets()
box.connect('drag-data-get',
            lambda wid, ctx, data, info, t: data.set_uris([GLib.filename_to_uri(files[drag - 1], None)]))

def begin(wid, ctx):
    global drag
    drag += 1
    n = drag
    ctx.connect('action-changed', lambda c, action: action and say('accepted %d' % n))
    ctx.connect('dnd-finished', lambda c: say('finished %d' % n))
    # The pointer grab is taken after this handler returns.
    say_when_idle('begin %d' % n)

def end(wid, ctx):
    say('end %d' % drag)
    if drag >= len(files):
        Gtk.main_quit()

box.connect('drag-begin', begin)
box.connect('drag-end', end)
w.connect('map-event', lambda wid, ev: say_when_idle('window %d' % wid.get_window().get_xid()))
w.show_all()
Gtk.main()
)";

class DragSource {
public:
    // python3 with GTK 3's introspection, to run the source with.
    static bool available() {
        return run("/usr/bin/python3 -c 'import gi; gi.require_version(\"Gtk\", \"3.0\")' 2>&1; echo $?") == "0\n";
    }

    // Starts a source offering `files`, one per drag; its script and what it
    // prints are kept in `folder`.
    DragSource(const std::string& folder, const std::vector<std::string>& files) {
        const std::string script = folder + "/drag_source.py";
        outPath_ = folder + "/drag_source.txt";
        TempBundle::writeFile(script, kDragSourceScript);
        // Emptied here, not by the child: a read before the child runs must
        // not find an earlier source's lines.
        TempBundle::writeFile(outPath_, "");
        std::vector<const char*> argv = {"python3", script.c_str()};
        for (const auto& file : files) argv.push_back(file.c_str());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            if (!freopen(outPath_.c_str(), "w", stdout)) _exit(127);
            execv("/usr/bin/python3", const_cast<char* const*>(argv.data()));
            _exit(127);
        }
    }

    ~DragSource() {
        if (running()) kill(pid_, SIGKILL);
        if (!exited_) waitpid(pid_, nullptr, 0);
    }

    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;

    bool running() {
        if (exited_) return false;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) exited_ = true;
        return !exited_;
    }

    // What the source printed so far.
    std::string output() const { return TempBundle::readFile(outPath_); }

    // The printed line that is `words` or starts with them and a space, once
    // there is one; "" when the source ended, `worthWaiting` turned false or
    // `seconds` passed without it.
    std::string waitForLine(
        const std::string& words, const std::function<bool()>& worthWaiting = [] { return true; },
        double seconds = 120) {
        std::string found;
        waitFor(
            [&] {
                // Asked before reading, so no last line is missed.
                const bool ended = !running() || !worthWaiting();
                std::istringstream lines(output());
                for (std::string line; std::getline(lines, line);) {
                    if (line == words || line.rfind(words + " ", 0) == 0) {
                        found = line;
                        return true;
                    }
                }
                return ended;
            },
            seconds);
        return found;
    }

    bool waitForExit(double seconds = 120) {
        return waitFor([this] { return !running(); }, seconds);
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    std::string outPath_;
};

}  // namespace e2e
