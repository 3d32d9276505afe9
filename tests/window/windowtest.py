#!/usr/bin/env python3
"""Real-window tests: the programs in a virtual X screen (Xvfb), driven by
xdotool and checked on screenshots.

    windowtest.py CASE --fintrail EXE --finref EXE --wmclose EXE --modecycle EXE
                  [--beadtrail EXE]

CASE is picture, modes, clicks, quit, beadtrail, startsize, screenshot, xerrors,
nodisplay or options. Exits 77 (skipped) when no X server can be started or a
tool is missing; nodisplay and options need none.
"""
import argparse
import math
import os
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xshot  # noqa: E402

SKIP = 77
SCREEN = (1280, 1024)
PARK = (1, 1)  # a pointer place outside every window
MIDDLE = (SCREEN[0] // 2, SCREEN[1] // 2)  # inside every new window


class Failed(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failed(what)


# The arithmetic the window must follow, written out independently.

def fitbox(w, h):
    if w * 3 <= h * 4:
        bw, bh = w, (w * 3 + 2) // 4
    else:
        bw, bh = (h * 4 + 1) // 3, h
    return (w - bw) // 2, (h - bh) // 2, bw, bh


def driverpos(px, py, w, h):
    """Driver position for the pointer at window point (px, py)."""
    bx, by, bw, bh = fitbox(w, h)
    col = (Fraction(2 * px + 1, 2) - bx) * 320 / bw
    row = (Fraction(2 * py + 1, 2) - by) * 200 / bh
    col = min(max(int(col // 1), 0), 319)
    row = min(max(int(row // 1), 0), 199)
    return 2 * col, row


def widen(v):
    return (v << 2) | (v >> 4)


CONFIGS = tempfile.TemporaryDirectory(prefix="windowconfig-")


def programenv():
    """The environment for the programs. Built with the sanitizers, they
    would report at exit what SDL's display libraries keep (X11 and D-Bus
    libraries that SDL loads and unloads itself, so no suppression can name
    them): leak checking of the programs' own memory is the simulated PC's.
    Each run keeps its window's settings in a folder of its own, so that no
    run starts as another left it."""
    env = dict(os.environ)
    env["XDG_CONFIG_HOME"] = tempfile.mkdtemp(dir=CONFIGS.name)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    return env


class Xserver:
    def __init__(self):
        self.proc = None
        self.env = None

    def start(self):
        if not all(shutil.which(t) for t in ("Xvfb", "xdotool", "xwd")):
            return False
        rd, wr = os.pipe()
        try:
            self.proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(wr), "-screen", "0", "%dx%dx24" % SCREEN,
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(wr,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            os.close(wr)
        number = b""
        with os.fdopen(rd, "rb") as f:
            number = f.readline().strip()
        if not number.isdigit():
            self.stop()
            return False
        self.env = dict(programenv(), DISPLAY=":" + number.decode())
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("SDL_VIDEODRIVER", None)
        return True

    def stop(self):
        if self.proc:
            self.proc.terminate()
            self.proc.wait()
            self.proc = None

    def xdo(self, *args):
        r = subprocess.run(["xdotool", *map(str, args)], env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        return r.stdout if r.returncode == 0 else None

    def windows(self, name):
        out = self.xdo("search", "--onlyvisible", "--name", "^%s$" % name)
        return out.split() if out else []

    def geometry(self, wid):
        out = self.xdo("getwindowgeometry", "--shell", wid) or ""
        g = dict(line.split("=", 1) for line in out.split())
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])


class Program:
    """One run of a program with its window."""

    def __init__(self, xs, exe, name, park=PARK, args=(), cwd=None, env=None, stderr=subprocess.PIPE, start=None):
        self.xs, self.name = xs, name
        xs.xdo("mousemove", *park)
        env = dict(xs.env, **dict({"XDG_CONFIG_HOME": tempfile.mkdtemp(dir=CONFIGS.name)}, **(env or {})))
        self.proc = subprocess.Popen([exe, *args], cwd=cwd or os.path.dirname(exe), env=env,
                                     stdout=subprocess.PIPE, stderr=stderr, preexec_fn=start)
        deadline = time.monotonic() + 10
        self.wid = None
        while time.monotonic() < deadline and self.proc.poll() is None:
            found = xs.windows(name)
            if found:
                self.wid = found[0]
                break
            time.sleep(0.02)
        if not self.wid:
            self.kill()
            raise Failed("%s: no window appeared" % name)

    def geometry(self):
        return self.xs.geometry(self.wid)

    def title(self, want, timeout=4):
        """Waits for the window's title to match the pattern want."""
        deadline = time.monotonic() + timeout
        while True:
            got = (self.xs.xdo("getwindowname", self.wid) or "").strip()
            if re.fullmatch(want, got):
                return got
            check(time.monotonic() < deadline, "%s: the title is %r, not %r" % (self.name, got, want))
            time.sleep(0.05)

    def drawn(self):
        """Waits for the first picture. A press before it falls into the
        program's wait for buttons held at the start, as it would on a PC."""
        deadline = time.monotonic() + 5
        while True:
            x, y, w, h = self.geometry()
            shot = xshot.grab(self.xs.env)
            if any(shot.pixel(x + wx, y + wy) != (0, 0, 0)
                   for wx in range(0, w, 4) for wy in range(0, h, 4)):
                return
            check(time.monotonic() < deadline, "%s: nothing drawn in the window" % self.name)
            time.sleep(0.02)

    def moveto(self, wx, wy):
        """Moves the pointer to window point (wx, wy); its driver position."""
        x, y, w, h = self.geometry()
        self.xs.xdo("mousemove", x + wx, y + wy)
        return driverpos(wx, wy, w, h)

    def end(self, timeout=5):
        """Waits for the exit: (status, stdout, stderr)."""
        try:
            out, err = self.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise Failed("%s: still running %g s after the end was asked for" % (self.name, timeout))
        return self.proc.returncode, out.decode(errors="replace"), err.decode(errors="replace")

    def ends(self, what, act):
        """act() must end the program at once, silently, with status 0."""
        act()
        status, out, err = self.end()
        check(status == 0 and not out and not err,
              "%s: status %d, output %r %r" % (what, status, out, err))
        check(self.wid not in self.xs.windows(self.name), "%s: the window stayed" % what)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.communicate()


def expected(finref, positions):
    """fintrail's video memory and DAC after the head took these positions."""
    with tempfile.NamedTemporaryFile() as f:
        args = [finref, f.name] + [str(v) for p in positions for v in p]
        subprocess.run(args, check=True)
        data = f.read()
    dac = [tuple(widen(c) for c in data[64000 + 3 * i:64003 + 3 * i]) for i in range(256)]
    return data[:64000], dac


def sharpfactor(bw, bh):
    return max(1, -(-bw // 320), -(-bh // 200))


def sampleat(cell, start, size, cells, k):
    """The window pixel showing the centre of picture cell `cell` on one
    axis, and whether it shows that cell alone: the picture is scaled up k
    times (nearest) and then to the box (linear), and both texels the linear
    filter takes there (with a margin for its precision) are inside."""
    at = start + (2 * cell + 1) * size // (2 * cells)
    t = Fraction(2 * (at - start) + 1, 2) * cells * k / size - Fraction(1, 2)
    lo, hi = math.floor(t - Fraction(1, 50)), math.floor(t + Fraction(1, 50)) + 1
    return at, lo >= 0 and hi < cells * k and lo // k == hi // k


def samples(frame, dac, w, h):
    """Picture pixels sure to show their own colour in a w x h window, where
    to look for them, and what to see: (col, row, wx, wy, rgb, index). Sure
    are those the filter takes nothing else into, and those whose neighbours
    share their colour."""
    bx, by, bw, bh = fitbox(w, h)
    k = sharpfactor(bw, bh)
    cols = [sampleat(c, bx, bw, 320, k) for c in range(320)]
    rows = [sampleat(r, by, bh, 200, k) for r in range(200)]
    out = []
    for r in range(200):
        for c in range(320):
            v = frame[r * 320 + c]
            sure = cols[c][1] and rows[r][1]
            if not sure and 0 < r < 199 and 0 < c < 319:
                sure = all(frame[(r + dr) * 320 + c + dc] == v for dr in (-1, 0, 1) for dc in (-1, 0, 1))
            if sure:
                out.append((c, r, cols[c][0], rows[r][0], dac[v], v))
    return out


def compare(shot, geom, picks):
    """Mismatches of the window against the picture, and the black bars."""
    x, y, w, h = geom
    bx, by, bw, bh = fitbox(w, h)
    bad = []
    for c, r, wx, wy, rgb, v in picks:
        got = shot.pixel(x + wx, y + wy)
        if got != rgb:
            bad.append("picture (%d,%d) colour %d: %s, want %s" % (c, r, v, got, rgb))
    for wy in range(0, h, 3):
        for wx in list(range(0, bx)) + list(range(bx + bw, w)):
            if shot.pixel(x + wx, y + wy) != (0, 0, 0):
                bad.append("bar at window (%d,%d) not black" % (wx, wy))
    for wx in range(0, w, 3):
        for wy in list(range(0, by)) + list(range(by + bh, h)):
            if shot.pixel(x + wx, y + wy) != (0, 0, 0):
                bad.append("bar at window (%d,%d) not black" % (wx, wy))
    return bad


def showsframe(prog, frame, dac, what, timeout=4, fins=True, every=False):
    """Waits until the window shows fintrail's frame (with `fins`: one
    with fins in it), the black bars too; with `every`, each of its 64000
    pixels in a place that shows it alone."""
    deadline = time.monotonic() + timeout
    picks, size = None, None
    while True:
        geom = prog.geometry()
        if geom[2:] != size:
            size = geom[2:]
            picks = samples(frame, dac, *size)
            check(not fins or sum(1 for p in picks if 32 <= p[5] <= 62) >= 30,
                  "%s: the expected picture has hardly any fin" % what)
            check(not every or len(picks) == 64000, "%s: at %dx%d only %d pixels can be compared"
                  % (what, size[0], size[1], len(picks)))
        bad = compare(xshot.grab(prog.xs.env), geom, picks)
        if not bad:
            return len(picks)
        if time.monotonic() > deadline:
            raise Failed("%s: window %s differs from the picture in %d of %d places, e.g. %s"
                         % (what, geom, len(bad), len(picks), "; ".join(bad[:4])))
        time.sleep(0.05)


def case_picture(xs, a):
    """The picture at window sizes and pointer places, scaled on the
    processor (as where rendering is in software, as here) and by GL (as
    with a graphics processor: llvmpipe stands in for one)."""
    for how, env in (("on the processor", {}), ("by GL", {"SDL_RENDER_DRIVER": "opengl"})):
        try:
            picturerun(xs, a, env)
        except Failed as e:
            raise Failed("scaled %s: %s" % (how, e))


def picturerun(xs, a, env):
    prog = Program(xs, a.fintrail, "fintrail", env=env)
    try:
        x, y, w, h = prog.geometry()
        check((w, h) == (960, 720), "default window %dx%d, want 960x720 on %dx%d" % (w, h, *SCREEN))
        path = []
        frame, dac = expected(a.finref, path)
        for i in range(32, 63):
            check(dac[i] != (0, 0, 0), "palette entry %d is black" % i)
        showsframe(prog, frame, dac, "at start (head at the centre)")

        def visit(points, what):
            for wx, wy in points:
                path.append(prog.moveto(wx, wy))
                showsframe(prog, *expected(a.finref, path), "%s, pointer at window (%d,%d) -> %s"
                           % (what, wx, wy, path[-1]))

        # Rows and columns where sampling at the pixel's edge instead of its
        # centre would be one off (7.5 / 3.6 is row 2, 7 / 3.6 is not).
        visit([(480, 7), (2, 4), (959, 719), (700, 400), (301, 151), (120, 600)], "960x720")
        # Leaving the window: the position stays, clamped to the edge.
        path.append(prog.moveto(PARK[0] - x, PARK[1] - y))
        showsframe(prog, *expected(a.finref, path), "pointer left the window")

        for size, points in (((1000, 640), [(40, 300), (76, 320), (500, 20), (960, 630), (600, 333)]),
                             ((700, 700), [(350, 40), (10, 650), (699, 88), (420, 612)])):
            xs.xdo("windowsize", prog.wid, *size)
            deadline = time.monotonic() + 4
            while prog.geometry()[2:] != size:
                check(time.monotonic() < deadline, "window not resized to %s" % (size,))
                time.sleep(0.02)
            showsframe(prog, *expected(a.finref, path), "resized to %dx%d" % size)
            visit(points, "%dx%d" % size)
            path.append(prog.moveto(PARK[0] - x, PARK[1] - y))

        prog.moveto(480, 360)
        prog.ends("after the click", lambda: xs.xdo("click", 1))
    finally:
        prog.kill()


def fills(prog, rgb, what):
    """Waits until the picture's box shows only `rgb` and the bars black."""
    deadline = time.monotonic() + 4
    while True:
        x, y, w, h = prog.geometry()
        bx, by, bw, bh = fitbox(w, h)
        shot = xshot.grab(prog.xs.env)
        got = {shot.pixel(x + bx + wx, y + by + wy) for wx in range(0, bw, 7) for wy in range(0, bh, 7)}
        bars = {shot.pixel(x + wx, y + wy) for wx in range(0, w, 5) for wy in range(0, h, 5)
                if not (bx <= wx < bx + bw and by <= wy < by + bh)}
        if got == {rgb} and bars <= {(0, 0, 0)}:
            return
        check(time.monotonic() < deadline, "%s: the picture shows %s, the bars %s, want %s" % (what, got, bars, rgb))
        time.sleep(0.05)


def case_modes(xs, a):
    _, dac = expected(a.finref, [])
    prog = Program(xs, a.modecycle, "modecycle", MIDDLE)
    try:
        def closes(what):
            deadline = time.monotonic() + 4
            while prog.wid in xs.windows("modecycle"):
                check(time.monotonic() < deadline, "%s: the window stayed" % what)
                time.sleep(0.02)

        fills(prog, dac[9], "colour 9 of the default palette")
        xs.xdo("click", 1)
        fills(prog, (255, 0, 0), "colour 9 set to 63, 0, 0")
        xs.xdo("click", 1)
        closes("text mode")
        deadline = time.monotonic() + 5
        while not [w for w in xs.windows("modecycle") if w != prog.wid]:
            check(time.monotonic() < deadline, "mode 13h again: no window")
            time.sleep(0.02)
        prog.wid = xs.windows("modecycle")[0]
        fills(prog, dac[12], "mode 13h again, colour 12 of the default palette")
        xs.xdo("click", 1)
        status, out, err = prog.end()
        check(status == 0 and out == "cleared\n" and not err,
              "at the end: status %d, output %r %r" % (status, out, err))
    finally:
        prog.kill()


def case_clicks(xs, a, runs=30):
    for run in range(runs):
        prog = Program(xs, a.fintrail, "fintrail", MIDDLE)
        try:
            prog.drawn()
            if run % 3:
                prog.moveto(100 + 23 * run, 80 + 17 * run)  # a click right after a move
            if run % 5 == 4:
                time.sleep(0.3)  # the program idle, waiting for input
            button = (1, 2, 3, 8, 9)[run % 5]  # the side buttons too
            xs.xdo("click", button)
            try:
                status, out, err = prog.end()
            except Failed as e:
                raise Failed("run %d, button %d: %s" % (run, button, e))
            check(status == 0 and not err, "run %d: status %d, stderr %r" % (run, status, err))
            check(not xs.windows("fintrail"), "run %d: the window stayed" % run)
        finally:
            prog.kill()

    # A held button: the window goes at once, the program at the release.
    for button in (1, 9):
        prog = Program(xs, a.fintrail, "fintrail", MIDDLE)
        try:
            prog.drawn()
            prog.moveto(300, 300)
            xs.xdo("mousedown", button)
            deadline = time.monotonic() + 4
            while xs.windows("fintrail"):
                check(time.monotonic() < deadline, "button %d: the window stayed while it was held" % button)
                time.sleep(0.02)
            time.sleep(0.3)
            check(prog.proc.poll() is None, "button %d: the program ended before the release" % button)
            xs.xdo("mouseup", button)
            status, _, err = prog.end()
            check(status == 0 and not err, "button %d, after the release: status %d, stderr %r" % (button, status, err))
        finally:
            prog.kill()


def case_quit(xs, a):
    for how, act in (("close request", lambda p: subprocess.run([a.wmclose, p.wid], env=xs.env, check=True)),
                     ("Esc", lambda p: xs.xdo("key", "Escape")),
                     ("SIGTERM", lambda p: p.proc.send_signal(signal.SIGTERM)),
                     ("SIGINT", lambda p: p.proc.send_signal(signal.SIGINT))):
        prog = Program(xs, a.fintrail, "fintrail")
        try:
            prog.drawn()
            prog.moveto(480, 360)
            prog.ends(how, lambda: act(prog))
        finally:
            prog.kill()


def readpic(path):
    with open(path, "rb") as f:
        data = f.read()
    return data[0], data[1], data[2:]


def case_beadtrail(xs, a):
    if not a.beadtrail:
        print("beadtrail is not built")
        return SKIP
    tw, th, tile = readpic(os.path.join(os.path.dirname(a.beadtrail), "backg1.pic"))
    _, dac = expected(a.finref, [])

    def background(c, r):
        return tile[(r % th) * tw + c % tw]

    prog = Program(xs, a.beadtrail, "beadtrail")
    try:
        x, y, w, h = prog.geometry()
        tiled = bytes(background(c, r) for r in range(200) for c in range(320))
        sure = {(c, r): (wx, wy, rgb) for c, r, wx, wy, rgb, _ in samples(tiled, dac, w, h)}

        def offtile(shot, c, r):
            wx, wy, rgb = sure[c, r]
            return shot.pixel(x + wx, y + wy) != rgb

        corners = [(c, r) for c0, r0 in ((0, 0), (290, 0), (0, 170), (290, 170))
                   for c in range(c0, c0 + 30) for r in range(r0, r0 + 30) if (c, r) in sure]
        check(len(corners) > 1000, "too few corner pixels to test (%d)" % len(corners))
        path = [(120, 200), (300, 260), (480, 320), (660, 380), (840, 460)]
        for wx, wy in path:
            prog.moveto(wx, wy)
            time.sleep(0.15)
        deadline = time.monotonic() + 4
        while True:
            shot = xshot.grab(xs.env)
            bad = [(c, r) for c, r in corners if offtile(shot, c, r)]
            # Links trail the head along the path: the picture there is not
            # the background any more.
            links = 0
            for wx, wy in path[-3:]:
                hc, hr = driverpos(wx, wy, w, h)
                hc //= 2
                links += sum(1 for c in range(max(hc - 25, 0), min(hc + 25, 320))
                             for r in range(max(hr - 25, 0), min(hr + 25, 200))
                             if (c, r) in sure and offtile(shot, c, r))
            if not bad and links > 50:
                break
            check(time.monotonic() < deadline,
                  "corners off the tile in %d places (e.g. %s), %d link pixels along the path"
                  % (len(bad), bad[:3], links))
            time.sleep(0.05)
        prog.ends("after the click", lambda: xs.xdo("click", 1))
    finally:
        prog.kill()


def case_nodisplay(a):
    base = {k: v for k, v in programenv().items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER")}
    unused = next(n for n in range(4321, 4400) if not os.path.exists("/tmp/.X11-unix/X%d" % n))
    for what, env in (("no DISPLAY", base), ("no X server", dict(base, DISPLAY=":%d" % unused))):
        r = subprocess.run([a.fintrail], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=20)
        err = r.stderr.decode(errors="replace")
        check(r.returncode == 1 and not r.stdout
              and re.fullmatch(r"fintrail: cannot open a window: [^\n]+\n", err),
              "%s: status %d, stdout %r, stderr %r" % (what, r.returncode, r.stdout, err))

    # A driver chosen on purpose is used as it is, even one that shows nothing.
    p = subprocess.Popen([a.fintrail], env=dict(base, SDL_VIDEODRIVER="dummy"),
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    time.sleep(0.5)
    check(p.poll() is None, "SDL_VIDEODRIVER=dummy: ended with status %s" % p.returncode)
    p.send_signal(signal.SIGTERM)
    out, err = p.communicate(timeout=5)
    check(p.returncode == 0 and not out and not err,
          "SDL_VIDEODRIVER=dummy, SIGTERM: status %d, output %r %r" % (p.returncode, out, err))


def waitgeometry(prog, want, what):
    """Waits until the window has geometry `want` (x, y, w, h; None for
    the position: only the size is checked)."""
    deadline = time.monotonic() + 4
    while True:
        g = prog.geometry()
        if g[2:] == want[2:] and (want[0] is None or g[:2] == want[:2]):
            return g
        check(time.monotonic() < deadline, "%s: window %s, want %s" % (what, g, want))
        time.sleep(0.02)


def case_startsize(xs, a):
    """The window options, and F11 with no window manager to carry it out:
    the window covers the screen, and comes back where it was."""
    full = (0, 0) + SCREEN
    frame, dac = expected(a.finref, [])
    for args, start in ((["--scale", "2"], (None, None, 640, 480)), (["--fullscreen"], full)):
        prog = Program(xs, a.fintrail, "fintrail", MIDDLE, args)
        try:
            waitgeometry(prog, start, "fintrail " + " ".join(args))
            showsframe(prog, frame, dac, "fintrail " + " ".join(args))
            prog.ends("fintrail " + " ".join(args), lambda: xs.xdo("click", 1))
        finally:
            prog.kill()

    # The sizes and F11 with a picture that does not follow the pointer,
    # which the window's moves and resizes take to other places.
    for args, start in (([], (None, None, 960, 720)),
                        (["--scale", "2"], (None, None, 640, 480)),
                        (["--scale=1", "--unknown", "x"], (None, None, 320, 240)),
                        (["--fullscreen"], full),
                        (["--scale", "3", "--fullscreen"], full)):
        what = " ".join(args) or "no options"
        prog = Program(xs, a.modecycle, "modecycle", MIDDLE, args)
        try:
            first = waitgeometry(prog, start, what)
            fills(prog, dac[9], what)
            xs.xdo("mousemove", *MIDDLE)
            xs.xdo("key", "F11")
            other = (None, None, 960, 720) if start == full else full
            waitgeometry(prog, other, "%s, F11" % what)
            fills(prog, dac[9], "%s, F11" % what)
            xs.xdo("key", "F11")
            waitgeometry(prog, first, "%s, F11 twice" % what)
            fills(prog, dac[9], "%s, F11 twice" % what)
        finally:
            prog.kill()


def readpng(path):
    """A PNG as stored: (width, height, bit depth, colour type, palette,
    pixel bytes with the filters undone). Raises ValueError on a bad file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, chunks, idat = 8, {}, b""
    while pos + 8 <= len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if len(body) != n or zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + n:pos + 12 + n])[0]:
            raise ValueError("chunk %r damaged" % kind)
        pos += 12 + n
        if kind == b"IDAT":
            idat += body
        else:
            chunks.setdefault(kind, body)
        if kind == b"IEND":
            break
    else:
        raise ValueError("no IEND")
    w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if depth != 8 or interlace:
        return w, h, depth, ctype, None, None
    plte = chunks.get(b"PLTE", b"")
    palette = [tuple(plte[i:i + 3]) for i in range(0, len(plte), 3)]
    raw, pixels, prev = zlib.decompress(idat), bytearray(), bytearray(w)
    for y in range(h):
        kind, line = raw[y * (w + 1)], bytearray(raw[y * (w + 1) + 1:(y + 1) * (w + 1)])
        for x in range(w):
            left, up, ul = (line[x - 1] if x else 0), prev[x], (prev[x - 1] if x else 0)
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - ul
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - ul)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else ul)) & 255
        pixels += line
        prev = line
    return w, h, depth, ctype, palette, bytes(pixels)


def awaitpng(path, what):
    deadline = time.monotonic() + 4
    while True:
        try:
            return readpng(path)
        except (OSError, ValueError, KeyError, zlib.error):
            check(time.monotonic() < deadline, "%s: no whole PNG at %s" % (what, path))
            time.sleep(0.05)


def case_screenshot(xs, a):
    """F12 and PrintScreen keep video memory and the DAC as a palette PNG:
    the indices are the picture of the path so far, the palette the DAC."""
    with tempfile.TemporaryDirectory() as tmp:
        pics = os.path.join(tmp, "pics")
        os.mkdir(pics)
        env = {"XDG_PICTURES_DIR": pics}
        # The second shot in a folder takes the next number; a current
        # folder removed sends it to the pictures folder.
        for where, key, points, name in (("current folder", "F12", [(300, 200), (700, 500)], "fintrail-0001.png"),
                                         ("current folder", "Print", [(100, 650)], "fintrail-0002.png"),
                                         ("folder removed", "F12", [(880, 90), (480, 360)], "fintrail-0001.png")):
            cwd = os.path.join(tmp, where)
            os.makedirs(cwd, exist_ok=True)
            prog = Program(xs, a.fintrail, "fintrail", MIDDLE, cwd=cwd, env=env)
            try:
                if where == "folder removed":
                    os.rmdir(cwd)
                prog.drawn()
                path = []
                for wx, wy in points:
                    path.append(prog.moveto(wx, wy))
                frame, dac = expected(a.finref, path)
                showsframe(prog, frame, dac, "%s, before %s" % (where, key))
                xs.xdo("key", key)
                folder = pics if where == "folder removed" else cwd
                w, h, depth, ctype, palette, pixels = awaitpng(os.path.join(folder, name), "%s, %s" % (where, key))
                check((w, h, depth, ctype) == (320, 200, 8, 3),
                      "%s: %dx%d, depth %d, colour type %d" % (name, w, h, depth, ctype))
                check(palette == dac, "%s: the palette is not the DAC's" % name)
                diff = [i for i in range(64000) if pixels[i] != frame[i]]
                check(not diff, "%s: %d pixels differ from the picture, e.g. (%d,%d) %d, want %d"
                      % (name, len(diff), diff[0] % 320, diff[0] // 320, pixels[diff[0]], frame[diff[0]])
                      if diff else "")
                xs.xdo("click", 1)
                status, out, err = prog.end()
                said = name if folder == cwd else os.path.join(pics, name)
                check(status == 0 and not out and err == "fintrail: saved the picture as %s\n" % said,
                      "%s: status %d, output %r %r" % (where, status, out, err))
            finally:
                prog.kill()


def case_stdio(xs, a):
    """Standard error closed, or a pipe nobody reads: F12 saves the
    picture, its line is dropped, and a click still ends the program with
    status 0. SIGTERM while the X server is stopped ends the program within
    about a second, status 0."""
    progs = [(a.fintrail, "fintrail")] + ([(a.beadtrail, "beadtrail")] if a.beadtrail else [])
    with tempfile.TemporaryDirectory() as tmp:
        for how in ("closed", "broken pipe"):
            cwd = os.path.join(tmp, how)
            os.mkdir(cwd)
            rd, wr = os.pipe()
            os.close(rd)
            prog = Program(xs, a.fintrail, "fintrail", MIDDLE, cwd=cwd, stderr=wr if how == "broken pipe" else None,
                           start=(lambda: os.close(2)) if how == "closed" else None)
            os.close(wr)
            try:
                prog.drawn()
                xs.xdo("key", "F12")
                awaitpng(os.path.join(cwd, "fintrail-0001.png"), "standard error %s" % how)
                xs.xdo("click", 1)
                try:
                    status = prog.proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    raise Failed("standard error %s: still running 5 s after F12 and a click" % how)
                check(status == 0, "standard error %s: status %d" % (how, status))
            finally:
                prog.kill()
        for exe, name in progs:
            prog = Program(xs, exe, name, MIDDLE)
            try:
                prog.drawn()
                os.kill(xs.proc.pid, signal.SIGSTOP)
                began = time.monotonic()
                prog.proc.send_signal(signal.SIGTERM)
                try:
                    status = prog.proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    raise Failed("%s: still running 5 s after SIGTERM with the X server stopped" % name)
                took = time.monotonic() - began
                check(status == 0 and took < 2, "%s, X server stopped: status %d after %.1f s" % (name, status, took))
            finally:
                os.kill(xs.proc.pid, signal.SIGCONT)
                prog.kill()


def case_xerrors(xs, a):
    """The window destroyed by another client, the client killed and the
    display gone: one line each, and the program ends."""
    for how, status, said in (
            ("window destroyed", 0, r"fintrail: the window was destroyed by another program\n"),
            ("client killed", 1, r"fintrail: lost the connection to the display :\d+\n"),
            ("display gone", 1, r"fintrail: lost the connection to the display :\d+\n")):
        if not xs.env:
            check(xs.start(), "no X server for %s" % how)
        prog = Program(xs, a.fintrail, "fintrail", MIDDLE)
        try:
            prog.drawn()
            prog.moveto(200, 300)
            if how == "window destroyed":
                subprocess.run([a.wmclose, "--destroy", prog.wid], env=xs.env, check=True)
            elif how == "client killed":
                xs.xdo("windowkill", prog.wid)
            else:
                xs.stop()
                xs.env = None
            got, out, err = prog.end()
            check(got == status and not out and re.fullmatch(said, err),
                  "%s: status %d, output %r %r" % (how, got, out, err))
        finally:
            prog.kill()


def case_options(a):
    """--help and --version print and end with no display at all, before
    anything is looked for; a bad value is one line; an unknown option is
    one warning line each and the program goes on (here to a window it
    cannot open)."""
    env = {k: v for k, v in programenv().items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER")}
    # The program's summary and options, then the window's own keys.
    usage = (r"Usage: %s \[--fullscreen\] \[--scale N\] \[--crt \| --no-crt\]\n(.*\n)+\nIn the window: (.*\n)*"
             r"F11 or Alt\+Enter toggles fullscreen(.|\n)*%s-NNNN\.png(.|\n)*")
    rows = [("fintrail", ["--help"], 0, usage % ("fintrail", "fintrail"), ""),
            ("fintrail", ["--version"], 0, r"fintrail \d+\.\d+\.\d+\n", ""),
            ("fintrail", ["--scale", "0"], 2, "", r"fintrail: --scale needs a whole number from 1 to 16\n"),
            ("fintrail", ["--scale"], 2, "", r"fintrail: --scale needs a whole number from 1 to 16\n"),
            ("fintrail", ["-h"], 0, usage % ("fintrail", "fintrail"), ""),
            ("fintrail", ["--frobnicate", "x", "-v"], 1, "",
             r"fintrail: ignoring unknown option --frobnicate\nfintrail: ignoring unknown option -v\n"
             r"fintrail: cannot open a window: [^\n]+\n")]
    if a.beadtrail:
        rows += [("beadtrail", ["--version"], 0, r"beadtrail \d+\.\d+\.\d+\n", ""),
                 ("beadtrail", ["--fullscreen", "--help"], 0, usage % ("beadtrail", "beadtrail"), ""),
                 ("beadtrail", ["--scale", "99"], 2, "", r"beadtrail: --scale needs a whole number from 1 to 16\n")]
    with tempfile.TemporaryDirectory() as empty:  # no pictures: they are not looked for
        for prog, args, status, out, err in rows:
            r = subprocess.run([getattr(a, prog), *args], cwd=empty, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=20, text=True)
            check(r.returncode == status and re.fullmatch(out, r.stdout) and re.fullmatch(err, r.stderr),
                  "%s %s: status %d, stdout %r, stderr %r" % (prog, " ".join(args), r.returncode, r.stdout, r.stderr))
        # What standard output cannot take is a failure, not a silent 0.
        if os.path.exists("/dev/full"):
            for args in (["--help"], ["--version"]):
                with open("/dev/full", "w") as full:
                    r = subprocess.run([a.fintrail, *args], cwd=empty, env=env, stdout=full,
                                       stderr=subprocess.PIPE, timeout=20, text=True)
                check(r.returncode == 1 and r.stderr == "fintrail: standard output: No space left on device\n",
                      "fintrail %s >/dev/full: status %d, stderr %r" % (args[0], r.returncode, r.stderr))


def case_hugewindow(xs, a):
    """A window far larger than the screen, moved so that the screen shows
    a piece of its picture: that piece is exact, and the program's memory
    stays far below what the whole window would take (16000 x 16000 x 4
    bytes is about 1 GB)."""
    frame, dac = expected(a.finref, [])
    prog = Program(xs, a.fintrail, "fintrail", MIDDLE)
    try:
        prog.drawn()
        size = (16000, 16000)
        xs.xdo("windowsize", prog.wid, *size)
        xs.xdo("windowmove", prog.wid, -7800, -7800)
        picks = [p for p in samples(frame, dac, *size)
                 if 0 <= p[2] - 7800 < SCREEN[0] and 0 <= p[3] - 7800 < SCREEN[1]]
        check(len({p[4] for p in picks}) > 1, "the screen shows too little of the picture: %d places" % len(picks))
        deadline = time.monotonic() + 10
        while True:
            x, y, w, h = prog.geometry()
            shot = xshot.grab(xs.env)
            bad = [p for p in picks if (w, h) != size or (x, y) != (-7800, -7800)
                   or shot.pixel(x + p[2], y + p[3]) != p[4]]
            if not bad:
                break
            check(time.monotonic() < deadline, "%s at %d,%d: %d of %d places differ, e.g. picture (%d,%d)"
                  % ((w, h), x, y, len(bad), len(picks), bad[0][0], bad[0][1]))
            time.sleep(0.1)
        peak = next(int(line.split()[1]) for line in open("/proc/%d/status" % prog.proc.pid)
                    if line.startswith("VmHWM"))
        check(peak < 200 * 1024, "peak memory %d MB for a window the screen shows a piece of" % (peak // 1024))
        prog.ends("after the click", lambda: xs.xdo("click", 1))
    finally:
        prog.kill()


def case_memlimit(xs, a):
    """Under address-space limits (ulimit -v) each program runs, or ends
    with its one line and status 1, with the dummy driver and in Xvfb:
    never a signal, never a display said to be missing or lost. Below
    about 23 MB the loader itself refuses; just above, beadtrail's own
    allocation may fail first ("Insufficient memory." on stdout, as the
    program always said it). The steps are fine where the X libraries
    used to abort or misreport (23 to 28.5 MB)."""
    if a.sanitized:
        print("address-space limits cannot hold a sanitized build")
        return SKIP
    limits = list(range(23000, 28750, 250)) + [32000, 60000, 200000, 1000000]
    dummy = {k: v for k, v in xs.env.items() if k != "DISPLAY"}
    dummy["SDL_VIDEODRIVER"] = "dummy"
    table, refused = [], set()
    for prog in filter(None, (a.fintrail, a.beadtrail)):
        name = os.path.basename(prog)
        for where, env in (("dummy", dummy), ("Xvfb", xs.env)):
            for kb in limits:
                p = subprocess.Popen([prog], cwd=os.path.dirname(prog), env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True,
                                     preexec_fn=lambda kb=kb: resource.setrlimit(resource.RLIMIT_AS,
                                                                                 (kb * 1024, kb * 1024)))
                try:
                    p.wait(timeout=1)
                except subprocess.TimeoutExpired:
                    p.send_signal(signal.SIGTERM)
                out, err = p.communicate(timeout=10)
                what = "%s, %s, ulimit -v %d" % (name, where, kb)
                if p.returncode == 0:
                    check(not out and not err, "%s: ran, but printed %r %r" % (what, out, err))
                    table.append((what, "runs"))
                elif p.returncode == 127 and ("error while loading shared libraries" in err
                                              or "cannot allocate TLS data structures" in err):
                    table.append((what, "the loader refuses"))
                elif p.returncode == 1 and out == "Insufficient memory.\n" and not err:
                    table.append((what, out.strip()))
                else:
                    check(p.returncode == 1 and not out
                          and re.fullmatch(r"%s: cannot open a window: [^\n]+\n" % name, err),
                          "%s: status %d, stdout %r, stderr %r" % (what, p.returncode, out, err))
                    table.append((what, err.strip()))
                    refused.add((name, where))
            check(table[-1][1] == "runs", "%s, %s: does not run with 1 GB" % (name, where))
    for what, outcome in table:
        print("%-40s %s" % (what, outcome))
    check(refused, "no limit made a program refuse: the table tests nothing")


def boxsum(xs, prog):
    """The sum of every other pixel's channels over the window."""
    x, y, w, h = prog.geometry()
    shot = xshot.grab(xs.env)
    return sum(sum(shot.pixel(x + i, y + j)) for j in range(0, h, 2) for i in range(0, w, 2))


def case_crt(xs, a):
    """--crt darkens the window's picture by its scanlines and mask while
    F12 still saves the exact picture; F10 switches it off again. On the
    processor's path, and through a renderer (SDL's software one here,
    standing in for GL)."""
    for renderer in ({}, {"SDL_RENDER_DRIVER": "software"}):
        sums = {}
        with tempfile.TemporaryDirectory() as tmp:
            for opt in ("--no-crt", "--crt"):
                prog = Program(xs, a.fintrail, "fintrail", MIDDLE, args=["--scale", "3", opt], cwd=tmp, env=renderer)
                try:
                    prog.drawn()
                    frame, dac = expected(a.finref, [prog.moveto(300, 200)])
                    if not renderer and opt == "--no-crt":
                        showsframe(prog, frame, dac, "without the CRT look")
                    else:
                        time.sleep(0.5)
                    sums[opt] = boxsum(xs, prog)
                    if opt == "--crt":
                        xs.xdo("key", "F12")
                        w, h, depth, ctype, palette, pixels = awaitpng(os.path.join(tmp, "fintrail-0001.png"),
                                                                       "--crt")
                        check((w, h) == (320, 200) and palette == dac and pixels == bytes(frame),
                              "%s: with the CRT look, F12's picture is not video memory's" % renderer)
                        xs.xdo("key", "F10")
                        if not renderer:
                            showsframe(prog, frame, dac, "F10: the plain picture again")
                        else:
                            time.sleep(0.5)
                            back = boxsum(xs, prog)
                            check(abs(back - sums["--no-crt"]) < 0.02 * sums["--no-crt"],
                                  "%s: F10 does not bring the plain picture back" % renderer)
                    xs.xdo("click", 1)
                    prog.end()
                finally:
                    prog.kill()
        ratio = sums["--crt"] / sums["--no-crt"]
        check(0.6 < ratio < 0.9, "%s: the CRT look leaves %.2f of the light, not 0.6 to 0.9" % (renderer, ratio))


def case_remember(xs, a):
    """The window's size and the CRT look are those the last run left;
    the command line's options come first."""
    with tempfile.TemporaryDirectory() as config:
        env = {"XDG_CONFIG_HOME": config}
        prog = Program(xs, a.fintrail, "fintrail", MIDDLE, env=env)
        try:
            prog.drawn()
            xs.xdo("windowsize", prog.wid, 700, 500)
            deadline = time.monotonic() + 4
            while prog.geometry()[2:] != (700, 500):
                check(time.monotonic() < deadline, "the window was not resized: %r" % (prog.geometry(),))
                time.sleep(0.05)
            xs.xdo("key", "F10")
            time.sleep(0.3)
            xs.xdo("click", 1)
            prog.end()
        finally:
            prog.kill()
        with open(os.path.join(config, "fintrail", "window.conf")) as f:
            kept = f.read()
        check(kept == "width 700\nheight 500\nfullscreen 0\ncrt 1\n", "kept: %r" % kept)
        # A kept size the display cannot hold gives way to the first run's.
        first = (960, 720)  # on the test's 1280x1024 screen
        for args, size, conf in (([], (700, 500), None), (["--scale", "1"], (320, 240), None),
                                 ([], first, "width 3000\nheight 500\n")):
            if conf:
                with open(os.path.join(config, "fintrail", "window.conf"), "w") as f:
                    f.write(conf)
            prog = Program(xs, a.fintrail, "fintrail", MIDDLE, args=args, env=env)
            try:
                prog.drawn()
                check(prog.geometry()[2:] == size, "%s: the window is %r, not %r" % (args, prog.geometry()[2:], size))
                xs.xdo("click", 1)
                prog.end()
            finally:
                prog.kill()


def case_record(xs, a):
    """F9 records the window's pictures as a GIF beside the screenshots,
    its last frame the picture shown, the title and a line saying so; a
    program started in the home folder saves in the pictures folder."""
    with tempfile.TemporaryDirectory() as tmp:
        pics = os.path.join(tmp, "pics")
        os.mkdir(pics)
        prog = Program(xs, a.fintrail, "fintrail", MIDDLE, cwd=tmp, env={"HOME": tmp, "XDG_PICTURES_DIR": pics})
        try:
            prog.drawn()
            xs.xdo("key", "F9")
            prog.title(r"fintrail: recording %s/fintrail-0001\.gif \(F9 stops\)" % re.escape(pics))
            path = []
            for wx, wy in ((300, 200), (500, 420), (640, 300)):
                path.append(prog.moveto(wx, wy))
                frame, dac = expected(a.finref, path)
                showsframe(prog, frame, dac, "recording, at %d %d" % (wx, wy))
            xs.xdo("key", "F9")
            gif = os.path.join(pics, "fintrail-0001.gif")
            said = prog.title(r"fintrail: saved the recording as %s, \d+ frames" % re.escape(gif))
            frames = int(said.split(", ")[-1].split()[0])
            xs.xdo("click", 1)
            status, out, err = prog.end()
            check(status == 0 and err == "fintrail: recording %s (F9 stops)\n%s: %s\n" % (gif, "fintrail", said[10:]),
                  "status %d, stderr %r" % (status, err))
            raw = subprocess.run(["convert", gif, "-coalesce", "rgb:-"], check=True, stdout=subprocess.PIPE).stdout
            check(len(raw) == frames * 320 * 240 * 3 and frames >= 2, "%d bytes for %d frames" % (len(raw), frames))
            last = raw[-320 * 240 * 3:]
            want = b"".join(bytes(dac[frame[(y * 5 // 6) * 320 + x]]) for y in range(240) for x in range(320))
            check(last == want, "the recording's last frame is not the picture shown")
        finally:
            prog.kill()


def runcase(case, a):
    """case(xs, a) with a fresh X server: its status (0 when it returns
    none), 1 after a failed check, SKIP when no X server can be had."""
    xs = Xserver()
    if not xs.start():
        print("no X server could be started (Xvfb, xdotool and xwd are needed)")
        return SKIP
    try:
        return case(xs, a) or 0
    except Failed as e:
        print("FAILED:", e)
        return 1
    finally:
        xs.stop()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=["picture", "modes", "clicks", "quit", "beadtrail", "startsize", "screenshot",
                                    "xerrors", "nodisplay", "options", "memlimit", "hugewindow", "stdio", "crt",
                                    "remember", "record"])
    p.add_argument("--fintrail", required=True)
    p.add_argument("--finref", required=True)
    p.add_argument("--wmclose", required=True)
    p.add_argument("--modecycle", required=True)
    p.add_argument("--beadtrail")
    p.add_argument("--sanitized", action="store_true")
    a = p.parse_args()
    try:
        if a.case in ("nodisplay", "options"):
            globals()["case_" + a.case](a)
            return 0
        xs = Xserver()
        if not xs.start():
            print("no X server could be started (Xvfb, xdotool and xwd are needed)")
            return SKIP
        try:
            return globals()["case_" + a.case](xs, a) or 0
        finally:
            xs.stop()
    except Failed as e:
        print("FAILED:", e)
        return 1


if __name__ == "__main__":
    sys.exit(main())
