#!/usr/bin/python3
"""Drops a picture on the running program with a real XDND drag and watches
the window: a strip of the panel that changes every frame (the "timeline"
row) is read from the X server over and over, and the longest time it stood
still between the drop and a second after the picture showed is the stop.

  image_drop_stall.py PID PICTURE [ROUNDS]

PID is the running program's process (its window must be mapped on $DISPLAY).
Prints one line per round and the worst of them; with STALL_DETAIL=1 also the
longest gaps of each round and when they began. Run by image_drop_stall.sh.
"""
import os
import subprocess
import sys
import threading
import time

import gi
gi.require_version('Gtk', '3.0')
gi.require_version('Gdk', '3.0')
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

# The panel's "timeline" row and a point of the background that neither the
# caption, the log nor the panel covers, in window pixels.
TIMELINE = (1530, 436, 376, 18)
BACKGROUND_PROBE = (960, 900)
BACKGROUND_COLOUR = (55, 55, 55)


def xdotool(*args):
    return subprocess.run(['xdotool', *args], capture_output=True, text=True).stdout


def window_origin(pid):
    for _ in range(600):
        ids = xdotool('search', '--onlyvisible', '--pid', str(pid)).split()
        if ids:
            geometry = xdotool('getwindowgeometry', '--shell', ids[0])
            values = dict(line.split('=', 1) for line in geometry.split() if '=' in line)
            return ids[0], int(values['X']), int(values['Y'])
        time.sleep(0.1)
    sys.exit('the program showed no window')


def background_shows(grab):
    probe = grab(BACKGROUND_PROBE[0], BACKGROUND_PROBE[1], 1, 1)
    return bool(probe) and tuple(probe[:3]) == BACKGROUND_COLOUR


def wait_for_background(grab):
    """Until the window shows its background colour where the picture will
    be: drawn at all, and no picture left from before."""
    deadline = time.monotonic() + 60
    while not background_shows(grab):
        if time.monotonic() > deadline:
            sys.exit('the window never showed its background colour')
        time.sleep(0.05)


class Sampler(threading.Thread):
    """Reads the two probes from its own X connection as fast as the server
    answers, stamping each change of the timeline row."""

    def __init__(self, origin):
        super().__init__(daemon=True)
        self.display = Gdk.Display.open(os.environ['DISPLAY'])
        self.root = self.display.get_default_screen().get_root_window()
        self.ox, self.oy = origin
        self.changes = []
        self.shown_at = None
        self.armed = threading.Event()  # set when the drop begins
        self.stop = threading.Event()

    def grab(self, x, y, w, h):
        pixbuf = Gdk.pixbuf_get_from_window(self.root, self.ox + x, self.oy + y, w, h)
        return pixbuf.get_pixels() if pixbuf else b''

    def run(self):
        last = None
        while not self.stop.is_set():
            now = time.monotonic()
            row = self.grab(*TIMELINE)
            if row != last:
                self.changes.append(now)
                last = row
            if self.shown_at is None and self.armed.is_set() and not background_shows(self.grab):
                self.shown_at = now
            time.sleep(0.002)


def median(values):
    values = sorted(values)
    return values[len(values) // 2] if values else float('nan')


def drag_once(window, picture, dropped):
    """A drag source window offering `picture`; returns once the program said
    it finished the drop (or after a minute)."""
    finished = threading.Event()
    source = Gtk.Window(title='drag source')
    source.set_default_size(200, 200)
    source.move(0, 0)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label='drag me'))
    source.add(box)
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    box.drag_source_add_uri_targets()
    box.connect('drag-data-get', lambda w, c, data, i, t: data.set_uris([GLib.filename_to_uri(picture, None)]))
    steps = {'begin': threading.Event(), 'accepted': threading.Event()}

    def begin(w, ctx):
        ctx.connect('action-changed', lambda c, action: action and steps['accepted'].set())
        ctx.connect('dnd-finished', lambda c: (dropped.append(time.monotonic()), finished.set()))
        GLib.idle_add(lambda: steps['begin'].set() and False)

    box.connect('drag-begin', begin)
    box.connect('drag-end', lambda w, c: Gtk.main_quit())
    mapped = threading.Event()
    source.connect('map-event', lambda w, e: mapped.set() and False)
    source.show_all()

    def pointer():
        mapped.wait(60)
        Gdk.Display.get_default().sync()
        xid = str(source.get_window().get_xid())
        time.sleep(0.3)
        xdotool('windowraise', xid, 'mousemove', '--window', xid, '100', '100', 'mousedown', '1',
                'mousemove', '--window', xid, '130', '130')
        steps['begin'].wait(60)
        xdotool('mousemove', '--window', window, '900', '500')
        steps['accepted'].wait(60)
        xdotool('mouseup', '1')

    threading.Thread(target=pointer, daemon=True).start()
    Gtk.main()
    source.destroy()
    return finished.is_set()


def main():
    pid, picture = int(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    window, ox, oy = window_origin(pid)
    root = Gdk.get_default_root_window()

    def grab(x, y, w, h):
        pixbuf = Gdk.pixbuf_get_from_window(root, ox + x, oy + y, w, h)
        return pixbuf.get_pixels() if pixbuf else b''

    worst = 0.0
    for k in range(rounds):
        wait_for_background(grab)
        sampler = Sampler((ox, oy))
        sampler.start()
        time.sleep(1.0)  # how the window goes before the drop
        sampler.armed.set()
        dropped = []
        if not drag_once(window, picture, dropped):
            sys.exit('the program did not finish the drop')
        start = dropped[0]
        deadline = time.monotonic() + 120
        while sampler.shown_at is None and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(1.0)
        sampler.stop.set()
        sampler.join()
        if sampler.shown_at is None:
            sys.exit('the picture never showed')
        before = [b - a for a, b in zip(sampler.changes, sampler.changes[1:]) if b < start]
        during = [b - a for a, b in zip(sampler.changes, sampler.changes[1:]) if b >= start]
        stop = max(during) if during else float('inf')
        if os.environ.get('STALL_DETAIL'):
            gaps = sorted(((b - a, a - start) for a, b in zip(sampler.changes, sampler.changes[1:]) if b >= start),
                          reverse=True)[:8]
            print('  longest gaps (length, began after the drop): ' +
                  ', '.join('%.3f@%.2f' % g for g in gaps), flush=True)
        worst = max(worst, stop)
        shown = [b - a for a, b in zip(sampler.changes, sampler.changes[1:]) if a >= sampler.shown_at]
        print('round %d: longest stop %.3f s (before the drop %.3f s), picture shown %.2f s after the drop; '
              'median frame %.0f ms before the drop, %.0f ms with the picture'
              % (k + 1, stop, max(before) if before else 0.0, sampler.shown_at - start,
                 1000 * median(before), 1000 * median(shown)), flush=True)
        # The next round drops onto a window without a background.
        xdotool('windowfocus', '--sync', window)
        xdotool('key', 'd')
    print('worst longest stop: %.3f s' % worst)


if __name__ == '__main__':
    main()
