#!/usr/bin/env python3
"""A whole working session with the built program, as a user has it: a real X server, real pointer
and key events, the speakers recorded by OpenAL Soft's wave writer. Then it checks what the user
would see, find on disk and hear."""

import argparse
import json
import os
import subprocess
import sys
import time

# Run from the source tree: leave no compiled files beside the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from wav import Heard, balance_db, write_tone  # noqa: E402
from x11 import Image, StepFailed, die_with_parent, run_checks, stop_process  # noqa: E402

CLIENT_SIZE = (497, 375)
VIEW = 300  # the 3-D view is the client area's top-left 300 x 300 pixels
# Where the camera shows the sound origin, scene (0.28, -0.02, 0).
ORIGIN_PIXEL = (152, 122)
# The pads have 7 x 7 cells; a pick reports the cell's value 10 * (cell - 3) + 5.
PAD_CELLS = 7
BUTTON_CLSID = "{9E06D3A8-41B7-4C25-B8E9-0F7A2C61D543}"


def mul_div(a, b, c):
    """Rounds half away from zero, as dialog units are mapped."""
    n = a * b
    q = (abs(n) * 2 + c) // (2 * c)
    return -q if n < 0 else q


class Template:
    """A dialog template's items in client pixels."""

    def __init__(self, path, base):
        with open(path, encoding="utf-8") as f:
            self.doc = json.load(f)
        self.rects = {}
        self.items = {}
        for item in self.doc["items"]:
            x, y, w, h = item["rect"]
            left, top = mul_div(x, base[0], 4), mul_div(y, base[1], 8)
            right, bottom = mul_div(x + w, base[0], 4), mul_div(y + h, base[1], 8)
            if item["id"] != -1:
                self.rects[item["id"]] = (left, top, right - left, bottom - top)
                self.items[item["id"]] = item

    def centre(self, cid):
        x, y, w, h = self.rects[cid]
        return x + w // 2, y + h // 2


def pad_point(rect, cell_across, cell_down):
    """The middle of one cell of a pad, in client pixels."""
    x, y, w, h = rect
    return (x + (2 * cell_across + 1) * w // (2 * PAD_CELLS),
            y + (2 * cell_down + 1) * h // (2 * PAD_CELLS))


def pad_value(cell):
    return 10 * (cell - 3) + 5


def sample_text(p):
    return "%03d %03d %03d " % p


def differs(a, b, tolerance=24):
    return any(abs(p - q) > tolerance for p, q in zip(a, b))


class Log:
    def __init__(self):
        self.t0 = time.monotonic()

    def __call__(self, text):
        print("[%6.2f s] %s" % (time.monotonic() - self.t0, text), flush=True)


log = Log()


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def parse_work_file(data):
    """Sections of the work file, each an ordered list of (key, value)."""
    sections, current = {}, None
    for line in data.decode("utf-8").splitlines():
        if line.startswith("[") and line.rstrip().endswith("]"):
            current = sections.setdefault(line.strip()[1:-1], [])
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current.append((key, value))
    return sections


def wait_for(what, predicate, timeout, alive=None, poll=0.05):
    deadline = time.monotonic() + timeout
    while True:
        if alive is not None:
            alive()
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise StepFailed("%s: not within %g s" % (what, timeout))
        time.sleep(poll)


class Program:
    """The built program started as a user starts it, in a home of its own."""

    def __init__(self, args, x, work):
        self.args, self.x, self.work = args, x, work
        self.proc = None
        self.wid = None
        self.origin = (0, 0)
        self.main = Template(os.path.join(args.dialogs, "102.json"), (6, 13))
        self.events = Template(os.path.join(args.dialogs, "134.json"), (8, 16))
        self.values = Template(os.path.join(args.dialogs, "135.json"), (8, 16))
        self.state = os.path.join(work, "state")
        self.data = os.path.join(work, "data")
        self.config = os.path.join(work, "config")
        self.home = os.path.join(work, "home")
        self.runtime = os.path.join(work, "runtime")
        for d in (self.state, self.data, self.config, self.home, self.runtime):
            os.makedirs(d, mode=0o700)
        # The session compares pictures of the view before and after a path exists: the drawn
        # path has tests of its own, here it is hidden as the window menu's "Show path" hides it.
        os.makedirs(os.path.join(self.config, "quorvel"), mode=0o700)
        with open(os.path.join(self.config, "quorvel", "quorvel.ini"), "w") as f:
            f.write("[view]\nshowPath=false\n")
        self.heard = os.path.join(work, "heard.wav")
        self.arguments = []  # the command line after the program's name
        self.work_file = os.path.join(self.state, "quorvel", "a3dsave.tmp")

    def env(self):
        conf = os.path.join(self.work, "alsoft.conf")
        with open(conf, "w") as f:
            # The speakers are a file; everything the user would hear is written to it as it plays.
            f.write("[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                    "frequency = 44100\nhrtf = false\nperiod_size = 512\nperiods = 3\n"
                    "[wave]\nfile = %s\n" % self.heard)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_", "ALSOFT"))}
        env.update(self.x.env())
        env.update(QT_QPA_PLATFORM="xcb", HOME=self.home, XDG_STATE_HOME=self.state,
                   XDG_DATA_HOME=self.data, XDG_CONFIG_HOME=self.config,
                   XDG_RUNTIME_DIR=self.runtime, ALSOFT_CONF=conf, LC_ALL="C.UTF-8")
        if "ASAN_OPTIONS" in env:
            # Under the sanitizer the session still checks every memory access; leaks are the unit
            # tests' to check. At exit the whole program on X has Qt's D-Bus thread holding objects
            # whose allocation the fast unwinder cannot trace past Qt, so no suppression can name them.
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        return env

    def start(self):
        env = self.env()
        reg = subprocess.run([self.args.regctl, self.args.panelctl, self.args.zarnbutton], env=env,
                             capture_output=True, timeout=60, stdin=subprocess.DEVNULL)
        if reg.returncode != 0:
            raise StepFailed("registering the control libraries failed: %s" %
                             (reg.stdout + reg.stderr).decode())
        self.output = open(os.path.join(self.work, "quorvel.log"), "wb")
        self.proc = subprocess.Popen([self.args.quorvel, *self.arguments], env=env, cwd=self.home,
                                     stdin=subprocess.DEVNULL, stdout=self.output,
                                     stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        self.wid = self.x.wait_window("^Quorvel$", timeout=30, size=CLIENT_SIZE, alive=self.alive)
        self.origin = self.x.geometry(self.wid)[:2]

    def alive(self):
        if self.proc.poll() is not None:
            raise StepFailed("the program ended unexpectedly (status %s): %s" %
                             (self.proc.returncode, self.program_output()))

    def program_output(self):
        self.output.flush()
        return read_bytes(os.path.join(self.work, "quorvel.log")).decode(errors="replace").strip()

    def stop(self):
        stop_process(self.proc)
        if self.proc is not None:
            self.output.close()

    # The user's hands. Client coordinates are relative to a window's client area; without a
    # window manager a top-level window is its client area.
    def at(self, point, window_origin=None):
        ox, oy = window_origin or self.origin
        return ox + point[0], oy + point[1]

    def move(self, point, window_origin=None):
        self.alive()
        self.x.xdotool("mousemove", *self.at(point, window_origin))

    def click(self, point, window_origin=None, clicks=1):
        self.move(point, window_origin)
        time.sleep(0.05)  # let the control see the pointer arrive first
        self.x.xdotool("click", "--repeat", clicks, "--delay", 80, 1)

    def click_control(self, cid):
        self.click(self.main.centre(cid))

    def type_text(self, text):
        self.x.xdotool("type", "--delay", 4, "--", text)

    def key(self, *keys):
        self.x.xdotool("key", *keys)

    def screenshot(self):
        self.alive()
        return self.x.screenshot(self.wid)

    def settled_screenshot(self, timeout=10):
        """A screenshot once the window has stopped changing (all controls painted)."""
        last = self.screenshot()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.1)
            shot = self.screenshot()
            if shot.rgb == last.rgb:
                return shot
            last = shot
        raise StepFailed("the window kept changing for %g s" % timeout)

    def settled_view(self):
        return self.settled_screenshot().crop(0, 0, VIEW, VIEW)

    def view_changed_from(self, before, what):
        """Waits until the view differs from before (the program has handled the input)."""
        return wait_for(what, lambda: (lambda v: v.rgb != before.rgb and v)(self.view()), 10,
                        self.alive)

    def settled_work_file(self, timeout=10):
        """The work file's bytes once it has stopped growing."""
        last = read_bytes(self.work_file)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.2)
            now = read_bytes(self.work_file)
            if now == last:
                return now
            last = now
        raise StepFailed("the work file kept changing for %g s after recording was turned off" % timeout)

    def view(self):
        return self.screenshot().crop(0, 0, VIEW, VIEW)

    def choose_file(self, title, path):
        """Types the full path into the file dialog's name field (it has the focus) and confirms."""
        dialog = self.x.wait_window(title, alive=self.alive)
        self.x.wait_focus(dialog)
        self.type_text(path)
        self.key("Return")
        try:
            self.x.wait_gone(dialog, timeout=3)
        except StepFailed:
            # The name field's completion list may have taken the first Return, as it does for a user.
            self.key("Return")
            self.x.wait_gone(dialog)


def marker_box(view, empty_view):
    """Bounding box (x0, y0, x1, y1) of the pixels where the marker lights up the empty room: the
    white marker and its glow ring. Its shadow and the drop line to the floor darken the room and
    are left out, so the box stays centred on the marker."""
    xs, ys = [], []
    row = 3 * VIEW
    for y in range(VIEW):
        if view.rgb[y * row:(y + 1) * row] == empty_view.rgb[y * row:(y + 1) * row]:
            continue  # most rows do not cross the marker
        for x in range(VIEW):
            now, before = view.pixel(x, y), empty_view.pixel(x, y)
            if differs(now, before, 40) and sum(now) > sum(before) + 40:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs), max(ys)


def box_centre(box):
    return (box[0] + box[2]) // 2, (box[1] + box[3]) // 2


def check_window_and_controls(prog, shot, art):
    """The panel picture fills the window around the controls, its labels legible, and every control
    draws itself over it."""
    if (shot.width, shot.height) != CLIENT_SIZE:
        raise StepFailed("the window is %dx%d, not %dx%d" % (shot.width, shot.height, *CLIENT_SIZE))
    rects = prog.main.rects
    if len(rects) != 18:
        raise StepFailed("the main dialog's template holds %d controls" % len(rects))

    def in_control(x, y, margin=3):
        return any(rx - margin <= x < rx + rw + margin and ry - margin <= y < ry + rh + margin
                   for rx, ry, rw, rh in rects.values())

    strip = art.pixel(0, art.height - 1)
    checked = wrong = 0
    for y in range(shot.height):
        for x in range(shot.width):
            if (x <= VIEW and y <= VIEW) or in_control(x, y):
                continue
            want = art.pixel(x, y) if y < art.height else strip
            checked += 1
            wrong += differs(shot.pixel(x, y), want, 8)
    if wrong > checked // 200:
        raise StepFailed("%d of %d panel pixels around the controls are not the panel picture" %
                         (wrong, checked))

    # Each control's label is in the picture near it (a push button's on its own key face, which
    # the button leaves visible until pressed) and shows on screen as the picture has it.
    def bright(px):
        return sum(px) > 3 * 170

    for cid, (x, y, w, h) in rects.items():
        item = prog.main.items[cid]
        if not item.get("label"):
            continue
        own = item["clsid"].upper() == BUTTON_CLSID
        ink = [(px, py)
               for py in range(max(0, y - 24), min(art.height, y + h + 24))
               for px in range(max(0, x - 24), min(shot.width, x + w + 24))
               if bright(art.pixel(px, py)) and
               ((own and x <= px < x + w and y <= py < y + h) or not in_control(px, py, 0))]
        if len(ink) < 8:
            raise StepFailed("the panel picture has no label %r near control %d" % (item["label"], cid))
        shown = sum(not differs(shot.pixel(px, py), art.pixel(px, py), 8) for px, py in ink)
        if shown < len(ink) * 95 // 100:
            raise StepFailed("the label %r of control %d is not legible on screen" % (item["label"], cid))

    # Every control but the push buttons paints something of its own over the picture.
    for cid, (x, y, w, h) in rects.items():
        if prog.main.items[cid]["clsid"].upper() == BUTTON_CLSID:
            continue
        changed = sum(differs(shot.pixel(px, py), art.pixel(px, py), 8)
                      for py in range(y, min(y + h, art.height)) for px in range(x, x + w))
        if changed < (w * min(h, art.height - y)) // 20:
            raise StepFailed("control %d (%s) does not show on the panel" %
                             (cid, prog.main.items[cid].get("label", "")))
    log("window %dx%d: panel picture, labels and all %d controls on screen" %
        (shot.width, shot.height, len(rects)))


def checked_menu_row(menu):
    """Which of the three rows of the distance menu carries the check mark (its left column)."""
    bg = menu.pixel(menu.width // 2, 2)
    inks = []
    for row in range(3):
        y0 = 1 + row * (menu.height - 2) // 3
        y1 = 1 + (row + 1) * (menu.height - 2) // 3
        inks.append(sum(differs(menu.pixel(x, y), bg, 60)
                        for y in range(y0, y1) for x in range(2, 26)))
    best = max(range(3), key=lambda r: inks[r])
    others = sorted(inks)[1]
    return best if inks[best] > 10 and inks[best] > 3 * others else None


def open_distance_menu(prog):
    # A popup menu has no name of its own: it is the one new window.
    before = set(prog.x.visible(""))
    prog.click_control(1018)
    menu = prog.x.wait_window("", exclude=before, alive=prog.alive)
    time.sleep(0.15)
    return menu


def run_session(args, x, work):
    prog = Program(args, x, work)
    art = Image.from_file(args.panel_art)
    if art.width < CLIENT_SIZE[0] or art.height > CLIENT_SIZE[1]:
        raise StepFailed("the panel picture is %dx%d" % (art.width, art.height))
    tone = os.path.join(work, "tone.wav")
    write_tone(tone, 3.0)
    walk = os.path.join(work, "walk")
    times = {}
    try:
        log("starting %s on %s" % (args.quorvel, x.display))
        prog.start()
        empty = prog.settled_screenshot()
        check_window_and_controls(prog, empty, art)
        empty_view = empty.crop(0, 0, VIEW, VIEW)

        # Open the tone through the real file dialog: the marker appears at the origin.
        prog.click_control(1010)
        prog.choose_file("^Open$", tone)
        times["loading"] = time.monotonic()
        wait_for("the marker appears after the WAV is chosen",
                 lambda: marker_box(prog.view(), empty_view), 10, prog.alive)
        times["loaded"] = time.monotonic()
        origin_view = prog.settled_view()
        centre = box_centre(marker_box(origin_view, empty_view))
        if abs(centre[0] - ORIGIN_PIXEL[0]) > 6 or abs(centre[1] - ORIGIN_PIXEL[1]) > 6:
            raise StepFailed("the marker is at %s, not near the origin's %s" % (centre, ORIGIN_PIXEL))
        log("tone open; marker at %s" % (centre,))

        # The tone's start is known only to within the time the load took, so every phase is held
        # long enough to leave a clear stretch inside it whatever that time was (slow under load
        # or a sanitizer).
        def hold(seconds):
            time.sleep(max(seconds, (times["loaded"] - times["loading"]) + 0.6))

        hold(1.0)  # heard straight ahead

        # Drag the marker left, hold, then right, hold; the sound must follow.
        times["centre_end"] = time.monotonic()
        prog.move(centre)
        time.sleep(0.1)
        x.xdotool("mousedown", 1)
        steps = []
        for i in range(1, 31):
            steps += ["mousemove", *prog.at((centre[0] - 2 * i, centre[1])), "sleep", "0.01"]
        x.xdotool(*steps)
        wait_for("the marker follows the drag to the left",
                 lambda: (lambda b: b and box_centre(b)[0] < centre[0] - 40)(
                     marker_box(prog.view(), empty_view)), 5, prog.alive)
        times["left"] = time.monotonic()
        hold(1.5)
        times["left_end"] = time.monotonic()
        steps = []
        for i in range(1, 61):
            steps += ["mousemove", *prog.at((centre[0] - 60 + 2 * i, centre[1])), "sleep", "0.01"]
        x.xdotool(*steps)
        wait_for("the marker follows the drag to the right",
                 lambda: (lambda b: b and box_centre(b)[0] > centre[0] + 40)(
                     marker_box(prog.view(), empty_view)), 5, prog.alive)
        times["right"] = time.monotonic()
        hold(1.5)
        times["right_end"] = time.monotonic()
        x.xdotool("mouseup", 1)
        prog.move((centre[0] + 61, centre[1] + 5))  # a move without the button ends the drag
        log("dragged left and right")

        # A pad puts X and Z on its cell, a switch steps X; Y is left as the drag left it, 0.
        top = prog.main.rects[1007]
        before = prog.settled_view()
        prog.click(pad_point(top, 1, 5))
        after_pad = prog.view_changed_from(before, "the TOP pad moves the marker")
        switch_x = prog.main.rects[1022]
        prog.click((switch_x[0] + switch_x[2] - 3, switch_x[1] + switch_x[3] // 4))  # up arrow
        prog.view_changed_from(after_pad, "the X switch moves the marker")
        p1 = (pad_value(1) + 1, 0, pad_value(5))
        view_p1 = prog.settled_view()
        log("pad and switch used: the source should be at %s" % (p1,))

        # Distance range: LARGE, and the menu shows it checked when opened again.
        menu = open_distance_menu(prog)
        mx, my, mw, mh = x.geometry(menu)
        if checked_menu_row(x.screenshot(menu)) != 2:
            raise StepFailed("the distance menu does not open with SMALL checked")
        x.xdotool("mousemove", mx + mw // 2, my + mh // 6)
        time.sleep(0.1)
        x.xdotool("click", 1)
        x.wait_gone(menu)
        menu = open_distance_menu(prog)
        row = checked_menu_row(x.screenshot(menu))
        prog.key("Escape")
        x.wait_gone(menu)
        if row != 0:
            raise StepFailed("after choosing LARGE the menu checks row %s" % row)
        log("distance LARGE chosen and checked")

        # Record: hold P1, then a pad sets Y and Z (P2), then a switch steps Z down (P3).
        prog.click_control(1021)
        time.sleep(0.6)
        left = prog.main.rects[1009]
        prog.click(pad_point(left, 5, 1))
        p2 = (p1[0], pad_value(5), pad_value(1))
        time.sleep(0.6)
        switch_z = prog.main.rects[1024]
        prog.click((switch_z[0] + switch_z[2] - 3, switch_z[1] + 3 * switch_z[3] // 4))
        p3 = (p2[0], p2[1], p2[2] - 1)
        time.sleep(0.6)
        prog.click_control(1021)
        recorded = prog.settled_work_file()
        sections = parse_work_file(recorded)
        if sections.get("PathName") != [("PN", tone)]:
            raise StepFailed("the work file names %r as the sound" % sections.get("PathName"))
        samples = sections.get("A3dRecPos", [])
        keys = [k for k, _ in samples]
        if keys != ["REC%02d" % i for i in range(len(samples))]:
            raise StepFailed("the samples are not numbered REC00 onwards: %s" % keys[:5])
        runs = []
        for _, value in samples:
            if not runs or runs[-1][0] != value:
                runs.append([value, 0])
            runs[-1][1] += 1
        want = [sample_text(p) for p in (p1, p2, p3)]
        if [r[0] for r in runs] != want or min(r[1] for r in runs) < 3:
            raise StepFailed("recorded %s, expected runs of %s" % (runs, want))
        log("recorded %d samples: %s" % (len(samples), ", ".join("%r x%d" % tuple(r) for r in runs)))

        # Play the path back: the marker walks through it and ends at the origin.
        view_p3 = prog.view()
        prog.click_control(1019)
        seen = []

        def played():
            v = prog.view()
            seen.append(v.rgb)
            return v.rgb == origin_view.rgb

        wait_for("the playback ends with the marker at the origin", played,
                 5 + 0.15 * len(samples), prog.alive, poll=0.02)
        if view_p1.rgb not in seen or view_p3.rgb == origin_view.rgb:
            raise StepFailed("the playback did not show the path's first position")
        log("played back: marker through the path and home again")

        # Save the path under a new name: the program adds ".a3d".
        prog.click_control(1017)
        prog.choose_file("^Save As$", walk)
        saved = wait_for("the saved .a3d file appears",
                         lambda: os.path.exists(walk + ".a3d") and read_bytes(walk + ".a3d"),
                         10, prog.alive)
        if saved != read_bytes(prog.work_file) or saved != recorded:
            raise StepFailed("the saved file is not a copy of the work file")
        if os.path.exists(walk):
            raise StepFailed("a file without the .a3d extension was written")
        log("saved %s.a3d (%d bytes, equal to the work file)" % (walk, len(saved)))

        # Move away from the origin, then load the path again: work file equals the .a3d and the
        # marker is back at the origin with the sound reloaded.
        prog.click(pad_point(top, 6, 0))
        wait_for("the pad moves the marker", lambda: prog.view().rgb != origin_view.rgb, 5, prog.alive)
        prog.click_control(1020)
        prog.choose_file("^Open$", walk + ".a3d")
        wait_for("the work file becomes the loaded .a3d",
                 lambda: os.path.exists(prog.work_file) and read_bytes(prog.work_file) == saved,
                 10, prog.alive)
        wait_for("the marker is at the origin after the load",
                 lambda: prog.view().rgb == origin_view.rgb, 10, prog.alive)
        times["reloaded"] = time.monotonic()
        hold(0.8)
        times["reloaded_end"] = time.monotonic()
        log("loaded %s.a3d again" % walk)

        # Edit the first entry in the path list and write it back.
        prog.click_control(1025)
        lister = x.wait_window("^EventList$", alive=prog.alive)
        at_list = x.geometry(lister)[:2]
        x.wait_focus(lister)
        lx, ly, lw, lh = prog.events.rects[1023]
        prog.click((lx + lw // 3, ly + 8), at_list, clicks=2)
        editor = x.wait_window("^Edit Value$", alive=prog.alive)
        at_editor = x.geometry(editor)[:2]
        x.wait_focus(editor)
        prog.click(prog.values.centre(1025), at_editor)
        prog.key("ctrl+a")
        new_x = 42
        prog.type_text(str(new_x))
        prog.click(prog.values.centre(1), at_editor)
        x.wait_gone(editor)
        edited = (new_x, p1[1], p1[2])
        prog.click(prog.events.centre(1010), at_list)
        old_line = ("REC00=" + sample_text(p1)).encode()
        new_line = ("REC00=" + sample_text(edited)).encode()
        if saved.count(old_line) != 1:
            raise StepFailed("the saved path does not hold %r once" % old_line)
        expected = saved.replace(old_line, new_line)
        wait_for("the write-back puts the edited entry into the work file",
                 lambda: read_bytes(prog.work_file) == expected, 10, prog.alive)
        wait_for("the write-back copies the work file onto the loaded .a3d",
                 lambda: read_bytes(walk + ".a3d") == expected, 10, prog.alive)
        prog.click(prog.events.centre(1), at_list)
        x.wait_gone(lister)
        log("entry 0 edited to %r and written back to both files" % sample_text(edited))

        # The EVENT LIST key, clicked with the mouse, still has the focus: Alt+Space opens the
        # window menu only, it does not press that key again.
        before = set(x.visible(""))
        prog.key("alt+space")
        menu = x.wait_window("", exclude=before, alive=prog.alive)
        time.sleep(0.3)
        if x.visible("^EventList$"):
            raise StepFailed("Alt+Space pressed the focused EVENT LIST key again")
        prog.key("Escape")
        x.wait_gone(menu)
        log("Alt+Space after a click on a key opened the window menu only")

        # EXIT ends the program.
        prog.click_control(1014)
        try:
            status = prog.proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise StepFailed("the program did not end after EXIT")
        if status != 0:
            raise StepFailed("the program ended with status %d: %s" % (status, prog.program_output()))
        if read_bytes(walk + ".a3d") != expected:
            raise StepFailed("the .a3d file changed after the editor closed")
        # Everything was written back into the loaded .a3d: nothing is left for a later start to recover.
        if os.path.exists(prog.work_file):
            raise StepFailed("the work file outlived a session with nothing unsaved")
        log("EXIT ended the program and cleared the saved work file")
    finally:
        prog.stop()

    check_heard(prog.heard, times)


def check_heard(path, times):
    """Left louder while the marker was left, right louder while right, balanced at the origin."""
    heard = Heard(path)
    onset = heard.onset()
    if onset is None:
        raise StepFailed("nothing was heard")
    # The tone started between the confirmation in the file dialog and the marker's first showing.
    anchor = (times["loading"] + times["loaded"]) / 2
    slack = (times["loaded"] - times["loading"]) / 2 + 0.1

    def window(start, end):
        a = onset + int((start - anchor + slack) * heard.rate)
        b = onset + int((end - anchor - slack) * heard.rate)
        if b - a < heard.rate // 5:
            raise StepFailed("the program answered too slowly to tell the phases apart")
        return heard.levels(a, b - a)

    phases = [("origin", times["loaded"], times["centre_end"], "centre"),
              ("dragged left", times["left"], times["left_end"], "left"),
              ("dragged right", times["right"], times["right_end"], "right"),
              ("reloaded at the origin", times["reloaded"], times["reloaded_end"], "centre")]
    for name, start, end, side in phases:
        left, right = window(start, end)
        db = balance_db(left, right)
        log("heard %-22s L %6.0f  R %6.0f  (%+.1f dB)" % (name, left, right, db))
        if max(left, right) < 300:
            raise StepFailed("the tone was not heard while %s" % name)
        if side == "centre" and abs(db) > 1.5:
            raise StepFailed("the sound was not centred while %s (%+.1f dB)" % (name, db))
        if side == "left" and db < 6:
            raise StepFailed("the left channel was not louder while %s (%+.1f dB)" % (name, db))
        if side == "right" and db > -6:
            raise StepFailed("the right channel was not louder while %s (%+.1f dB)" % (name, db))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--quorvel", required=True)
    parser.add_argument("--regctl", required=True)
    parser.add_argument("--panelctl", required=True)
    parser.add_argument("--zarnbutton", required=True)
    parser.add_argument("--dialogs", required=True, help="folder of the dialog templates")
    parser.add_argument("--panel-art", required=True, help="the panel picture the build drew")
    parser.add_argument("--keep", action="store_true", help="keep the session folder")
    args = parser.parse_args()
    return run_checks("quorvel-e2e-", ("import", "convert"), lambda x, work: run_session(args, x, work), log,
                      keep=args.keep)

if __name__ == "__main__":
    sys.exit(main())
