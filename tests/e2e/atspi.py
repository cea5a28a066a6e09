#!/usr/bin/env python3
"""What a screen reader finds: the built program on a private X server with its own D-Bus session
and AT-SPI bus, the tree walked over AT-SPI as assistive tools walk it. Every control of the main
dialog has a name and a role other than filler; the buttons are push buttons named by their
labels, the switches spin boxes with their value, the record toggle a check box "Record" with
its state, the 3-D view a named graphic whose description is where the sound is, and each pad
two sliders, one for each axis of its plane, that a screen reader reads and sets. Run inside
dbus-run-session."""

import argparse
import ast
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import session  # noqa: E402
from wav import write_tone  # noqa: E402
from x11 import StepFailed, die_with_parent, run_checks, stop_process  # noqa: E402

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
ACCESSIBLE = "org.a11y.atspi.Accessible"
BUTTONS = ["OPEN", "EXIT", "HELP", "SAVE", "DISTANCE", "PLAY", "OPEN A3D", "EVENT LIST"]


class AccessibleProgram(session.Program):
    """The program as a desktop with assistive technology on starts it."""

    def env(self):
        env = super().env()
        # What the README tells a user without a desktop that turned accessibility on.
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        return env


def gdbus(*args):
    r = subprocess.run(["gdbus", "call", *args], capture_output=True, timeout=15, stdin=subprocess.DEVNULL)
    if r.returncode != 0:
        raise StepFailed("gdbus %s: %s" % (" ".join(args[-3:]), r.stderr.decode().strip()))
    return r.stdout.decode().strip()


def gvariant(text):
    """gdbus's printed answer as Python values (objectpath, uint32 and <> markers dropped)."""
    text = re.sub(r"\b(objectpath|uint32|int32|int64|uint64|double)\s", "", text)
    # Empty arrays carry their type: "@a(so) []".
    text = re.sub(r"@[a-z()]+\s", "", text)
    text = text.replace("<", "").replace(">", "")
    return ast.literal_eval(text)


class Bus:
    def __init__(self):
        self.address = gvariant(gdbus("--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                                      "--method", "org.a11y.Bus.GetAddress"))[0]

    def call(self, node, method, *args):
        name, path = node
        return gvariant(gdbus("--address", self.address, "--dest", name, "--object-path", path,
                              "--method", method, *args))

    def prop(self, node, interface, prop):
        return self.call(node, "org.freedesktop.DBus.Properties.Get", interface, prop)[0]

    def children(self, node):
        return [tuple(c) for c in self.call(node, ACCESSIBLE + ".GetChildren")[0]]

    def describe(self, node):
        return {"name": self.prop(node, ACCESSIBLE, "Name"),
                "description": self.prop(node, ACCESSIBLE, "Description"),
                "role": self.call(node, ACCESSIBLE + ".GetRoleName")[0],
                "states": self.call(node, ACCESSIBLE + ".GetState")[0],
                "node": node}


def has_state(states, bit):
    return bool(states[bit // 32] & (1 << (bit % 32)))


# AT-SPI state numbers.
STATE_CHECKED = 4


def run(args, x, work):
    env = dict(os.environ, HOME=os.path.join(work, "bus-home"), XDG_RUNTIME_DIR=os.path.join(work, "bus-run"))
    for d in (env["HOME"], env["XDG_RUNTIME_DIR"]):
        os.makedirs(d, mode=0o700)
    launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
    prog = AccessibleProgram(args, x, os.path.join(work, "program"))
    # A sound opened from the command line: the pads can be set then.
    tone = os.path.join(work, "tone.wav")
    write_tone(tone, 5.0)
    prog.arguments = [tone]
    try:
        bus = session.wait_for("the AT-SPI bus", lambda: _try(Bus), 15)
        prog.start()
        root = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
        # While the program comes up its objects appear and go: a question that fails is asked again.
        app = session.wait_for("the program on the AT-SPI bus", lambda: _try(lambda: bus.children(root)[0]), 15,
                               prog.alive)

        def window():
            for w in bus.children(app):
                if bus.describe(w)["name"] == "Quorvel" and len(bus.children(w)) >= 19:
                    return w
            return None

        main = session.wait_for("the main dialog with its controls", lambda: _try(window), 15, prog.alive)
        found = [bus.describe(c) for c in bus.children(main)]
        for f in found:
            session.log("%-12s %-14r %s" % (f["role"], f["name"], f["description"].split("\n")[0][:60]))
        anonymous = [f for f in found if not f["name"] or f["role"] == "filler"]
        if anonymous:
            raise StepFailed("anonymous or filler objects: %s" % [(f["role"], f["name"]) for f in anonymous])
        by_name = {f["name"]: f for f in found}
        for name in BUTTONS:
            if by_name.get(name, {}).get("role") != "push button":
                raise StepFailed("%r is not a push button: %s" % (name, by_name.get(name)))
        for name, role in [("TOP", "panel"), ("FRONT", "panel"), ("LEFT", "panel"), ("X", "label"),
                           ("Y", "label"), ("Z", "label"), ("X switch", "spin box"),
                           ("Y switch", "spin box"), ("Z switch", "spin box"), ("3-D view", "graphic")]:
            if by_name.get(name, {}).get("role") != role:
                raise StepFailed("%r is not a %s: %s" % (name, role, by_name.get(name)))
        if by_name.get("Record", {}).get("role") != "check box":
            raise StepFailed("the record toggle is not a check box: %s" % by_name.get("Record"))
        if has_state(by_name["Record"]["states"], STATE_CHECKED):
            raise StepFailed("the record toggle is checked before anything was recorded")
        for name in ("X switch", "X"):
            value = bus.prop(by_name[name]["node"], "org.a11y.atspi.Value", "CurrentValue")
            if value != 0:
                raise StepFailed("%r reads %r, not 0" % (name, value))
        if "The sound is at X 0, Y 0, Z 0." not in by_name["3-D view"]["description"]:
            raise StepFailed("the 3-D view says %r" % by_name["3-D view"]["description"])
        session.log("%d controls and the view, each named, none a filler" % (len(found) - 1))
        check_pads(bus, by_name, prog)
    finally:
        prog.stop()
        stop_process(launcher)


def value(bus, node):
    return bus.prop(node, "org.a11y.atspi.Value", "CurrentValue")


def check_pads(bus, by_name, prog):
    """Each pad is two sliders a screen reader reads and sets, one for each axis of its plane; the
    pad says first where the sound is in it."""
    sliders = {}
    for pad, axes in (("TOP", "XZ"), ("FRONT", "XY"), ("LEFT", "YZ")):
        found = {bus.describe(c)["name"]: bus.describe(c) for c in bus.children(by_name[pad]["node"])}
        for a in axes:
            name = "%s %s" % (pad, a)
            if found.get(name, {}).get("role") != "slider":
                raise StepFailed("%s has no slider %r: %s" % (pad, name, sorted(found)))
            sliders[name] = found[name]["node"]
            for prop, want in (("CurrentValue", 0), ("MinimumValue", -60), ("MaximumValue", 60)):
                got = bus.prop(sliders[name], "org.a11y.atspi.Value", prop)
                if got != want:
                    raise StepFailed("%s reads %s %r, not %r" % (name, prop, got, want))
    # Set as a screen reader sets it: the sound moves on that axis, every view of it follows.
    bus.call(sliders["FRONT Y"], "org.freedesktop.DBus.Properties.Set", "org.a11y.atspi.Value", "CurrentValue",
             "<25.0>")
    session.wait_for("FRONT Y set to 25 moves the sound", lambda: _try(
        lambda: value(bus, sliders["LEFT Y"]) == 25 and value(bus, by_name["Y"]["node"]) == 25), 10, prog.alive)
    for node, want in ((sliders["FRONT X"], 0), (sliders["TOP Z"], 0)):
        if value(bus, node) != want:
            raise StepFailed("setting Y changed another axis: %r" % value(bus, node))
    description = bus.prop(by_name["FRONT"]["node"], ACCESSIBLE, "Description")
    if not description.startswith("X 0, Y 25\n"):
        raise StepFailed("FRONT describes itself as %r" % description)
    session.log("the pads are sliders TOP X, TOP Z, FRONT X, FRONT Y, LEFT Y, LEFT Z; FRONT Y set to 25")


def _try(make):
    try:
        return make()
    except (StepFailed, IndexError, SyntaxError, ValueError):
        return None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for name in ("--quorvel", "--regctl", "--panelctl", "--zarnbutton", "--dialogs"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        print("FAILED: run inside dbus-run-session (a session bus of its own)")
        return 1
    return run_checks("quorvel-atspi-", ("gdbus", LAUNCHER), lambda x, work: run(args, x, work), session.log)


if __name__ == "__main__":
    sys.exit(main())
