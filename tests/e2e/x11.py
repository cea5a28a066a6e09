"""A private X server and the user's hands on it: windows found by name, real pointer and key
events through XTEST (xdotool), and screenshots read back as plain RGB pixels."""

import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time


class StepFailed(Exception):
    """A step of the session did not do what the user expects."""


def die_with_parent():
    """preexec_fn: the child is killed when this process dies, even by SIGKILL, so a timed-out
    run leaves no server or program behind."""
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_PDEATHSIG = 1
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def stop_process(proc, grace=3.0):
    """Ends a child we started: politely, then for good."""
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(timeout=grace)


class Image:
    """An RGB picture: width, height and 3 bytes a pixel, row by row."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @staticmethod
    def from_ppm(data):
        # P6 header: magic, width, height, maxval, each followed by whitespace (no comments from
        # ImageMagick).
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not m or int(m.group(3)) != 255:
            raise StepFailed("the screenshot is not an 8-bit PPM picture")
        w, h = int(m.group(1)), int(m.group(2))
        rgb = data[m.end():m.end() + 3 * w * h]
        if len(rgb) != 3 * w * h:
            raise StepFailed("the screenshot is cut short")
        return Image(w, h, rgb)

    @staticmethod
    def from_file(path):
        """Any picture ImageMagick reads (the panel art is a BMP)."""
        out = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                             timeout=30, check=True).stdout
        return Image.from_ppm(out)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def crop(self, x, y, w, h):
        rows = [self.rgb[3 * ((y + r) * self.width + x):3 * ((y + r) * self.width + x + w)]
                for r in range(h)]
        return Image(w, h, b"".join(rows))

    def save_ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height))
            f.write(self.rgb)


class XServer:
    """Xvfb on a display number it picks itself (-displayfd), so parallel runs never collide."""

    def __init__(self, workdir):
        self.workdir = workdir
        self.proc = None
        self.display = None

    def __enter__(self):
        rfd, wfd = os.pipe()
        log = open(os.path.join(self.workdir, "xvfb.log"), "wb")
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(wfd,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
            preexec_fn=die_with_parent)
        os.close(wfd)
        log.close()
        number = b""
        deadline = time.monotonic() + 15
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([rfd], [], [], left)[0]:
                    raise StepFailed("Xvfb did not say which display it took")
                chunk = os.read(rfd, 16)
                if not chunk:
                    raise StepFailed("Xvfb ended before it was ready")
                number += chunk
        finally:
            os.close(rfd)
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        stop_process(self.proc)
        return False

    def env(self):
        return {"DISPLAY": self.display}

    def run(self, *args, timeout=15):
        env = dict(os.environ, DISPLAY=self.display)
        r = subprocess.run(list(args), env=env, capture_output=True, timeout=timeout,
                           stdin=subprocess.DEVNULL)
        if r.returncode != 0:
            raise StepFailed("%s failed: %s" % (" ".join(args[:2]), r.stderr.decode().strip()))
        return r.stdout

    def xdotool(self, *args):
        return self.run("xdotool", *[str(a) for a in args]).decode()

    def visible(self, name_regex):
        """Visible top-level windows whose name matches (case-insensitively), as ids."""
        env = dict(os.environ, DISPLAY=self.display)
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name",
                            name_regex], env=env, capture_output=True, timeout=15,
                           stdin=subprocess.DEVNULL)
        # xdotool answers 1 when nothing matches.
        return [int(w) for w in r.stdout.split()]

    def geometry(self, wid):
        out = self.xdotool("getwindowgeometry", "--shell", wid)
        g = dict(line.split("=", 1) for line in out.split())
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def wait_window(self, name_regex, timeout=15, size=None, exclude=(), alive=None):
        """The first visible window of that name (and size), waiting for it to be mapped."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if alive is not None:
                alive()
            for wid in self.visible(name_regex):
                if wid in exclude:
                    continue
                try:
                    g = self.geometry(wid)
                except StepFailed:
                    continue  # unmapped between the search and the question
                if size is None or g[2:] == tuple(size):
                    return wid
            time.sleep(0.05)
        raise StepFailed("no window named %r%s appeared within %g s" %
                         (name_regex, " of size %dx%d" % tuple(size) if size else "", timeout))

    def wait_gone(self, wid, timeout=10):
        """Waits until the window is no longer on the screen (unmapped or destroyed)."""
        env = dict(os.environ, DISPLAY=self.display)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            r = subprocess.run(["xwininfo", "-id", str(wid)], env=env, capture_output=True,
                               timeout=15, stdin=subprocess.DEVNULL)
            if r.returncode != 0 or b"IsViewable" not in r.stdout:
                return
            time.sleep(0.05)
        raise StepFailed("window 0x%x did not close within %g s" % (wid, timeout))

    def wait_focus(self, wid, timeout=10):
        """Waits until keys go to that window (a new dialog takes the focus when it is activated)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if int(self.xdotool("getwindowfocus").split()[0]) == wid:
                return
            time.sleep(0.02)
        raise StepFailed("window 0x%x did not take the keyboard focus within %g s" % (wid, timeout))

    def screenshot(self, wid):
        return Image.from_ppm(self.run("import", "-silent", "-window", str(wid), "-depth", "8",
                                       "ppm:-", timeout=30))


def run_checks(prefix, tools, body, log, keep=False):
    """Runs body(x, work) on a private X server in a fresh folder, for a test's main(): 0 when it
    passes (the folder goes unless kept), 1 when a step fails or a tool is missing (it stays)."""
    for tool in ("Xvfb", "xdotool", "xwininfo") + tuple(tools):
        if shutil.which(tool) is None:
            print("FAILED: %s is not installed (tools/deps.sh installs it)" % tool)
            return 1
    # ctest ends a test with SIGTERM on timeout: clean up on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(3))
    work = tempfile.mkdtemp(prefix=prefix)
    ok = False
    try:
        with XServer(work) as x:
            body(x, work)
        ok = True
        log("PASSED")
        return 0
    except StepFailed as e:
        log("FAILED: %s" % e)
        return 1
    finally:
        if ok and not keep:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("folder kept: %s" % work, flush=True)
