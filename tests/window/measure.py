#!/usr/bin/env python3
"""Figures of the window under Xvfb (a measurement, not a test):

    measure.py BUILD    (BUILD: the build folder, e.g. build)

- CPU share of fintrail (and beadtrail) while the pointer is still, 10 s;
- presents per second and CPU share while the pointer moves (xdotool, one
  move every 2 ms), and how many of the moves reached the program;
- the click latch: for 30 clicks (press and release back to back), how long
  and for how many status reads the press was shown, and how many reads and
  microseconds passed between the first read that showed it and the mode
  switch that the program's button test caused.
"""
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from windowtest import MIDDLE, Program, Xserver, driverpos  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")


def cputime(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def presents(log, start, end):
    """Presents in [start, end), and their rate from the first to the last."""
    with open(log) as f:
        times = [int(line) / 1e6 for line in f if start * 1e6 <= int(line) < end * 1e6]
    rate = (len(times) - 1) / (times[-1] - times[0]) if len(times) > 1 else 0
    return len(times), rate


def load(xs, exe, name, probed):
    """Idle and moving figures of one program; probed: it is finprobe, whose
    log tells which positions reached the program."""
    log = tempfile.NamedTemporaryFile(delete=False).name
    probe = tempfile.NamedTemporaryFile(delete=False).name
    extra = {"PRESENTLOG": log, "PROBELOG": probe,
             "LD_PRELOAD": os.path.join(BUILD, "tests/window/libpresentcount.so")}
    xs.env.update(extra)
    try:
        prog = Program(xs, exe, name, MIDDLE)
    finally:
        for k in extra:
            del xs.env[k]
    prog.drawn()
    x, y, w, h = prog.geometry()
    prog.moveto(w // 2, h // 2)
    time.sleep(1)

    pid = prog.proc.pid
    c0, t0 = cputime(pid), time.monotonic()
    time.sleep(10)
    c1, t1 = cputime(pid), time.monotonic()
    print("%s idle: CPU %.2f%% of one core, %d presents in %.1f s"
          % (name, 100 * (c1 - c0) / (t1 - t0), presents(log, t0, t1)[0], t1 - t0))

    moves, want = [], []
    for i in range(2500):
        a = 2 * math.pi * i / 250
        wx, wy = w // 2 + int(200 * math.cos(a)), h // 2 + int(200 * math.sin(a))
        moves += ["mousemove", str(x + wx), str(y + wy), "sleep", "0.002"]
        if not want or want[-1] != driverpos(wx, wy, w, h):
            want.append(driverpos(wx, wy, w, h))
    c0, t0 = cputime(pid), time.monotonic()
    subprocess.run(["xdotool", *moves], env=xs.env, check=True)
    c1, t1 = cputime(pid), time.monotonic()
    n, rate = presents(log, t0, t1)
    print("%s moving: %.1f presents/s (%d presents, %d moves in %.1f s), CPU %.0f%% of one core"
          % (name, rate, n, len(moves) // 5, t1 - t0, 100 * (c1 - c0) / (t1 - t0)))
    time.sleep(0.3)  # the last moves reach the program
    prog.moveto(w // 2, h // 2)
    xs.xdo("click", 1)
    prog.end()
    os.unlink(log)
    if probed:
        seen = [(int(a), int(b)) for kind, t, a, b in (line.split() for line in open(probe))
                if kind == "move" and t0 * 1e6 <= int(t) < (t1 + 0.2) * 1e6]
        print("%s moving: the program saw %d positions of the %d the moves gave%s"
              % (name, len(seen), len(want), ", in order" if seen == want else ""))
    os.unlink(probe)


def latch(xs, runs=30):
    shown_reads, shown_us, seen_reads, seen_us = [], [], [], []
    for run in range(runs):
        log = tempfile.NamedTemporaryFile(delete=False).name
        xs.env["PROBELOG"] = log
        try:
            prog = Program(xs, os.path.join(BUILD, "tests/window/finprobe"), "finprobe", MIDDLE)
        finally:
            del xs.env["PROBELOG"]
        prog.drawn()
        prog.moveto(200 + 10 * run, 300)
        time.sleep(0.2)
        xs.xdo("click", 1)
        status = prog.end()[0]
        entries = [line.split() for line in open(log)]
        os.unlink(log)
        reads = [(int(t), int(b), int(n)) for kind, t, b, n in entries if kind == "read"]
        mode3 = next((int(t), int(n)) for kind, t, m, n in entries if kind == "mode" and m == "3")
        first = next(r for r in reads if r[1])
        last = next(r for r in reads if r[2] > first[2] and not r[1])
        if status != 0:
            print("run %d: status %d" % (run, status))
        shown_reads.append(last[2] - first[2])
        shown_us.append(last[0] - first[0])
        seen_reads.append(mode3[1] - first[2] + 1)
        seen_us.append(mode3[0] - first[0])

    def span(v):
        return "median %d, min %d, max %d" % (statistics.median(v), min(v), max(v))

    print("latch over %d clicks: press shown for %s reads, %s us;" % (runs, span(shown_reads), span(shown_us)))
    print("  the program's button test saw it after %s reads, %s us" % (span(seen_reads), span(seen_us)))


def main():
    xs = Xserver()
    if not xs.start():
        print("no X server could be started")
        return 1
    try:
        load(xs, os.path.join(BUILD, "tests/window/finprobe"), "finprobe", True)
        beadtrail = os.path.join(BUILD, "beadtrail/beadtrail")
        if os.path.exists(beadtrail):
            load(xs, beadtrail, "beadtrail", False)
        latch(xs)
    finally:
        xs.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
