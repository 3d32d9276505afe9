#!/usr/bin/env python3
"""bench/ratios.py on benchmark JSON as Google Benchmark writes it: the
medians of repeated runs (aggregates only) and of plain iterations, both
sides of a ratio from the same benchmark's file, a row left out leaving
its ratio out."""
import json
import os
import subprocess
import sys
import tempfile

RATIOS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../bench/ratios.py")


def row(name, time, aggregate=None):
    r = {"name": name + ("_" + aggregate if aggregate else ""), "run_name": name, "real_time": time}
    r.update({"run_type": "aggregate", "aggregate_name": aggregate} if aggregate else {"run_type": "iteration"})
    return r


def main():
    with tempfile.TemporaryDirectory() as tmp:
        files = {
            # Repetitions: only the median counts, not the mean or the spread.
            "sprite": [row("rotput/ours/15", 10, "mean"), row("rotput/ours/15", 4, "median"),
                       row("rotput/ours/15", 1, "stddev"), row("rotput/rotozoom/15", 30, "median"),
                       row("blit/keyed/15", 2, "median"), row("memcpy/64000", 1000, "median")],
            # Iterations: their median; the fastest peer of several.
            "frame": [row("frame/beadtrail", 6), row("frame/beadtrail", 8), row("frame/beadtrail", 100),
                      row("memcpy/64000", 2)],
            "polygon": [row("polygon/ours/4", 10), row("polygon/geometry32/4", 40), row("polygon/cairo/4", 60)],
        }
        for name, rows in files.items():
            with open(os.path.join(tmp, name + ".json"), "w") as f:
                json.dump({"benchmarks": rows}, f)
        out = subprocess.run([sys.executable, RATIOS] + [os.path.join(tmp, n + ".json") for n in files],
                             check=True, stdout=subprocess.PIPE, text=True).stdout
    got = {line.rsplit(None, 1)[0]: line.rsplit(None, 1)[1] for line in out.strip().splitlines()[1:]}
    want = {
        "14 turned 15x15 sprites: rotozoom / ours": "7.50",
        "14 turned 15x15 sprites: ours / upright keyed blit": "2.00",
        "62 fills of a fintrail step: fastest peer / ours": "4.00",
        "62 fills of a fintrail step: cairo / ours": "6.00",
        "beadtrail frame / memcpy of 64000 bytes": "4.00",
    }
    if got != want:
        print("FAILED: got %r\nwant %r" % (got, want))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
