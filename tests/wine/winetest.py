#!/usr/bin/env python3
"""The Windows build in Wine under Xvfb, driven by xdotool and checked on
screenshots against the simulated PC, as the window tests do on Linux.

    winetest.py CASE --win DIR --webframes EXE --wmclose EXE --pictures DIR --prefix DIR [--sim EXE]

CASE is picture, ending, missing, screenshot, sizes, idle or conform (with
--sim, the conformance program's simulated-PC build). DIR of --win
is the Windows build (fintrail.exe, beadtrail.exe and the pictures),
--prefix the Wine prefix the cases share (made when missing). Exits 77
(skipped) when the Windows build, Wine or the X tools are missing.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "window"))
sys.path.insert(0, os.path.join(here, "..", "conform"))
import check as conform  # noqa: E402
import windowtest as wt  # noqa: E402
import xshot  # noqa: E402
from windowtest import Failed, check  # noqa: E402

SKIP = 77
# Room for a 1600x1200 window: at 5 x 320x240 every picture cell has a
# window pixel that shows it alone, so all 64000 are compared.
wt.SCREEN = (1920, 1440)
FULL = (0, 0) + wt.SCREEN
MIDDLE = (960, 720)
ALL = ["--scale", "5"]


def wineenv(a):
    return {"WINEPREFIX": a.prefix, "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}


def startwine(xs, a):
    """The Wine prefix, made once (a few seconds) and kept for every case,
    and its server and services started for this case's display, outside
    the programs: else they would hold the programs' output pipes open
    after the programs end."""
    env = dict(xs.env, **wineenv(a))
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "timeout": 120}
    if not os.path.exists(os.path.join(a.prefix, "system.reg")):
        subprocess.run(["wineboot", "-i"], env=env, check=True, **quiet)
        subprocess.run(["wineserver", "-w"], env=env, **quiet)
    subprocess.run(["wineserver", "-p"], env=env, check=True, **quiet)
    subprocess.run(["wineboot"], env=env, check=True, **quiet)


def stopwine(xs, a):
    """This prefix's server, which outlives the programs, ended with the case."""
    subprocess.run(["wineserver", "-k"], env=dict(xs.env, **wineenv(a)), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=30)


def drain(pipe):
    """What a pipe holds now, without waiting for its end."""
    os.set_blocking(pipe.fileno(), False)
    data = b""
    while True:
        try:
            chunk = os.read(pipe.fileno(), 65536)
        except BlockingIOError:
            return data
        if not chunk:
            return data
        data += chunk


class WineProgram(wt.Program):
    """A program run by Wine. Wine's own processes (its desktop, started
    by the first window of a display) may keep the output pipes open after
    the program ends: the end is the process's, its output what it wrote."""

    def end(self, timeout=5):
        try:
            self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise Failed("%s: still running %g s after the end was asked for" % (self.name, timeout))
        return self.proc.returncode, drain(self.proc.stdout).decode(errors="replace"), \
            drain(self.proc.stderr).decode(errors="replace")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def forget(a, name):
    """The window settings a run of the program kept in the prefix."""
    for conf in glob.glob(os.path.join(a.prefix, "drive_c", "users", "*", "AppData", "Roaming", name, "window.conf")):
        os.remove(conf)


def start(xs, a, name, args=(), cwd=None, exe=None, kept=False):
    """The program in Wine; as run for the first time unless `kept`."""
    if not kept:
        forget(a, name)
    exe = exe or os.path.join(a.win, name + ".exe")
    return WineProgram(xs, "wine", name, wt.PARK, [exe, *args], cwd=cwd or a.win, env=wineenv(a))


def text(s):
    """Windows text as the tests compare it: lines end in \\n."""
    return s.replace("\r\n", "\n")


def reference(a, name, places):
    """The simulated PC's DAC (8 bits a component) and its video memory at
    the start and after each driver position in `places`."""
    out = subprocess.run([a.webframes, name] + ["%d,%d" % p for p in places], cwd=a.pictures,
                         stdout=subprocess.PIPE, check=True, timeout=120).stdout
    dac = [tuple(wt.widen(c) for c in out[3 * i:3 * i + 3]) for i in range(256)]
    frames = [out[768 + f * 64000:768 + (f + 1) * 64000] for f in range(len(places) + 1)]
    return dac, frames


def shows(prog, frame, dac, what, every=False):
    """The window's frame, for either program (windowtest.showsframe)."""
    wt.showsframe(prog, frame, dac, what, timeout=5, fins=False, every=every)


def focus(xs, prog):
    """The keyboard to the program's window: with no window manager, X
    leaves the focus where the last window that had it left it."""
    xs.xdo("windowfocus", "--sync", prog.wid)


def resize(xs, prog, size):
    xs.xdo("windowsize", prog.wid, *size)
    wt.waitgeometry(prog, (None, None) + size, "resized to %dx%d" % size)


def cellpoint(col, row, w, h):
    """A window point whose driver position is picture cell (col, row)."""
    bx, by, bw, bh = wt.fitbox(w, h)
    wx, wy = bx + (2 * col + 1) * bw // 640, by + (2 * row + 1) * bh // 400
    assert wt.driverpos(wx, wy, w, h) == (2 * col, row)
    return wx, wy


def case_picture(xs, a):
    """Each program's picture after pointer moves, in all 64000 pixels, run
    away from its folder (beadtrail finds its pictures beside itself); then
    letterboxed after resizes; a click ends it. The pointer moves along one
    axis at a time (in picture cells), so a frame whose x and y reads
    straddle a move sees a place the path holds anyway."""
    walk = {(1600, 1200): [(300, 100), (300, 10), (5, 10), (5, 190), (200, 190), (200, 60)],
            (1000, 640): [(200, 150), (20, 150), (20, 199)],
            (700, 700): [(319, 199), (319, 0), (100, 0)]}
    places = [(2 * c, r) for cells in walk.values() for c, r in cells]
    with tempfile.TemporaryDirectory() as away:
        for name in ("fintrail", "beadtrail"):
            dac, frames = reference(a, name, places)
            prog = start(xs, a, name, ALL, cwd=away)
            try:
                wt.waitgeometry(prog, (None, None, 1600, 1200), "%s %s" % (name, " ".join(ALL)))
                shows(prog, frames[0], dac, "%s at start" % name, every=True)
                at = 0
                for size, cells in walk.items():
                    if size != (1600, 1200):
                        resize(xs, prog, size)
                        shows(prog, frames[at], dac, "%s resized to %dx%d" % ((name,) + size))
                    for c, r in cells:
                        at += 1
                        prog.moveto(*cellpoint(c, r, *size))
                        shows(prog, frames[at], dac, "%s at %dx%d, pointer on cell (%d,%d)" % ((name,) + size + (c, r)),
                              every=size == (1600, 1200))
                prog.ends("%s, click" % name, lambda: xs.xdo("click", 1))
            finally:
                prog.kill()


def case_ending(xs, a):
    """Any button, Esc and closing the window end a program with status 0
    and no output."""
    acts = [("button %d" % b, lambda p, b=b: xs.xdo("click", b)) for b in (1, 2, 3, 8, 9)]
    acts += [("Esc", lambda p: (focus(xs, p), xs.xdo("key", "Escape"))),
             ("close request", lambda p: subprocess.run([a.wmclose, p.wid], env=xs.env, check=True))]
    for how, act in acts:
        prog = start(xs, a, "fintrail")
        try:
            prog.drawn()
            prog.moveto(480, 360)
            prog.ends(how, lambda: act(prog))
        finally:
            prog.kill()
    # A button held as the window goes and released after is not tested:
    # Wine hears of no button once the program has no window (the backend
    # then reads them as released), where Windows does.


def case_missing(xs, a):
    """beadtrail away from its pictures: the message names the one missing
    and where it looked, status 1, no window."""
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, "beadtrail.exe")
        shutil.copy(os.path.join(a.win, "beadtrail.exe"), exe)
        for have, missing in (((), "bead.pic"), (("bead.pic",), "backg1.pic")):
            for pic in have:
                shutil.copy(os.path.join(a.win, pic), tmp)
            with tempfile.TemporaryDirectory() as cwd:
                r = subprocess.run(["wine", exe], cwd=cwd, env=dict(xs.env, **wineenv(a)), stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, timeout=60, text=True)
            err = text(r.stderr)
            check(r.returncode == 1 and not r.stdout and re.fullmatch(
                r'beadtrail: cannot load "%s": [^\n]+ \(looked in the current directory and [A-Z]:\\[^\n]+\)\n'
                % re.escape(missing), err), "without %s: status %d, output %r %r" % (missing, r.returncode,
                                                                                    r.stdout, err))
            check(not xs.windows("beadtrail"), "without %s: a window stayed" % missing)


def case_screenshot(xs, a):
    """F12 and PrintScreen keep video memory and the DAC as a palette PNG
    in the current folder, the next number each time, and say so in the
    title too; F9 records the pictures shown as a GIF."""
    with tempfile.TemporaryDirectory() as cwd:
        prog = start(xs, a, "fintrail", cwd=cwd)
        try:
            prog.drawn()
            focus(xs, prog)
            w, h = prog.geometry()[2:]
            points = [(300, 200), (700, 500)]
            dac, frames = reference(a, "fintrail", [wt.driverpos(x, y, w, h) for x, y in points])
            for (wx, wy), frame, key, name in zip(points, frames[1:], ("F12", "Print"),
                                                  ("fintrail-0001.png", "fintrail-0002.png")):
                prog.moveto(wx, wy)
                shows(prog, frame, dac, "before %s" % key)
                xs.xdo("key", key)
                pw, ph, depth, ctype, palette, pixels = wt.awaitpng(os.path.join(cwd, name), key)
                check((pw, ph, depth, ctype) == (320, 200, 8, 3),
                      "%s: %dx%d, depth %d, colour type %d" % (name, pw, ph, depth, ctype))
                check(palette == dac, "%s: the palette is not the DAC's" % name)
                diff = [i for i in range(64000) if pixels[i] != frame[i]]
                check(not diff, "%s: %d of 64000 pixels differ from the picture" % (name, len(diff)))
                title = (xs.xdo("getwindowname", prog.wid) or "").strip()
                check(title == "fintrail: saved the picture as " + name, "after %s the title is %r" % (key, title))
            xs.xdo("key", "F9")
            for wx, wy in ((100, 100), (800, 600)):
                prog.moveto(wx, wy)
                time.sleep(0.2)
            xs.xdo("key", "F9")
            gif = os.path.join(cwd, "fintrail-0001.gif")
            deadline = time.monotonic() + 4
            while not (os.path.exists(gif) and open(gif, "rb").read()[-1:] == b";"):
                check(time.monotonic() < deadline, "F9 twice: no whole GIF at %s" % gif)
                time.sleep(0.05)
            check(open(gif, "rb").read(6) == b"GIF89a", "%s is not a GIF" % gif)
            xs.xdo("click", 1)
            status, out, err = prog.end()
            said = "".join("fintrail: saved the picture as %s\n" % n for n in ("fintrail-0001.png", "fintrail-0002.png"))
            said += "fintrail: recording fintrail-0001.gif \\(F9 stops\\)\n"
            said += "fintrail: saved the recording as fintrail-0001.gif, [1-9][0-9]* frames\n"
            check(status == 0 and not out and re.fullmatch(said, text(err)),
                  "at the end: status %d, output %r %r" % (status, out, err))
        finally:
            prog.kill()


def case_sizes(xs, a):
    """The start sizes, --fullscreen, and F11 and Alt+Enter there and back
    to the same place and size; the size kept for the next run; F10's CRT
    look; --help and --version on standard output.
    The picture is checked with the pointer on one cell, where fintrail's
    fins come to the same rest whatever way the pointer came."""
    dac, frames = reference(a, "fintrail", [(200, 50)])

    def rests(prog, what):
        prog.moveto(*cellpoint(100, 50, *prog.geometry()[2:]))
        shows(prog, frames[1], dac, what)

    default = (None, None, 1600, 1200)  # 5 x 320x240 on a 1920x1440 screen
    for args, want, windowed in (([], default, default), (["--scale", "2"], (None, None, 640, 480), None),
                                 (["--fullscreen"], FULL, default),
                                 (["--scale", "3", "--fullscreen"], FULL, (None, None, 960, 720))):
        what = " ".join(args) or "no options"
        prog = start(xs, a, "fintrail", args)
        try:
            first = wt.waitgeometry(prog, want, what)
            prog.drawn()  # moves before the mouse reset are not the pointer's place
            rests(prog, what)
            for key in ("F11", "alt+Return"):
                focus(xs, prog)
                xs.xdo("key", key)
                wt.waitgeometry(prog, FULL if want != FULL else windowed, "%s, %s" % (what, key))
                rests(prog, "%s, %s" % (what, key))
                xs.xdo("key", key)
                wt.waitgeometry(prog, first, "%s, %s twice" % (what, key))
                rests(prog, "%s, %s twice" % (what, key))
            prog.ends(what, lambda: xs.xdo("click", 1))
        finally:
            prog.kill()
    # The size kept from the last run, and the CRT look over the picture.
    prog = start(xs, a, "fintrail")
    try:
        prog.drawn()
        resize(xs, prog, (1000, 640))
        prog.moveto(500, 320)
        prog.ends("resized to 1000x640", lambda: xs.xdo("click", 1))
    finally:
        prog.kill()
    prog = start(xs, a, "fintrail", kept=True)
    try:
        wt.waitgeometry(prog, (None, None, 1000, 640), "the run after one resized to 1000x640")
        prog.drawn()
        rests(prog, "the size kept")
        focus(xs, prog)
        xs.xdo("key", "F10")
        geom = prog.geometry()
        picks = [p for p in wt.samples(frames[1], dac, *geom[2:]) if p[4] != (0, 0, 0)]
        deadline = time.monotonic() + 4
        while True:
            shot = xshot.grab(xs.env)
            got = [shot.pixel(geom[0] + p[2], geom[1] + p[3]) for p in picks]
            darker = all(all(g <= w for g, w in zip(c, p[4])) for c, p in zip(got, picks))
            if darker and sum(c != p[4] for c, p in zip(got, picks)) > len(picks) // 10:
                break
            check(time.monotonic() < deadline, "F10: the picture is not darkened in lines and stripes (%d of %d "
                  "places darker)" % (sum(c != p[4] for c, p in zip(got, picks)), len(picks)))
            time.sleep(0.05)
        xs.xdo("key", "F10")
        shows(prog, frames[1], dac, "F10 twice")
        prog.ends("the size kept", lambda: xs.xdo("click", 1))
    finally:
        prog.kill()

    usage = r"Usage: fintrail \[--fullscreen\] \[--scale N\][^\n]*\n(.*\n)+"
    for args, out in ((["--help"], usage), (["--version"], r"fintrail \d+\.\d+\.\d+\n")):
        r = subprocess.run(["wine", os.path.join(a.win, "fintrail.exe"), *args], env=dict(xs.env, **wineenv(a)),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, text=True)
        check(r.returncode == 0 and re.fullmatch(out, text(r.stdout)) and not r.stderr,
              "%s: status %d, output %r %r" % (args[0], r.returncode, r.stdout, r.stderr))


def cputime(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def case_idle(xs, a):
    """A still pointer costs next to no processor time: the program waits
    for messages."""
    prog = start(xs, a, "fintrail")
    try:
        prog.drawn()
        prog.moveto(400, 300)
        time.sleep(1)
        used, t0 = cputime(prog.proc.pid), time.monotonic()
        time.sleep(3)
        share = (cputime(prog.proc.pid) - used) / (time.monotonic() - t0)
        print("idle: %.1f %% of a processor" % (100 * share))
        check(share < 0.03, "idle: %.1f %% of a processor" % (100 * share))
        prog.ends("after idling", lambda: xs.xdo("click", 1))
    finally:
        prog.kill()


def case_conform(xs, a):
    """The conformance program (tests/conform/) against its simulated-PC
    pictures, as every backend's harness runs it: the first picture, the
    pointer at the picture's corners, a click that comes and goes."""
    exe = os.path.join(a.win, "tests", "wine", "conform.exe")
    if not os.path.exists(exe) or not a.sim:
        print("no %s, or no --sim" % exe)
        return SKIP
    with tempfile.TemporaryDirectory() as cwd:
        prog = start(xs, a, "conform", cwd=cwd, exe=exe)
        try:
            prog.drawn()
            focus(xs, prog)
            conform.checkwindow(xs, prog, cwd, a.sim, [(0, 0), (319, 199)])
        finally:
            prog.kill()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=["picture", "ending", "missing", "screenshot", "sizes", "idle", "conform"])
    for arg in ("--win", "--webframes", "--wmclose", "--pictures", "--prefix"):
        p.add_argument(arg, required=True)
    p.add_argument("--sim", help="conform-sim, for the conform case")
    a = p.parse_args()
    if not all(os.path.exists(os.path.join(a.win, n + ".exe")) for n in ("fintrail", "beadtrail")):
        print("no Windows build in %s (./run windows makes it)" % a.win)
        return SKIP
    if not all(shutil.which(t) for t in ("wine", "wineboot", "wineserver")):
        print("Wine is not installed")
        return SKIP
    xs = wt.Xserver()
    if not xs.start():
        print("no X server could be started (Xvfb, xdotool and xwd are needed)")
        return SKIP
    try:
        startwine(xs, a)
        return globals()["case_" + a.case](xs, a) or 0
    except Failed as e:
        print("FAILED:", e)
        return 1
    finally:
        stopwine(xs, a)
        xs.stop()


if __name__ == "__main__":
    sys.exit(main())
