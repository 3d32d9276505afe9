#!/usr/bin/env python3
"""The DOS build in DOSBox, in a virtual X screen (Xvfb), driven by xdotool.

    dosboxtest.py CASE --dos DIR --dosref EXE --pictures DIR
    dosboxtest.py paths --dos DIR --trailrec EXE [--frames N] [--seed S]
    dosboxtest.py speed --dos DIR [--frames N] [--cycles C ...]

CASE fintrail or beadtrail: the program, started in 80x50 text and with a
mouse driver that narrows its range on a reset, and with the sound card
raising IRQ5 every few clock ticks (RUNCHECK /5 /R /I): its first
picture, with the pointer at the driver's reset position, equals the
simulated PC's (dosref) in every pixel; after the click that captures the
mouse, relative moves redraw it while keys are typed (letters, Ctrl-C,
Ctrl-Break); a held press ends it. Then 80x50 text is back, no typed key is
left for the command line, the vectors it took over are back, it made no
DOS call while in mode 13h (where DOS could answer Ctrl-C), every IRQ5
went on to the handler before it, it set the
mouse range to 0..639 by 0..199, the BIOS clock kept time while it ran, and
DOSBox exits with status 0.
CASE floppy: the zip and the floppy image hold the build's files, and
beadtrail runs from the image as above. CASE conf: DOSBox as ./run dos
PROGRAM starts it shows the picture at 4:3 and closes with the program.
CASE failures: pictures missing, a folder, too short or empty (and the
warning for a picture shorter than its size), too little
memory for the back buffer or for the program itself, no mouse driver, and
no coprocessor (CR0.EM set, where an FPU instruction would trap), each reported in its one line with the screen left alone. DOSBox runs as a 386 with its prefetch queue
emulated, so nothing of a later processor passes, and the interrupt call's
rewritten instruction must really be fetched anew.
CASE runtime: the runtime's memory routines against byte loops (CRTCHECK).
CASE paths: the check build (DIR/check/) of both programs along random
paths of N frames, every frame's CRC-32 as trailrec --crc's; on DOSBox's
faster dynamic core, which the pictures do not depend on.
CASE speed is a benchmark, not a test: the check build along a random path
with /T at each fixed cycle count, and the cycles and frames a second it
takes, timed by the BIOS clock.
Exits 77 (skipped) when DOSBox, X or the DOS build is missing. Every
DOSBox run is bounded by a timeout.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
import windowtest  # noqa: E402
import xshot  # noqa: E402
from windowtest import Failed, check, widen  # noqa: E402

SKIP = 77
RUNTIME = 60  # seconds any one DOSBox run may take
TICKRATE = 1193182 / 65536  # the BIOS clock's ticks a second

CONF = """[sdl]
fullscreen=false
output=surface
autolock=true
[render]
scaler=normal2x
aspect=false
frameskip=0
[cpu]
core=normal
cputype=386_prefetch
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[sblaster]
sbtype=sb16
sbbase=220
irq=5
[dos]
ems=false
umb=false
"""


class Dosbox:
    """One DOSBox session that runs the given commands in folder `work`
    (drive C:) and exits."""

    def __init__(self, xs, work, commands, conf=CONF, args=None):
        """args: DOSBox's whole command line instead, commands and conf unused."""
        self.xs, self.work = xs, work
        if args is None:
            text = conf
            conf = os.path.join(work, "dosbox.conf")
            with open(conf, "w") as f:
                f.write(text)
            args = ["dosbox", "-conf", conf, "-c", "mount c " + work, "-c", "c:"]
            for c in commands + ["exit"]:
                args += ["-c", c]
        self.log = open(os.path.join(work, "dosbox.log"), "w")
        self.proc = subprocess.Popen(args, env=dict(xs.env, SDL_AUDIODRIVER="dummy"), stdout=self.log,
                                     stderr=subprocess.STDOUT, cwd=work)
        self.wid = None

    def window(self):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and self.proc.poll() is None:
            out = self.xs.xdo("search", "--onlyvisible", "--name", "DOSBox")
            if out:
                self.wid = out.split()[0]
                return self.xs.geometry(self.wid)
            time.sleep(0.05)
        raise Failed("no DOSBox window appeared")

    def wait(self, timeout=RUNTIME):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise Failed("DOSBox did not exit within %d s" % timeout)
        finally:
            self.log.close()

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log.close()


def reference(a, prog):
    """The simulated PC's picture and palette, as RGB per pixel."""
    with tempfile.NamedTemporaryFile() as f:
        subprocess.run([a.dosref, prog, f.name], check=True, cwd=a.pictures)
        data = open(f.name, "rb").read()
    frame, dac = data[:64000], data[64000:]
    rgb = [tuple(widen(v) for v in dac[3 * i:3 * i + 3]) for i in range(256)]
    return frame, rgb


def screen(shot, x, y):
    """The 320x200 picture in a 640x400 window at (x, y): the top-left
    pixel of each 2x2 block."""
    return [shot.pixel(x + 2 * c, y + 2 * r) for r in range(200) for c in range(320)]


def differences(shown, frame, rgb):
    return [i for i in range(64000) if shown[i] != rgb[frame[i]]]


def waitfor(xs, geom, test, what, timeout=15):
    """Screenshots until test(picture) holds; the last picture."""
    x, y, w, h = geom
    check((w, h) == (640, 400), "DOSBox window of %dx%d, not 640x400" % (w, h))
    deadline = time.monotonic() + timeout
    while True:
        shown = screen(xshot.grab(xs.env), x, y)
        if test(shown):
            return shown
        if time.monotonic() > deadline:
            raise Failed(what)
        time.sleep(0.1)


def readresult(work):
    """RUNCHECK's line, as a dict of its words: status, mode, rows, screen,
    vectors, keys, ticks, dos13, irq5, range."""
    path = os.path.join(work, "RESULT.TXT")
    check(os.path.exists(path), "RUNCHECK wrote no result")
    words = open(path, "rb").read().decode().split()
    return dict(zip(words[0::2], words[1::2])) | {"range": " ".join(words[words.index("range") + 1:])}


def expect(result, what, **want):
    for key, value in want.items():
        check(result.get(key) == str(value), "%s: %s is %s, not %s" % (what, key, result.get(key), value))


def readoutput(work):
    return open(os.path.join(work, "OUTPUT.TXT"), "rb").read()


HELPER = os.path.join("tests", "dos", "RUNCHECK.COM")


def folder(a, files):
    """A fresh drive C: with the named files of the DOS build and RUNCHECK."""
    work = tempfile.mkdtemp(prefix="dosbox")
    for name in files + [HELPER]:
        shutil.copy(os.path.join(a.dos, name), work)
    return work


def endrun(xs, box):
    """A press held for a while ends the program (it polls); DOSBox's
    status once it has exited."""
    xs.xdo("mousedown", 1)
    time.sleep(0.4)
    xs.xdo("mouseup", 1)
    return box.wait()


def case_program(xs, a, prog, exe, floppy=False):
    """The run described above; with floppy, from the floppy image as
    drive A:, where RUNCHECK's files are written too."""
    frame, rgb = reference(a, prog)
    if floppy:
        work = folder(a, [])
        image = os.path.join(work, "trails.img")
        shutil.copy(os.path.join(a.dos, IMAGE), image)
        box = Dosbox(xs, work, ["imgmount a %s -t floppy" % image, "a:", "c:\\RUNCHECK /5 /R /I 0 " + exe])
    else:
        work = folder(a, [exe, "BEAD.PIC", "BACKG1.PIC"])
        box = Dosbox(xs, work, ["RUNCHECK /5 /R /I 0 " + exe])
    try:
        geom = box.window()
        x, y, w, h = geom
        # The first picture: every pixel as the simulated PC's.
        first = []

        def same(shown):
            first[:] = shown
            return not differences(shown, frame, rgb)

        try:
            waitfor(xs, geom, same, "")
            shown = time.monotonic()
        except Failed:
            bad = differences(first, frame, rgb)
            i = bad[0]
            raise Failed("%s: %d pixels differ from the simulated PC's picture, first at (%d,%d): %s, not %s"
                         % (prog, len(bad), i % 320, i // 320, first[i], rgb[frame[i]]))
        # The first click only captures the mouse; then moves redraw.
        xs.xdo("mousemove", x + w // 2, y + h // 2)
        xs.xdo("click", 1)
        time.sleep(0.3)
        colours = set(rgb[v] for v in frame)
        for dx, dy in ((30, 10), (20, -15), (-40, 25)):
            before = screen(xshot.grab(xs.env), x, y)
            xs.xdo("mousemove_relative", "--", dx, dy)
            moved = waitfor(xs, geom, lambda s: s != before, "%s: a move of (%d,%d) changed nothing" % (prog, dx, dy))
        # The chain moved on, drawn in the program's own colours.
        moved = screen(xshot.grab(xs.env), x, y)
        check(differences(moved, frame, rgb), "%s: the picture is still the first one" % prog)
        check(set(moved) <= colours, "%s: colours the program does not draw with appeared" % prog)
        # Keys typed during the run, Ctrl-C and Ctrl-Break among them,
        # change nothing on the screen.
        before = screen(xshot.grab(xs.env), x, y)
        for key in ("a", "b", "ctrl+c", "c", "ctrl+Break", "Return"):
            xs.xdo("key", key)
            time.sleep(0.1)
        time.sleep(0.5)
        check(screen(xshot.grab(xs.env), x, y) == before, "%s: typed keys changed the picture" % prog)
        # Long enough for the clock to show whether it runs.
        time.sleep(max(0, shown + 4 - time.monotonic()))
        ran = time.monotonic() - shown
        status = endrun(xs, box)
    finally:
        box.kill()
    check(status == 0, "DOSBox exited with status %d" % status)
    if floppy:
        subprocess.run(["mcopy", "-n", "-i", image, "::RESULT.TXT", work], check=True)
    result = readresult(work)
    # Text mode of 50 rows is back, after a mode switch that cleared the
    # text screen; nothing typed is left over.
    expect(result, prog, status=0, mode=3, rows=50, screen="changed", vectors="kept", keys=0, dos13=0,
           range="0-639 0-199")
    # IRQ5, which shares int 0Dh with the limit fault, went on to the
    # handler that was there before the program.
    asked, seen = map(int, result["irq5"].split("/"))
    check(asked > 0 and seen == asked, "%s: of %d IRQ5s asked for, %d reached the handler before the program"
          % (prog, asked, seen))
    # With interrupts off the clock would stand nearly still.
    ticks = int(result["ticks"])
    check(ticks >= ran * 18.2 * 0.6, "%s: the BIOS clock moved %d ticks in at least %.1f s (%d expected)"
          % (prog, ticks, ran, ran * 18.2))
    print("%s: %d ticks of the BIOS clock in a run of more than %.1f s; %d IRQ5s passed on" % (prog, ticks, ran, seen))
    shutil.rmtree(work)
    return 0


def case_fintrail(xs, a):
    return case_program(xs, a, "fintrail", "FINTRAIL.COM")


def case_beadtrail(xs, a):
    return case_program(xs, a, "beadtrail", "BEADTRL.COM")


IMAGE = "trails-dos.img"
ZIP = "trails-dos.zip"
PACKED = ["BEADTRL.COM", "BEAD.PIC", "BACKG1.PIC", "FINTRAIL.COM", "README.TXT"]


def case_floppy(xs, a):
    """The users' copies: the zip and the 1.44 MB floppy image each hold
    exactly the programs, the pictures and README.TXT of the DOS build (DOS
    line ends); beadtrail runs from the floppy as from a folder."""
    image = os.path.join(a.dos, IMAGE)
    check(os.path.getsize(image) == 1474560, "the floppy image is %d bytes" % os.path.getsize(image))
    with zipfile.ZipFile(os.path.join(a.dos, ZIP)) as z:
        check(sorted(z.namelist()) == sorted(PACKED), "the zip holds %s" % z.namelist())
        for name in PACKED:
            check(z.read(name) == open(os.path.join(a.dos, name), "rb").read(), "the zip's %s differs" % name)
    listing = subprocess.run(["mdir", "-b", "-i", image, "::"], stdout=subprocess.PIPE, text=True, check=True)
    names = sorted(os.path.basename(n) for n in listing.stdout.split())
    check(names == sorted(PACKED), "the floppy holds %s" % names)
    for name in PACKED:
        got = subprocess.run(["mtype", "-i", image, "::" + name], stdout=subprocess.PIPE, check=True).stdout
        check(got == open(os.path.join(a.dos, name), "rb").read(), "the floppy's %s differs" % name)
    text = open(os.path.join(a.dos, "README.TXT"), "rb").read()
    check(b"\n" in text and text.count(b"\n") == text.count(b"\r\n"), "README.TXT lacks DOS line ends")
    return case_program(xs, a, "beadtrail", "BEADTRL.COM", floppy=True)


def case_conf(xs, a):
    """DOSBox as ./run dos PROGRAM starts it: build-dos/dosbox.conf, the
    program and -exit. The picture shows at 4:3 (640x480), and DOSBox
    closes by itself, status 0, once a press has ended the program."""
    work = folder(a, ["FINTRAIL.COM"])
    box = Dosbox(xs, work, [], args=["dosbox", "-conf", os.path.abspath(os.path.join(a.dos, "dosbox.conf")),
                                     os.path.join(work, "FINTRAIL.COM"), "-exit"])
    try:
        x, y, w, h = box.window()
        deadline = time.monotonic() + 15
        while "FINTRAIL" not in (xs.xdo("getwindowname", box.wid) or ""):
            check(time.monotonic() < deadline, "DOSBox did not start FINTRAIL")
            time.sleep(0.1)
        # The window takes the picture's size once mode 13h is shown.
        while xs.geometry(box.wid)[2:] != (640, 480):
            check(time.monotonic() < deadline, "the DOSBox window is %dx%d, not 640x480" % xs.geometry(box.wid)[2:])
            time.sleep(0.1)
        x, y, w, h = xs.geometry(box.wid)
        xs.xdo("mousemove", x + w // 2, y + h // 2)
        xs.xdo("click", 1)
        time.sleep(0.3)
        status = endrun(xs, box)
    finally:
        box.kill()
    check(status == 0, "DOSBox exited with status %d" % status)
    shutil.rmtree(work)
    return 0


def case_failures(xs, a):
    """Each a RUNCHECK run in a fresh folder: its output and result."""
    # Room to load the file but not for its zeroed storage and stack.
    loadable = os.path.getsize(os.path.join(a.dos, "BEADTRL.COM")) // 1024 + 4

    def cannot(name, why):
        return b'beadtrail: cannot load "%s": %s\r\n' % (name, why)

    bead = ["BEADTRL.COM", "BEAD.PIC"]
    # (what, files of the DOS build, files made here (None: a folder), the
    # arguments of RUNCHECK, the output, the exit status)
    runs = [
        ("a missing picture", bead, {}, "0 BEADTRL.COM",
         cannot(b"backg1.pic", b"No such file or directory (looked in the current directory)"), 1),
        ("a folder for a picture", ["BEADTRL.COM"], {"BEAD.PIC": None}, "0 BEADTRL.COM",
         cannot(b"bead.pic", b"Is a directory"), 1),
        ("a picture of one byte", bead, {"BACKG1.PIC": b"\x07"}, "0 BEADTRL.COM",
         cannot(b"backg1.pic", b"the file is shorter than its 2-byte header"), 1),
        ("a short picture, then none", ["BEADTRL.COM"], {"BEAD.PIC": bytes([20, 20]) + bytes(100)}, "0 BEADTRL.COM",
         b'beadtrail: warning: "bead.pic" lacks 300 of its 402 bytes; their pixels are colour 0\r\n'
         + cannot(b"backg1.pic", b"No such file or directory (looked in the current directory)"), 1),
        ("an empty background", bead, {"BACKG1.PIC": b"\x00\x05"}, "0 BEADTRL.COM",
         cannot(b"backg1.pic", b"a background needs at least one pixel, this one is 0 x 5"), 1),
        ("no memory for the back buffer", bead + ["BACKG1.PIC"], {}, "100 BEADTRL.COM",
         b"Insufficient memory.\r\n", 1),
        ("no memory for the program", ["BEADTRL.COM"], {}, "%d BEADTRL.COM" % loadable,
         b"Not enough memory to start the program.\r\n", 1),
        ("no mouse driver", ["FINTRAIL.COM"], {}, "/M 0 FINTRAIL.COM", b"This program needs a mouse driver.\r\n", 1),
        ("no coprocessor (CR0.EM set)", ["FINTRAIL.COM"], {}, "/E 0 FINTRAIL.COM",
         b"This program needs a maths coprocessor (a 387, or a 486DX or later).\r\n", 1),
    ]
    for what, files, made, args, output, status in runs:
        work = folder(a, files)
        for name, data in made.items():
            if data is None:
                os.mkdir(os.path.join(work, name))
            else:
                with open(os.path.join(work, name), "wb") as f:
                    f.write(data)
        box = Dosbox(xs, work, ["RUNCHECK " + args])
        try:
            check(box.wait() == 0, "%s: DOSBox failed" % what)
        finally:
            box.kill()
        got = readoutput(work)
        check(got == output, "%s: the output was %r, not %r" % (what, got, output))
        expect(readresult(work), what, status=status, mode=3, rows=25, screen="kept", vectors="kept")
        print("%s: %s" % (what, got.decode().strip()))
        shutil.rmtree(work)
    return 0


CRTCHECK = os.path.join("tests", "dos", "CRTCHECK.COM")


def case_runtime(xs, a):
    """The runtime's memcmp, memset, memcpy and memmove against byte loops
    (CRTCHECK), on the emulated 386."""
    work = tempfile.mkdtemp(prefix="dosbox")
    shutil.copy(os.path.join(a.dos, CRTCHECK), work)
    box = Dosbox(xs, work, ["CRTCHECK > OUT.TXT"])
    try:
        check(box.wait() == 0, "runtime: DOSBox failed")
    finally:
        box.kill()
    out = open(os.path.join(work, "OUT.TXT"), "rb").read().decode().strip()
    check(out.startswith("memory routines:"), "runtime: %s" % (out or "CRTCHECK wrote nothing"))
    print(out)
    shutil.rmtree(work)
    return 0


CHECK = "check"


def randompath(rng, frames):
    """A pointer path of `frames` samples in screen pixels: small steps,
    runs along one axis, stops, jumps anywhere and to the screen's edges."""
    x, y, mode, left, path = 160, 100, 0, 0, []
    for _ in range(frames):
        if left <= 0:
            mode, left = rng.randrange(5), rng.randrange(1, 40)
        left -= 1
        dx, dy = rng.randint(-8, 8), rng.randint(-8, 8)
        if mode == 0:
            x, y = x + dx, y + dy
        elif mode == 1:
            x += dx
        elif mode == 2:
            y += dy
        elif mode == 4 and rng.randrange(4) == 0:
            x = rng.choice((0, 319, rng.randrange(320)))
            y = rng.choice((0, 199, rng.randrange(200)))
        x, y = min(max(x, 0), 319), min(max(y, 0), 199)
        path.append("%d %d" % (x, y))
    return "\n".join(path) + "\n"


def movingpath(rng, frames):
    """A random walk that moves every frame, by up to 8 pixels each way,
    turning back at the screen's edges."""
    x, y, path = 160, 100, []
    while len(path) < frames:
        nx, ny = x + rng.randint(-8, 8), y + rng.randint(-8, 8)
        if (nx, ny) != (x, y) and 0 <= nx < 320 and 0 <= ny < 200:
            x, y = nx, ny
            path.append("%d %d" % (x, y))
    return "\n".join(path) + "\n"


def checkfolder(a, text):
    """A fresh drive C: with the check build, its pictures and the path."""
    work = tempfile.mkdtemp(prefix="dosbox")
    for name in ("FINTRAIL.COM", "BEADTRL.COM", "BEAD.PIC", "BACKG1.PIC"):
        shutil.copy(os.path.join(a.dos, CHECK, name), work)
    with open(os.path.join(work, "PATH.TXT"), "w") as f:
        f.write(text)
    return work


def case_paths(xs, a):
    """Both check programs along random paths: each frame's CRC-32 as the
    host build's (trailrec --crc)."""
    rng = random.Random(a.seed)
    for prog, exe in (("fintrail", "FINTRAIL"), ("beadtrail", "BEADTRL")):
        work = checkfolder(a, randompath(rng, a.frames))
        host = os.path.join(work, "host.txt")
        subprocess.run([a.trailrec, prog, "--path", "PATH.TXT", "--step", "0", "--crc", host], check=True, cwd=work)
        box = Dosbox(xs, work, [exe + " PATH.TXT"], CONF.replace("core=normal", "core=dynamic").replace("cputype=386_prefetch", "cputype=386"))
        try:
            check(box.wait(RUNTIME * 4) == 0, "%s: DOSBox failed" % prog)
        finally:
            box.kill()
        want = open(host).read().split()
        path = os.path.join(work, "FRAMES.TXT")
        check(os.path.exists(path), "%s wrote no FRAMES.TXT" % exe)
        got = open(path, "rb").read().decode().split()
        for i, (g, w) in enumerate(zip(got, want)):
            check(g == w, "%s: frame %d has CRC %s on DOS, %s on the host" % (prog, i + 1, g, w))
        check(len(got) == len(want), "%s: %d frames on DOS, %d on the host" % (prog, len(got), len(want)))
        print("%s: %d frames, each as the host's" % (prog, len(got)))
        shutil.rmtree(work)
    return 0


def case_speed(xs, a):
    """Not a test: the check programs' cost of a moving frame in DOSBox
    cycles, timed by the BIOS clock at fixed cycle counts."""
    text = movingpath(random.Random(a.seed), a.frames)
    for cycles in a.cycles:
        for prog, exe in (("fintrail", "FINTRAIL"), ("beadtrail", "BEADTRL")):
            work = checkfolder(a, text)
            conf = CONF.replace("cycles=max", "cycles=fixed %d" % cycles)
            box = Dosbox(xs, work, [exe + " PATH.TXT /T"], conf)
            try:
                check(box.wait(RUNTIME * 20) == 0, "%s: DOSBox failed" % prog)
            finally:
                box.kill()
            words = open(os.path.join(work, "TIME.TXT")).read().split()
            frames, ticks = int(words[1]), int(words[3])
            per = ticks / TICKRATE * cycles * 1000 / frames
            print("%-9s cycles=fixed %6d: %5d frames, %4d ticks: %7.0f cycles a frame, %6.1f frames a second"
                  % (prog, cycles, frames, ticks, per, cycles * 1000 / per))
            shutil.rmtree(work)
    return 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=["fintrail", "beadtrail", "floppy", "conf", "failures", "runtime", "paths", "speed"])
    p.add_argument("--dos", required=True)
    p.add_argument("--dosref")
    p.add_argument("--pictures")
    p.add_argument("--trailrec", help="paths: the host's trailrec")
    p.add_argument("--frames", type=int, default=2000, help="paths, speed: frames of each program")
    p.add_argument("--seed", type=int, default=1, help="paths, speed: the random paths' seed")
    p.add_argument("--cycles", type=int, nargs="+", default=[3000, 8000, 26800], help="speed: DOSBox cycles")
    a = p.parse_args()
    if not shutil.which("dosbox"):
        print("dosbox is not installed")
        return SKIP
    needed = ["FINTRAIL.COM", "BEADTRL.COM", HELPER, "BEAD.PIC", "BACKG1.PIC"]
    if a.case == "floppy":
        needed += [IMAGE, ZIP, "README.TXT"]
        if not shutil.which("mtype"):
            print("mtools is not installed")
            return SKIP
    if a.case == "conf":
        needed.append("dosbox.conf")
    needed += [os.path.join(CHECK, n) for n in ("FINTRAIL.COM", "BEADTRL.COM", "BEAD.PIC", "BACKG1.PIC")]
    if a.case == "runtime":
        needed.append(CRTCHECK)
    if not all(os.path.exists(os.path.join(a.dos, n)) for n in needed):
        print("the DOS build is not in %s (./run dos makes it)" % a.dos)
        return SKIP
    return windowtest.runcase(globals()["case_" + a.case], a)


if __name__ == "__main__":
    sys.exit(main())
