#!/usr/bin/env python3
"""The built program worked from the keyboard alone, as a user without a mouse has it, on a private
X server: Tab walks the panel as it reads (down each column, the columns left to right), a message
box gives the keyboard back to the key that opened it, a focused RECORD takes Space and Enter
(Enter does not end the program), and a focused pad's arrow moves one axis to the next cell.
What was recorded on the way is read back from the work file."""

import argparse
import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import session  # noqa: E402
from x11 import StepFailed, run_checks  # noqa: E402
from wav import write_tone  # noqa: E402

# The panel as the eye reads it: the read-outs and switches under the view, left to right; the
# pads top to bottom; the keys top to bottom.
TAB_ORDER = [1011, 1022, 1012, 1023, 1013, 1024,
             1007, 1008, 1009,
             1021, 1025, 1017, 1018, 1019, 1020, 1010, 1014, 1015]
NAMES = {1011: "X", 1022: "X switch", 1012: "Y", 1023: "Y switch", 1013: "Z", 1024: "Z switch",
         1007: "TOP", 1008: "FRONT", 1009: "LEFT", 1021: "RECORD", 1025: "EVENT LIST", 1017: "SAVE",
         1018: "DISTANCE", 1019: "PLAY", 1020: "OPEN A3D", 1010: "OPEN", 1014: "EXIT", 1015: "HELP"}
OPEN, HELP, RECORD, FRONT = 1010, 1015, 1021, 1008
SCREEN = (1024, 768)  # the private X server's


def changed_controls(prog, before, after):
    """The controls whose pixels differ between two screenshots of the main window."""
    out = set()
    for cid, (x, y, w, h) in prog.main.rects.items():
        for py in range(y, y + h):
            row_a = before.rgb[3 * (py * before.width + x):3 * (py * before.width + x + w)]
            row_b = after.rgb[3 * (py * after.width + x):3 * (py * after.width + x + w)]
            if row_a != row_b:
                out.add(cid)
                break
    return out


def press(prog, *keys):
    prog.alive()
    prog.key(*keys)


def walk_the_tab_order(prog, focused):
    """Tab once round the panel from the focused control: each press moves the focus mark to the
    next control in reading order and nowhere else."""
    start = TAB_ORDER.index(focused)
    shot = prog.settled_screenshot()
    for step in range(1, len(TAB_ORDER) + 1):
        want = TAB_ORDER[(start + step) % len(TAB_ORDER)]
        was = TAB_ORDER[(start + step - 1) % len(TAB_ORDER)]
        press(prog, "Tab")
        now = session.wait_for("Tab moves the focus to %s" % NAMES[want],
                               lambda: (lambda s: s.rgb != shot.rgb and s)(prog.settled_screenshot()),
                               5, prog.alive)
        moved = changed_controls(prog, shot, now)
        if want not in moved or not moved <= {want, was}:
            raise StepFailed("Tab after %s changed %s, not %s" %
                             (NAMES[was], sorted(NAMES.get(c, c) for c in moved), NAMES[want]))
        shot = now
    session.log("Tab walks the panel in reading order: %s" % ", ".join(NAMES[c] for c in TAB_ORDER))


def tab_to(prog, frm, to, backwards=False):
    n = (TAB_ORDER.index(to) - TAB_ORDER.index(frm)) % len(TAB_ORDER)
    if backwards:
        n = (TAB_ORDER.index(frm) - TAB_ORDER.index(to)) % len(TAB_ORDER)
    for _ in range(n):
        press(prog, "shift+Tab" if backwards else "Tab")
        time.sleep(0.05)


def open_help_with_space(prog, x):
    press(prog, "space")
    box = x.wait_window("^Quorvel$", exclude=(prog.wid,), alive=prog.alive)
    x.wait_focus(box)
    bx, by, bw, bh = x.geometry(box)
    if bx < 0 or by < 0 or bx + bw > SCREEN[0] or by + bh > SCREEN[1]:
        raise StepFailed("the help box (%d, %d, %d x %d) leaves the screen" % (bx, by, bw, bh))
    return box


def run(args, x, work):
    prog = session.Program(args, x, work)
    tone = os.path.join(work, "tone.wav")
    write_tone(tone, 20.0)
    prog.start()
    try:
        # The sound is chosen with the mouse (the file dialog is Qt's own); from here on only keys.
        empty_view = prog.settled_view()
        prog.click_control(OPEN)
        prog.choose_file("^Open$", tone)
        session.wait_for("the marker appears once the sound is open (RECORD is available then)",
                         lambda: session.marker_box(prog.view(), empty_view), 10, prog.alive)
        x.wait_focus(prog.wid)
        prog.move((10, 10))  # the pointer rests on the view, away from every control
        # The file dialog gave the keyboard back to OPEN, which opened it.
        walk_the_tab_order(prog, OPEN)

        # A message box gives the keyboard back to the key that opened it: Space on HELP opens
        # the help again once the first box is closed with Enter.
        tab_to(prog, OPEN, HELP)
        box = open_help_with_space(prog, x)
        press(prog, "Return")
        x.wait_gone(box)
        x.wait_focus(prog.wid)
        box = open_help_with_space(prog, x)
        press(prog, "Escape")
        x.wait_gone(box)
        session.log("after each message box HELP has the keyboard again")

        # RECORD from the keyboard: Space starts it; while it records, FRONT's arrows move one
        # axis each to the next cell; Enter on RECORD stops it and the program goes on.
        x.wait_focus(prog.wid)
        tab_to(prog, HELP, RECORD)
        press(prog, "space")
        time.sleep(0.6)
        tab_to(prog, RECORD, FRONT, backwards=True)
        press(prog, "Right")
        time.sleep(0.6)
        press(prog, "Up")
        time.sleep(0.6)
        tab_to(prog, FRONT, RECORD)
        press(prog, "Return")
        recorded = session.parse_work_file(prog.settled_work_file())
        time.sleep(0.5)
        prog.alive()
        if not prog.x.visible("^Quorvel$"):
            raise StepFailed("Enter on RECORD closed the window")
        runs = []
        for _, value in recorded.get("A3dRecPos", []):
            if not runs or runs[-1][0] != value:
                runs.append([value, 0])
            runs[-1][1] += 1
        want = [session.sample_text(p) for p in ((0, 0, 0), (5, 0, 0), (5, 5, 0))]
        if [r[0] for r in runs] != want or min(r[1] for r in runs) < 3:
            raise StepFailed("recorded %s, expected runs of %s" % (runs, want))
        session.log("recorded from the keyboard: %s" % ", ".join("%r x%d" % tuple(r) for r in runs))
    finally:
        prog.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for name in ("--quorvel", "--regctl", "--panelctl", "--zarnbutton", "--dialogs"):
        parser.add_argument(name, required=True)
    parser.add_argument("--keep", action="store_true", help="keep the session folder")
    args = parser.parse_args()
    return run_checks("quorvel-keyboard-", ("import",), lambda x, work: run(args, x, work), session.log,
                      keep=args.keep)


if __name__ == "__main__":
    sys.exit(main())
