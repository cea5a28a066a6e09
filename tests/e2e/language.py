#!/usr/bin/env python3
"""The built program started as a user in Germany starts it, and in the plain C locale, on a private
X server: in German its windows carry German captions; with LANG=C every caption is the system's
own, byte for byte."""

import argparse
import os
import shutil
import signal
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import session  # noqa: E402
from x11 import StepFailed, XServer  # noqa: E402

EVENT_LIST = 1025


class LocaleProgram(session.Program):
    """The program with only LANG saying which language the user reads."""

    def __init__(self, args, x, work, lang):
        super().__init__(args, x, work)
        self.lang = lang

    def env(self):
        env = super().env()
        for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
            env.pop(name, None)
        env["LANG"] = self.lang
        return env


def check(args, x, work, lang, caption, other):
    prog = LocaleProgram(args, x, os.path.join(work, lang.replace(".", "-")), lang)
    prog.start()
    try:
        prog.click_control(EVENT_LIST)
        lister = x.wait_window("^%s$" % caption, alive=prog.alive)
        if x.visible("^%s$" % other):
            raise StepFailed("LANG=%s: a window named %r beside %r" % (lang, other, caption))
        session.log("LANG=%s: the path editor is %r" % (lang, caption))
        prog.key("Escape")
        x.wait_gone(lister)
    finally:
        prog.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for name in ("--quorvel", "--regctl", "--panelctl", "--zarnbutton", "--dialogs"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "xwininfo"):
        if shutil.which(tool) is None:
            print("FAILED: %s is not installed (tools/deps.sh installs it)" % tool)
            return 1
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(3))
    work = tempfile.mkdtemp(prefix="quorvel-language-")
    ok = False
    try:
        with XServer(work) as x:
            check(args, x, work, "de_DE.UTF-8", "Ereignisliste", "EventList")
            check(args, x, work, "C", "EventList", "Ereignisliste")
        ok = True
        session.log("PASSED")
        return 0
    except StepFailed as e:
        session.log("FAILED: %s" % e)
        return 1
    finally:
        if ok:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("folder kept: %s" % work, flush=True)


if __name__ == "__main__":
    sys.exit(main())
