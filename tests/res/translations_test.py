#!/usr/bin/env python3
"""Every text of the code has its translation: lupdate, run as update_translations runs it but on a
copy of the sources and of each .ts file, must find no text that a language lacks or left
unfinished. A failure names each such text by its context, so whoever merged new texts knows what
to translate."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def messages(ts_path):
    """{(context, source): translated?} of one .ts file; vanished and obsolete entries left out."""
    found = {}
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name", "")
        for message in context.iter("message"):
            source = message.findtext("source", "")
            t = message.find("translation")
            kind = t.get("type", "") if t is not None else "unfinished"
            if kind in ("vanished", "obsolete"):
                continue
            forms = t.findall("numerusform") if t is not None else []
            texts = [f.text or "" for f in forms] if forms else [(t.text or "") if t is not None else ""]
            found[(name, source)] = kind != "unfinished" and all(x.strip() for x in texts)
    return found


def check(args, work):
    for d in args.dirs:
        shutil.copytree(os.path.join(args.source, d), os.path.join(work, d), symlinks=True)
    problems = []
    for ts in args.ts:
        original = messages(os.path.join(args.source, ts))
        copy = os.path.join(work, os.path.basename(ts))
        shutil.copyfile(os.path.join(args.source, ts), copy)
        r = subprocess.run([args.lupdate, "-silent", *args.options, "-I", work,
                            *[os.path.join(work, d) for d in args.dirs], "-ts", copy],
                           cwd=work, capture_output=True, text=True, timeout=240)
        if r.returncode != 0:
            problems.append("lupdate failed on %s: %s" % (ts, (r.stdout + r.stderr).strip()))
            continue
        for (context, source), done in sorted(messages(copy).items()):
            if done:
                continue
            why = "unfinished in" if (context, source) in original else "missing from"
            problems.append("%s %s: [%s] %r" % (why, os.path.basename(ts), context, source))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--ts", action="append", required=True, help="a .ts file, relative to --source")
    parser.add_argument("--option", dest="options", action="append", default=[],
                        help="one of lupdate's options, as update_translations passes them")
    parser.add_argument("dirs", nargs="+", help="the folders lupdate reads, relative to --source")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="quorvel-lupdate-")
    try:
        problems = check(args, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for p in problems:
        print(p)
    if problems:
        print("FAILED: %d text(s) need a translation: run `cmake --build build --target "
              "update_translations`, then translate them" % len(problems))
        return 1
    print("PASSED: every text lupdate finds is translated")
    return 0


if __name__ == "__main__":
    sys.exit(main())
