#pragma once

// A real XDND drag source: a GTK window (python3-gi) offering one file. It
// prints each step of its drag as a line, so a test moves the pointer on
// when the step it needs has happened, however slow the machine is.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "EndToEndProgram.h"
#include "TempBundle.h"

namespace e2e {

// Every line is printed only after a round trip to the X server, so pointer
// input sent once the line is read comes after what the line reports (the
// window mapped, the drag's pointer grab).
//   window <id>  the window is on screen; press in it to start the drag
//   begin        the drag has started and holds the pointer
//   accepted     the window under the pointer answered that it takes the drop
//   finished     the target has the file list and said it is done
//   end          the drag is over (dropped or not); the source then exits
inline const char* const kDragSourceScript = R"(
import sys, gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, Gdk, GdkX11, GLib

def say(line):
    Gdk.Display.get_default().sync()
    print(line, flush=True)

def say_when_idle(line):
    GLib.idle_add(lambda: say(line) and False)

uri = GLib.filename_to_uri(sys.argv[1], None)
w = Gtk.Window(title='drag source'); w.set_default_size(200, 200); w.move(0, 0)
box = Gtk.EventBox(); box.add(Gtk.Label(label='drag me')); w.add(box)
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
box.drag_source_add_uri_targets()
box.connect('drag-data-get', lambda wid, ctx, data, info, t: data.set_uris([uri]))

def begin(wid, ctx):
    ctx.connect('action-changed', lambda c, action: action and say('accepted'))
    ctx.connect('dnd-finished', lambda c: say('finished'))
    # The pointer grab is taken after this handler returns.
    say_when_idle('begin')

box.connect('drag-begin', begin)
box.connect('drag-end', lambda *a: (say('end'), Gtk.main_quit()))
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

    // Starts a source offering `file`; its script and what it prints are
    // kept in `folder`.
    DragSource(const std::string& folder, const std::string& file) {
        const std::string script = folder + "/drag_source.py";
        outPath_ = folder + "/drag_source.txt";
        TempBundle::writeFile(script, kDragSourceScript);
        // Emptied here, not by the child: a read before the child runs must
        // not find the previous source's lines.
        TempBundle::writeFile(outPath_, "");
        pid_ = fork();
        if (pid_ == 0) {
            if (!freopen(outPath_.c_str(), "w", stdout)) _exit(127);
            execl("/usr/bin/python3", "python3", script.c_str(), file.c_str(), static_cast<char*>(nullptr));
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

    // The first printed line starting with `prefix`, once there is one, or
    // "" when the source ended or `seconds` passed without it.
    std::string waitForLine(const std::string& prefix, double seconds = 120) {
        std::string found;
        waitFor(
            [&] {
                const bool ended = !running();  // before reading, so no last line is missed
                std::istringstream lines(output());
                for (std::string line; std::getline(lines, line);) {
                    if (line.rfind(prefix, 0) == 0) {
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
