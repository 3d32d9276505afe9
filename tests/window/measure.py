#!/usr/bin/env python3
"""Figures of the window under Xvfb, the programs beside an SDL2 peer in
one run (a measurement, not a test):

    measure.py BUILD [--quick]    (BUILD: the build folder, e.g. build)

For each program, in a 960x720 window on a 1280x1024 Xvfb screen (where
rendering is in software, Mesa's llvmpipe):
- start-up: from starting the process to the first picture read back from
  the X server (tests/window/pointerlag);
- pointer still, 10 s: CPU share (all threads, from the scheduler's
  per-thread run times), main-thread wake-ups (voluntary context
  switches) and presents per second;
- pointer moving, xdotool moving it every 2 ms: the same, and for fintrail
  how many of the moves reached the program, in order;
- latency from a pointer warp to changed pixels read back, p10, median and
  p90: while moving (one warp every 16.7 ms: 60 pictures a second) and
  from rest (one warp every 300 ms), with the CPU share of the moving run;
- peak memory (VmHWM).
Programs: fintrail and beadtrail as they run, and with the CRT look;
fintrail with the two scaling
stages in GL (SDL_RENDER_DRIVER=opengl) and with SDL's software renderer
(SDL_RENDER_DRIVER=software), the alternatives; windowpeer (bench/), the
least SDL2 program: a palettised surface, one streaming texture, one
SDL_RenderCopy per present. Then the click latch of fintrail (30 clicks).
--quick shortens every phase (a check that the script runs).
"""
import glob
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from windowtest import MIDDLE, Program, Xserver, driverpos  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 and not sys.argv[1].startswith("-") else "build")
QUICK = "--quick" in sys.argv
IDLE = 2 if QUICK else 10
LAGMOVES = 60 if QUICK else 600
LAGRESTS = 5 if QUICK else 25
TOOLS = os.path.join(BUILD, "tests/window")


def cputime(pid):
    """Seconds run by all threads of pid so far."""
    total = 0
    for f in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            total += int(open(f).read().split()[0])
        except (OSError, IndexError):
            pass
    return total / 1e9


def status(pid, key, task=None):
    path = "/proc/%d/task/%d/status" % (pid, task) if task else "/proc/%d/status" % pid
    for line in open(path):
        if line.startswith(key + ":"):
            return int(line.split()[1])
    return 0


def wakeups(pid):
    return status(pid, "voluntary_ctxt_switches", pid)


class Sample:
    """CPU seconds, main-thread wake-ups and the time, at one moment."""

    def __init__(self, pid, log):
        self.cpu, self.wake, self.t = cputime(pid), wakeups(pid), time.monotonic()
        self.log = log

    def since(self, before):
        dt = self.t - before.t
        with open(self.log) as f:
            times = [int(line) / 1e6 for line in f if before.t * 1e6 <= int(line) < self.t * 1e6]
        rate = (len(times) - 1) / (times[-1] - times[0]) if len(times) > 1 else 0
        return {"cpu": 100 * (self.cpu - before.cpu) / dt, "wake": (self.wake - before.wake) / dt,
                "presents": len(times) / dt, "rate": rate, "seconds": dt}


def percentiles(v):
    if not v:
        return "none"
    v = sorted(v)
    at = lambda q: v[min(len(v) - 1, int(q * len(v)))] / 1000  # noqa: E731
    return "%.1f / %.1f / %.1f" % (at(0.1), statistics.median(v) / 1000, at(0.9))


def lagrun(xs, wid, count, period):
    out = subprocess.run([os.path.join(TOOLS, "pointerlag"), "lag", wid, str(count), str(period)],
                         env=xs.env, stdout=subprocess.PIPE, text=True, check=True).stdout
    lags = [line.split()[1] for line in out.splitlines() if line.startswith("lag ")]
    return [int(v) for v in lags if v != "none"], sum(1 for v in lags if v == "none")


def measure(xs, name, title, exe, extra):
    log = tempfile.NamedTemporaryFile(delete=False).name
    probe = tempfile.NamedTemporaryFile(delete=False).name
    env = dict(xs.env, PRESENTLOG=log, PROBELOG=probe, LD_PRELOAD=os.path.join(TOOLS, "libpresentcount.so"),
               **extra)
    xs.xdo("mousemove", *MIDDLE)
    first = subprocess.Popen([os.path.join(TOOLS, "pointerlag"), "first", title], env=xs.env,
                             stdout=subprocess.PIPE, text=True)
    time.sleep(0.3)  # the probe is looking before the program starts
    t0 = time.monotonic()
    proc = subprocess.Popen([exe], cwd=os.path.dirname(exe), env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    words = first.communicate(timeout=30)[0].split()
    if len(words) < 3:
        proc.kill()
        raise RuntimeError("%s: no picture appeared" % name)
    r = {"name": name, "startup": int(words[1]) / 1e6 - t0}
    wid = words[2]
    x, y, w, h = xs.geometry(wid)
    xs.xdo("mousemove", x + w // 2, y + h // 2)
    time.sleep(1)
    pid = proc.pid

    a = Sample(pid, log)
    time.sleep(IDLE)
    r["idle"] = Sample(pid, log).since(a)

    moves, want = [], []
    for i in range(500 if QUICK else 2500):
        ang = 2 * math.pi * i / 250
        wx, wy = w // 2 + int(200 * math.cos(ang)), h // 2 + int(200 * math.sin(ang))
        moves += ["mousemove", str(x + wx), str(y + wy), "sleep", "0.002"]
        if not want or want[-1] != driverpos(wx, wy, w, h):
            want.append(driverpos(wx, wy, w, h))
    a = Sample(pid, log)
    subprocess.run(["xdotool", *moves], env=xs.env, check=True)
    r["moving"] = Sample(pid, log).since(a)
    r["moves"] = (len(moves) // 5, a.t)
    time.sleep(0.3)

    a = Sample(pid, log)
    r["lagmoving"], r["lagmissed"] = lagrun(xs, wid, LAGMOVES, 16667)
    r["lagrun"] = Sample(pid, log).since(a)
    time.sleep(0.5)
    r["lagidle"], missed = lagrun(xs, wid, LAGRESTS, 300000)
    r["lagmissed"] += missed
    r["peak"] = status(pid, "VmHWM") / 1024

    xs.xdo("mousemove", x + w // 2, y + h // 2)
    xs.xdo("click", 1)
    try:
        err = proc.communicate(timeout=10)[1].decode(errors="replace")
    except subprocess.TimeoutExpired:
        proc.kill()
        err = "did not end"
    if proc.returncode != 0 or err:
        print("%s: status %s, %r" % (name, proc.returncode, err[:200]))
    if os.path.getsize(probe):
        seen = [(int(p), int(q)) for kind, t, p, q in (line.split() for line in open(probe))
                if kind == "move" and r["moves"][1] * 1e6 <= int(t) < (r["moving"]["seconds"] + r["moves"][1]) * 1e6]
        r["seen"] = "%d of %d%s" % (len(seen), len(want), ", in order" if seen == want else "")
    os.unlink(log)
    os.unlink(probe)
    return r


def report(results):
    rows = [
        ("start-up to first picture, ms", lambda r: "%.0f" % (1000 * r["startup"])),
        ("pointer still: CPU, % of one core", lambda r: "%.2f" % r["idle"]["cpu"]),
        ("pointer still: main-thread wake-ups a second", lambda r: "%.1f" % r["idle"]["wake"]),
        ("pointer still: presents a second", lambda r: "%.1f" % r["idle"]["presents"]),
        ("moving (every 2 ms): CPU, % of one core", lambda r: "%.1f" % r["moving"]["cpu"]),
        ("moving (every 2 ms): presents a second", lambda r: "%.1f" % r["moving"]["rate"]),
        ("moving (every 2 ms): main-thread wake-ups a second", lambda r: "%.0f" % r["moving"]["wake"]),
        ("moving (warp every 16.7 ms): CPU, % of one core", lambda r: "%.1f" % r["lagrun"]["cpu"]),
        ("moving (warp every 16.7 ms): presents a second", lambda r: "%.1f" % r["lagrun"]["rate"]),
        ("latency moving, ms (p10 / median / p90)", lambda r: percentiles(r["lagmoving"])),
        ("latency from rest, ms (p10 / median / p90)", lambda r: percentiles(r["lagidle"])),
        ("warps never shown", lambda r: "%d" % r["lagmissed"]),
        ("peak memory, MB", lambda r: "%.0f" % r["peak"]),
    ]
    print("| | " + " | ".join(r["name"] for r in results) + " |")
    print("|---|" + "---:|" * len(results))
    for label, f in rows:
        print("| %s | %s |" % (label, " | ".join(f(r) for r in results)))
    for r in results:
        if "seen" in r:
            print("%s saw %s positions the 2 ms moves gave" % (r["name"], r["seen"]))


def latch(xs, runs=30):
    shown_reads, shown_us, seen_reads, seen_us = [], [], [], []
    for run in range(runs):
        log = tempfile.NamedTemporaryFile(delete=False).name
        xs.env["PROBELOG"] = log
        try:
            prog = Program(xs, os.path.join(TOOLS, "finprobe"), "finprobe", MIDDLE)
        finally:
            del xs.env["PROBELOG"]
        prog.drawn()
        prog.moveto(200 + 10 * run, 300)
        time.sleep(0.2)
        xs.xdo("click", 1)
        status_ = prog.end()[0]
        entries = [line.split() for line in open(log)]
        os.unlink(log)
        reads = [(int(t), int(b), int(n)) for kind, t, b, n in entries if kind == "read"]
        mode3 = next((int(t), int(n)) for kind, t, m, n in entries if kind == "mode" and m == "3")
        first = next(r for r in reads if r[1])
        last = next(r for r in reads if r[2] > first[2] and not r[1])
        if status_ != 0:
            print("run %d: status %d" % (run, status_))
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
    fintrail = os.path.join(TOOLS, "finprobe")
    beadtrail = os.path.join(BUILD, "beadtrail/beadtrail")
    # The CRT look as a kept setting, the way a run that switched it on
    # leaves it (finprobe takes no options).
    crt = tempfile.TemporaryDirectory()
    for prog in ("finprobe", "beadtrail"):
        os.makedirs(os.path.join(crt.name, prog))
        with open(os.path.join(crt.name, prog, "window.conf"), "w") as f:
            f.write("width 960\nheight 720\nfullscreen 0\ncrt 1\n")
    programs = [("fintrail", "finprobe", fintrail, {}),
                ("beadtrail", "beadtrail", beadtrail, {}),
                ("fintrail, CRT look", "finprobe", fintrail, {"XDG_CONFIG_HOME": crt.name}),
                ("beadtrail, CRT look", "beadtrail", beadtrail, {"XDG_CONFIG_HOME": crt.name}),
                ("fintrail, GL stages", "finprobe", fintrail, {"SDL_RENDER_DRIVER": "opengl"}),
                ("fintrail, SDL software", "finprobe", fintrail, {"SDL_RENDER_DRIVER": "software"}),
                ("windowpeer", "windowpeer", os.path.join(BUILD, "bench/windowpeer"), {})]
    try:
        results = [measure(xs, *p) for p in programs if os.path.exists(p[2])]
        report(results)
        if not QUICK:
            latch(xs)
    finally:
        xs.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
