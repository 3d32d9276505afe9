#!/usr/bin/env python3
"""A program on a real backend against its own simulated-PC pictures (its
build with simrun.cpp, which runs it along a pointer path): the
conformance program (conform.h) and a program of one's own built against
the installed library.

    check.py window --exe EXE --sim SIM [--to X,Y ...]
    check.py dos --com FILE.COM --sim SIM [--corners]

window: the program in a real window under Xvfb, the pointer outside it:
its first picture (an F12 screenshot, indices through its palette) is the
simulated PC's at the driver's reset position; the pointer then goes to
each place --to names (screen pixels), first along the row, then along the
column, so that a frame whose two reads straddle a move sees a place the
path holds anyway, and the picture is then the simulated PC's after the
same moves; a click, press and release at once, ends it with status 0 and
nothing on its output.
dos: the .COM in DOSBox under Xvfb: its first picture, pointer at the
driver's reset position, is the simulated PC's in every pixel; with
--corners the mouse then runs far up and left and far down and right, and
the picture must be the simulated PC's after (0, 0) and (319, 199); a held
press ends it and DOSBox exits with status 0.
Exits 77 (skipped) when no X server (or, for dos, no DOSBox) can be had.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "window"))
sys.path.insert(0, os.path.join(here, "..", "dos"))
import dosboxtest  # noqa: E402
import windowtest  # noqa: E402
from windowtest import Failed, check  # noqa: E402

SKIP = 77
CENTRE = (160, 100)  # the pointer after the mouse reset, in screen pixels


def simulated(sim, samples):
    """The simulated PC's last picture along the samples, as RGB triples."""
    with tempfile.TemporaryDirectory() as tmp:
        path, frames, picture = (os.path.join(tmp, n) for n in ("path.txt", "frames.txt", "last.ppm"))
        with open(path, "w") as f:
            f.writelines("%d %d\n" % s for s in samples)
        env = dict(os.environ, TRAILS_PATH=path, TRAILS_FRAMES=frames, TRAILS_PICTURE=picture)
        # The program's own status is its business (conform's tells of the
        # extremes not yet reached); simrun's complaints are not.
        run = subprocess.run([sim], env=env, stderr=subprocess.PIPE, text=True, timeout=60)
        check("simrun:" not in run.stderr, "%s: %s" % (sim, run.stderr.strip()))
        data = open(picture, "rb").read()
    check(data.startswith(b"P6\n320 200\n255\n"), "%s: not a 320x200 picture" % picture)
    pixels = data[len(b"P6\n320 200\n255\n"):]
    return [tuple(pixels[3 * i:3 * i + 3]) for i in range(64000)]


def differ(what, shown, want):
    bad = [i for i in range(64000) if shown[i] != want[i]]
    if bad:
        i = bad[0]
        raise Failed("%s: %d pixels differ from the simulated PC's, first at (%d,%d): %s, not %s"
                     % (what, len(bad), i % 320, i // 320, shown[i], want[i]))


def screenshot(xs, folder, name, n, what):
    """F12 in the window: the picture it saved, as RGB triples."""
    xs.xdo("key", "F12")
    w, h, depth, ctype, palette, pixels = windowtest.awaitpng(os.path.join(folder, "%s-%04d.png" % (name, n)), what)
    check((w, h, depth, ctype) == (320, 200, 8, 3), "%s: not a 320x200 palette PNG" % what)
    return [palette[v] for v in pixels]


def place(prog, tx, ty):
    """A window point whose picture pixel is (tx, ty)."""
    x, y, w, h = prog.geometry()
    col = [wx for wx in range(w) if windowtest.driverpos(wx, h // 2, w, h)[0] // 2 == tx]
    row = [wy for wy in range(h) if windowtest.driverpos(w // 2, wy, w, h)[1] == ty]
    check(col and row, "no point of the window shows pixel (%d, %d)" % (tx, ty))
    return col[len(col) // 2], row[len(row) // 2]


def checkwindow(xs, prog, folder, sim, places):
    """The window part of the checks on a started program whose window
    has the keyboard and whose screenshots go to `folder`; the Windows
    build in Wine (tests/wine/) runs it too."""
    name = prog.name
    prog.drawn()
    samples = [CENTRE]
    differ("%s, first picture" % name, screenshot(xs, folder, name, 1, "first picture"), simulated(sim, samples))
    for tx, ty in places:
        for step in ((tx, samples[-1][1]), (tx, ty)):
            if step != samples[-1]:
                dx, dy = prog.moveto(*place(prog, *step))
                samples.append((dx // 2, dy))
                check(samples[-1] == step, "the pointer at %s reads %s" % (step, samples[-1]))
                time.sleep(0.3)
    if len(samples) > 1:
        differ("%s, at %s" % (name, samples[-1]), screenshot(xs, folder, name, 2, "after the moves"),
               simulated(sim, samples))
    xs.xdo("click", 1)
    status, out, err = prog.end()
    check(status == 0 and not out, "%s: status %d, output %r %r" % (name, status, out, err))
    print("%s: its window showed the simulated PC's pictures; a click ended it" % name)


def case_window(xs, a):
    name = os.path.basename(a.exe)
    with tempfile.TemporaryDirectory() as tmp:
        prog = windowtest.Program(xs, os.path.abspath(a.exe), name, cwd=tmp)
        try:
            checkwindow(xs, prog, tmp, a.sim, a.to)
        finally:
            prog.kill()
    return 0


def case_dos(xs, a):
    if not shutil.which("dosbox") or not os.path.exists(a.com):
        print("no DOSBox, or no %s (./run dos builds it)" % a.com)
        return SKIP
    want = simulated(a.sim, [CENTRE])
    com = os.path.basename(a.com)
    work = tempfile.mkdtemp(prefix="dosbox")
    shutil.copy(a.com, work)
    box = dosboxtest.Dosbox(xs, work, [os.path.splitext(com)[0]])
    try:
        geom = box.window()
        first = []

        def same(shown):
            first[:] = shown
            return shown == want

        try:
            dosboxtest.waitfor(xs, geom, same, "")
        except Failed:
            differ("%s, first picture" % com, first, want)
        x, y, w, h = geom
        # The first click only captures the mouse; a held press ends it.
        xs.xdo("mousemove", x + w // 2, y + h // 2)
        xs.xdo("click", 1)
        time.sleep(0.3)
        if a.corners:
            # In steps that stay within the X screen, which a captured
            # mouse's motion cannot leave.
            for d in (-300, 300):
                for _ in range(8):
                    xs.xdo("mousemove_relative", "--", d, d)
                    time.sleep(0.1)
                time.sleep(0.3)
            want = simulated(a.sim, [CENTRE, (0, 0), (319, 199)])
            try:
                dosboxtest.waitfor(xs, geom, same, "", timeout=5)
            except Failed:
                differ("%s, after the corners" % com, first, want)
        status = dosboxtest.endrun(xs, box)
    finally:
        box.kill()
    check(status == 0, "DOSBox exited with status %d" % status)
    shutil.rmtree(work)
    print("%s: DOSBox showed the simulated PC's pictures; a press ended it" % com)
    return 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=["window", "dos"])
    p.add_argument("--exe")
    p.add_argument("--com")
    p.add_argument("--sim", required=True)
    p.add_argument("--to", nargs="*", default=[], type=lambda v: tuple(int(n) for n in v.split(",")))
    p.add_argument("--corners", action="store_true")
    a = p.parse_args()
    return windowtest.runcase(globals()["case_" + a.case], a)


if __name__ == "__main__":
    sys.exit(main())
