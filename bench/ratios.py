#!/usr/bin/env python3
"""The ratios README.md and BENCHMARKS.md quote, from one run of the
benchmarks (their --benchmark_out JSON files), as a short table:

    ratios.py OUT.json...

Each ratio is of two rows of the same run, so it holds on any machine;
a row the run left out (a --benchmark_filter) leaves its ratio out."""
import json
import statistics
import sys

# (what, numerator rows, denominator rows): the fastest of several rows
# stands for the fastest peer.
RATIOS = [
    ("14 turned 15x15 sprites: rotozoom / ours", ["rotput/rotozoom/15"], ["rotput/ours/15"]),
    ("14 turned 15x15 sprites: RenderCopyEx / ours", ["rotput/renderex/15"], ["rotput/ours/15"]),
    ("14 turned 15x15 sprites: ours / upright keyed blit", ["rotput/ours/15"], ["blit/keyed/15"]),
    ("14 refills: erase / memcpy of the same rows", ["erase/ours/15"], ["memcpy/rows/15"]),
    ("14 refills: the frame's refill / memcpy of the same rows", ["erase/tiled/15"], ["memcpy/rows/15"]),
    ("14 refills: SDL sub-blits / erase", ["erase/sdlblit/15"], ["erase/ours/15"]),
    ("62 fills of a fintrail step: fastest peer / ours",
     ["polygon/geometry32/4", "polygon/geometry8/4", "polygon/trigon32/4", "polygon/trigon8/4", "polygon/cairo/4"],
     ["polygon/ours/4"]),
    ("62 fills of a fintrail step: cairo / ours", ["polygon/cairo/4"], ["polygon/ours/4"]),
    ("beadtrail frame / memcpy of 64000 bytes", ["frame/beadtrail"], ["memcpy/64000"]),
    ("beadtrail frame, every step afresh / memcpy", ["frame/beadtrail/afresh"], ["memcpy/64000"]),
    ("window scaling, 960x720: ours / memcpy of the box", ["window/ours/960x720"], ["memcpy/box/960x720"]),
    ("window scaling, 960x720: SDL scaled blit / ours", ["window/sdlscaled/960x720"], ["window/ours/960x720"]),
]


def times(files):
    """Each row's median real time over its runs, per file: rows of one
    name from different benchmarks (memcpy/64000) are kept apart."""
    out = []
    for name in files:
        with open(name) as f:
            runs = json.load(f).get("benchmarks", [])
        rows, medians = {}, {}
        for r in runs:
            if r.get("error_occurred"):
                continue
            name = r.get("run_name", r["name"])
            if r.get("run_type") == "aggregate":
                if r.get("aggregate_name") == "median":
                    medians[name] = r["real_time"]
            else:
                rows.setdefault(name, []).append(r["real_time"])
        found = {k: statistics.median(v) for k, v in rows.items()}
        found.update(medians)  # the benchmark's own median where it made one
        out.append(found)
    return out


def main():
    found = times(sys.argv[1:])
    lines = []
    for what, over, under in RATIOS:
        for rows in found:  # both sides from the same benchmark's run
            top = [rows[n] for n in over if n in rows]
            bottom = [rows[n] for n in under if n in rows]
            if top and bottom:
                lines.append((what, min(top) / min(bottom)))
                break
    if not lines:
        print("ratios: no benchmark rows to compare")
        return 0
    width = max(len(w) for w, _ in lines)
    print()
    print("%-*s  ratio" % (width, "ratio of one run"))
    for what, r in lines:
        print("%-*s  %5.2f" % (width, what, r))
    return 0


if __name__ == "__main__":
    sys.exit(main())
