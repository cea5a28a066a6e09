#!/usr/bin/env python3
"""The built program started as a user in Germany starts it, and in the plain C locale, on a private
X server: in German its windows carry German captions; with LANG=C every caption is the system's
own, byte for byte."""

import argparse
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import session  # noqa: E402
from x11 import StepFailed, run_checks  # noqa: E402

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

    def both(x, work):
        check(args, x, work, "de_DE.UTF-8", "Ereignisliste", "EventList")
        check(args, x, work, "C", "EventList", "Ereignisliste")

    return run_checks("quorvel-language-", (), both, session.log)


if __name__ == "__main__":
    sys.exit(main())
