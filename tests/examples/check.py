#!/usr/bin/env python3
"""A program of one's own, built out of the tree against the installed
library, against its own simulated-PC frames (its -sim build, simrun.cpp).

    check.py window --exe EXE --sim SIM
    check.py dos --com FILE.COM --sim SIM

window: the program in a real window under Xvfb, the pointer outside it:
its first picture (an F12 screenshot, indices through its palette) is the
simulated PC's at the driver's reset position; after a move into the window
and another within it the picture is the simulated PC's after the same
moves; a click ends it with status 0 and nothing on its output.
dos: the .COM in DOSBox under Xvfb: its first picture, pointer at the
driver's reset position, is the simulated PC's in every pixel; a held press
ends it and DOSBox exits with status 0.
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
        subprocess.run([sim], env=env, check=True, timeout=60)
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


def case_window(xs, a):
    name = os.path.basename(a.exe)
    with tempfile.TemporaryDirectory() as tmp:
        prog = windowtest.Program(xs, os.path.abspath(a.exe), name, cwd=tmp)
        try:
            prog.drawn()
            differ("%s, first picture" % name, screenshot(xs, tmp, name, 1, "first picture"),
                   simulated(a.sim, [CENTRE]))
            # Along one axis at a time, so that a frame whose two reads
            # straddle a move sees a place the path holds anyway.
            x, y, w, h = prog.geometry()
            wy = next(wy for wy in range(h) if windowtest.driverpos(w // 3, wy, w, h)[1] == CENTRE[1])
            samples = [CENTRE]
            for n, (wx, wy) in enumerate(((w // 3, wy), (w // 3, h // 5)), 2):
                dx, dy = prog.moveto(wx, wy)
                samples.append((dx // 2, dy))
                time.sleep(0.5)
                differ("%s, at %s" % (name, samples[-1]), screenshot(xs, tmp, name, n, "a move"),
                       simulated(a.sim, samples))
            xs.xdo("click", 1)
            status, out, err = prog.end()
            check(status == 0 and not out, "%s: status %d, output %r %r" % (name, status, out, err))
        finally:
            prog.kill()
    print("%s: its window showed the simulated PC's pictures; a click ended it" % name)
    return 0


def case_dos(xs, a):
    if not shutil.which("dosbox"):
        print("no DOSBox")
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
        status = dosboxtest.endrun(xs, box)
    finally:
        box.kill()
    check(status == 0, "DOSBox exited with status %d" % status)
    shutil.rmtree(work)
    print("%s: DOSBox showed the simulated PC's first picture; a press ended it" % com)
    return 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=["window", "dos"])
    p.add_argument("--exe")
    p.add_argument("--com")
    p.add_argument("--sim", required=True)
    a = p.parse_args()
    xs = windowtest.Xserver()
    if not xs.start():
        print("no X server could be started (Xvfb, xdotool and xwd are needed)")
        return SKIP
    try:
        return globals()["case_" + a.case](xs, a)
    except Failed as e:
        print("FAILED:", e)
        return 1
    finally:
        xs.stop()


if __name__ == "__main__":
    sys.exit(main())
