// webpc.cpp - the platform in a web page, built with emscripten.
//
// Video memory is shown on Module.canvas through the DAC palette, sharp:
// the canvas is the 320x200 picture itself, and the browser enlarges it to
// the 4:3 box the page gives it with nearest sampling (image-rendering:
// pixelated), so every pixel shown is exactly a palette colour, whatever
// the box's size; where the box is no whole multiple of the picture, rows
// or columns differ by one device pixel in size. Enlarging in the page's
// script instead costs more than the rest of the page: the browser copies
// the whole enlarged canvas to the screen at every picture. Of a new
// picture only the rectangle that changed is put again. Other modes than 13h
// leave the picture to the page (Module.onmode). The pointer is the mouse,
// reported as a mode-13h driver does: x even in 0..639, y in 0..199, from
// the picture pixel under the pointer's pixel centre, clamped to the
// picture's edge; the centre (320, 100) after a reset until the pointer
// moves. A press is latched as in the window (windowmap.h), so a click
// that comes and goes between two reads is still seen. The pointer's place
// follows the window's rule (pixel centres, clamped to the edge) but is
// worked out in the page's script, which alone knows the box's fractional
// CSS edges and the device pixel ratio at the moment of each event; the
// canvas fills the 4:3 box, with no bars to map around.
//
// A finger moves the pointer without pressing; a tap (lifted within a few
// CSS pixels of where it came down) is a click, the end of a drag is not.
// Presses on the page's own controls (buttons, links) are left to them.
// Esc is a click. F12 or PrintScreen hands the page (Module.onpicture) the
// picture as it is: video memory's 64000 colour indices and the DAC
// widened to 8 bits. F9 starts a recording of the pictures presented
// (liverec.h) and stops it, handing the page the GIF's bytes
// (Module.onrecording(bytes, frames), frames -1 when it failed;
// Module.onrecordstart(ok) at the start); the end of mode 13h stops it too.
//
// The programs poll in endless loops, and the page runs only while they
// wait, so now and then a status read waits (the build's -sASYNCIFY turns
// that into a return to the browser). A run, from one wait to the next,
// sees one steady pointer and ends as soon as the picture stops changing:
// video memory unchanged over CHECKREADS status reads (several frames of
// either program); then, if the picture is new, it is presented, and the
// next run starts at the next animation frame. A run whose picture never
// settles ends after a quarter of a display frame. A run that showed
// nothing new waits for input instead (a pointer change, a button, a key)
// and otherwise for IDLEWAIT, so a still page costs almost nothing. Only
// at a wait is the pointer taken over from the page.
//
// The page sees Module.pc: repaints (pictures presented), runs (returns
// from the browser), busy (ms spent in runs, presenting included), mode, mouse (the pointer as the page keeps it; moves
// counts its changes) and ran, the last finished run: the pointer state it
// saw, the moves counted by then, and idle, true when it ended with
// nothing new to show.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "liverec.h"
#include "machine.h"
#include "vgapalette.h"
#include "windowmap.h"

namespace {

// Status reads between two looks at video memory: several whole frames of
// either program (fintrail's step reads the pointer up to five times,
// beadtrail's frame three times).
constexpr long CHECKREADS = 16;
constexpr double MAXBUDGET = 4.0; // ms of running between two pictures
constexpr int IDLEWAIT = 500;     // ms a still page waits for input

uint8_t *const videomem = vga_memory();
uint8_t shown[PICSIZE]; // video memory as last presented
uint8_t seen[PICSIZE];  // video memory at the last look
uint32_t rgba[PICSIZE]; // the picture handed to the page
uint32_t colours[256];  // the DAC as canvas pixels
bool started = false;
bool stale = true; // mode or palette changed since the last picture

mousestate state = {0, 320, 100};
uint16_t held = 0;
latchtype latch = {}; // as in the window: the same rule for the same hands

long sincecheck = 0;
double resumed = 0;
double lastcheck = 0;
double budget = MAXBUDGET;

const char RECFILE[] = "/recording.gif"; // in the module's memory
liverectype recording;

EM_JS(void, webstart, (const uint8_t *videomem, const uint8_t *dac), {
    var pc = Module.pc = {
        videomem : videomem,
        dac : dac,
        repaints : 0,
        runs : 0,
        busy : 0,
        resumed : performance.now(),
        mode : 3,
        mouse : {x : 320, y : 100, held : 0, pressed : 0, moves : 0},
        ran : {x : 320, y : 100, buttons : 0, moves : 0, idle : false},
        taken : 0
    };
    // Puts the rectangle x, y, w, h of the picture (an ImageData of
    // 320x200) onto the page's canvas; all of it when the canvas is new.
    pc.draw = function(image, x, y, w, h)
    {
        var c = Module.canvas;
        if (!c || pc.mode != 19)
            return;
        if (c.width != 320 || c.height != 200) {
            c.width = 320;
            c.height = 200;
            c.style.imageRendering = "pixelated";
            x = y = 0;
            w = 320;
            h = 200;
        }
        c.getContext("2d").putImageData(image, 0, 0, x, y, w, h);
    };
    function clamp(v, lo, hi)
    {
        return Math.min(hi, Math.max(lo, v));
    }
    function place(e)
    {
        var c = Module.canvas;
        if (!c)
            return;
        var box = c.getBoundingClientRect();
        if (box.width < 1 || box.height < 1)
            return;
        var d = window.devicePixelRatio || 1;
        var px = (Math.floor(e.clientX * d) + 0.5) / d;
        var py = (Math.floor(e.clientY * d) + 0.5) / d;
        var x = 2 * clamp(Math.floor((px - box.left) * 320 / box.width), 0, 319);
        var y = clamp(Math.floor((py - box.top) * 200 / box.height), 0, 199);
        var m = pc.mouse;
        if (x != m.x || y != m.y) {
            m.x = x;
            m.y = y;
            m.moves++;
        }
    }
    function buttons(e)
    {
        var m = pc.mouse, now = e.buttons & 7;
        m.pressed |= now & ~m.held;
        m.held = now;
    }
    function graphics()
    {
        return pc.mode == 19;
    }
    function wake()
    {
        if (pc.wake)
            pc.wake();
    }
    // A finger moves the pointer and presses nothing; lifted again
    // within SLOP CSS pixels of where it came down it is a click (a tap),
    // otherwise the end of a drag.
    var SLOP = 10, touch = null;
    function touched(e)
    {
        return e.pointerType == "touch";
    }
    // Presses on the page's own controls are theirs, not the mouse's.
    function control(e)
    {
        return e.target && e.target.closest && e.target.closest("button, a, input, label");
    }
    window.addEventListener(
        "pointermove", function(e) {
            place(e);
            if (touched(e)) {
                if (touch && Math.hypot(e.clientX - touch.x, e.clientY - touch.y) > SLOP)
                    touch.drag = true;
            } else {
                buttons(e);
            }
            wake();
        });
    window.addEventListener(
        "pointerdown", function(e) {
            if (control(e))
                return;
            place(e);
            if (touched(e))
                touch = {x : e.clientX, y : e.clientY, drag : false};
            else
                buttons(e);
            wake();
            if (graphics()) {
                if (e.target.setPointerCapture)
                    e.target.setPointerCapture(e.pointerId);
                e.preventDefault();
            }
        });
    window.addEventListener(
        "pointerup", function(e) {
            if (touched(e)) {
                if (touch && !touch.drag && !control(e))
                    pc.mouse.pressed |= 1;
                touch = null;
            } else {
                buttons(e);
            }
            wake();
        });
    function release()
    {
        pc.mouse.held = 0;
        wake();
    }
    window.addEventListener(
        "pointercancel", function() {
            touch = null;
            release();
        });
    window.addEventListener("blur", release);
    window.addEventListener(
        "contextmenu", function(e) {
            if (graphics())
                e.preventDefault();
        });
    // The picture as it is now: its 64000 colour indices and the DAC's 256
    // colours widened to 8 bits (768 bytes).
    function picture()
    {
        var dac = HEAPU8.subarray(pc.dac, pc.dac + 768), palette = new Uint8Array(768);
        for (var i = 0; i < 768; i++)
            palette[i] = (dac[i] << 2) | (dac[i] >> 4);
        return {indices : HEAPU8.slice(pc.videomem, pc.videomem + 64000), palette : palette};
    }
    // F12 or PrintScreen hands the picture to the page (Module.onpicture),
    // which saves it; some systems give PrintScreen only as a key release.
    var printdown = false;
    function snapshot(e)
    {
        e.preventDefault();
        if (Module.onpicture)
            Module.onpicture(picture());
    }
    window.addEventListener(
        "keydown", function(e) {
            if (!graphics())
                return;
            if (e.key == "Escape") {
                pc.mouse.pressed |= 1;
                wake();
            } else if (e.key == "F9") {
                e.preventDefault();
                if (!e.repeat) {
                    pc.recordasked = 1;
                    wake();
                }
            } else if (e.key == "F12" || e.key == "PrintScreen") {
                printdown = e.key == "PrintScreen";
                if (!e.repeat)
                    snapshot(e);
            }
        });
    window.addEventListener(
        "keyup", function(e) {
            if (graphics() && e.key == "PrintScreen" && !printdown)
                snapshot(e);
            printdown = false;
        });
});

EM_JS(void, webrecording, (const char *file, long frames), {
    var path = UTF8ToString(file);
    var bytes = Module.FS.readFile(path);
    Module.FS.unlink(path);
    if (Module.onrecording)
        Module.onrecording(bytes, frames);
});

EM_JS(void, webrecordstart, (int ok), {
    if (Module.onrecordstart)
        Module.onrecordstart(!!ok);
});

EM_JS(void, webmode, (int m), {
    Module.pc.mode = m;
    if (Module.onmode)
        Module.onmode(m);
});

EM_JS(void, webreset, (), {
    var m = Module.pc.mouse;
    m.x = 320;
    m.y = 100;
});

// Shows the rectangle x, y, w, h of the picture (320x200 canvas pixels).
EM_JS(void, webshow, (const uint32_t *picture, int x, int y, int w, int h), {
    var pc = Module.pc, image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, picture, 256000), 320, 200);
    pc.draw(image, x, y, w, h);
    pc.repaints++;
});

// Records the finished run, waits for the next animation frame (after a
// run with nothing new to show: for input, at most IDLEWAIT ms, and then
// the next frame) and hands over the pointer:
// x | y << 10 | held << 18 | pressed << 21.
EM_ASYNC_JS(int, webwait, (int x, int y, int buttons, int idle, int idlewait), {
    var pc = Module.pc, m = pc.mouse;
    pc.busy += performance.now() - pc.resumed;
    pc.ran = {x : x, y : y, buttons : buttons, moves : pc.taken, idle : !!idle};
    if (idle && m.moves == pc.taken && !m.pressed && m.held == (buttons & 7)) {
        await new Promise(function(resolve) {
            var timer = setTimeout(resolve, idlewait);
            pc.wake = function()
            {
                clearTimeout(timer);
                resolve();
            };
        });
        pc.wake = null;
    }
    await new Promise(function(resolve) { requestAnimationFrame(resolve); });
    pc.runs++;
    pc.resumed = performance.now();
    var pressed = m.pressed;
    m.pressed = 0;
    pc.taken = m.moves;
    var record = pc.recordasked | 0;
    pc.recordasked = 0;
    return m.x | (m.y << 10) | (m.held << 18) | (pressed << 21) | (record << 24);
});

int64_t microseconds(double ms)
{
    return static_cast<int64_t>(ms * 1000);
}

uint32_t canvaspixel(const uint8_t rgb[3])
{
    return widen6(rgb[0]) | widen6(rgb[1]) << 8 | widen6(rgb[2]) << 16 | 0xffu << 24;
}

void start()
{
    if (started)
        return;
    started = true;
    webstart(videomem, &machine.dac[0][0]);
    resumed = lastcheck = emscripten_get_now();
}

// The smallest rectangle holding every byte where video memory differs
// from the picture last presented; false when there is none.
bool changedbox(boxtype *b)
{
    int top = 0, bottom = 199;
    while (top < 200 && std::memcmp(videomem + top * 320, shown + top * 320, 320) == 0)
        top++;
    if (top == 200)
        return false;
    while (std::memcmp(videomem + bottom * 320, shown + bottom * 320, 320) == 0)
        bottom--;
    int left = 319, right = 0;
    for (int r = top; r <= bottom; r++) {
        const uint8_t *now = videomem + r * 320, *was = shown + r * 320;
        for (int c = 0; c < left; c++)
            if (now[c] != was[c]) {
                left = c;
                break;
            }
        for (int c = 319; c > right; c--)
            if (now[c] != was[c]) {
                right = c;
                break;
            }
    }
    *b = {left, top, right - left + 1, bottom - top + 1};
    return true;
}

// Presents what changed since the last picture (all of it after a change
// of mode or palette); false when nothing did.
bool present()
{
    boxtype b = {0, 0, 320, 200};
    if (!stale && !changedbox(&b))
        return false;
    for (int r = b.y; r < b.y + b.h; r++)
        for (int c = b.x; c < b.x + b.w; c++)
            rgba[r * 320 + c] = colours[videomem[r * 320 + c]];
    std::memcpy(shown, videomem, sizeof shown);
    webshow(rgba, b.x, b.y, b.w, b.h);
    stale = false;
    if (recording.on)
        recshown(&recording, shown, machine.dac, emscripten_get_now());
    return true;
}

// F9: a recording starts with the picture as it is, or ends and goes to
// the page.
void togglerecording(double now)
{
    if (recording.gif.fp) {
        bool ok = recstop(&recording, now);
        ok = std::fclose(recording.gif.fp) == 0 && ok;
        recording.gif.fp = nullptr;
        webrecording(RECFILE, ok ? recording.frames : -1);
    } else if (machine.mode == GRAPHICSMODE) {
        std::FILE *fp = std::fopen(RECFILE, "wb");
        if (fp) {
            recstart(&recording, fp, now);
            recshown(&recording, shown, machine.dac, now);
        }
        webrecordstart(fp != nullptr);
    }
}

void take(int got, double now)
{
    state.x = static_cast<int16_t>(got & 1023);
    state.y = static_cast<int16_t>((got >> 10) & 255);
    held = static_cast<uint16_t>((got >> 18) & 7);
    const uint16_t pressed = static_cast<uint16_t>((got >> 21) & 7);
    if (pressed)
        latchpress(&latch, pressed, microseconds(now));
    if ((got >> 24) & 1)
        togglerecording(now);
}

// Ends a run: presents the picture if it is new, waits, and starts the
// next run with the pointer as the page has it then.
void wait()
{
    const bool changed = machine.mode == GRAPHICSMODE && present();
    const int got = webwait(state.x, state.y, state.buttons, !changed, IDLEWAIT);
    const double now = emscripten_get_now();
    // Between two resumes lies one display frame (or more when frames were
    // missed, or the page idled); run for a quarter of one.
    budget = std::clamp((now - resumed) / 4, 1.0, MAXBUDGET);
    resumed = lastcheck = now;
    take(got, now);
}

// A look at video memory every CHECKREADS reads: the run ends when it
// stayed as it was since the last look, or when its time is up.
void check()
{
    lastcheck = emscripten_get_now();
    const bool steady = std::memcmp(videomem, seen, PICSIZE) == 0;
    if (!steady)
        std::memcpy(seen, videomem, PICSIZE);
    if (steady || lastcheck - resumed >= budget)
        wait();
}

void loadpalette()
{
    for (int i = 0; i < 256; i++)
        colours[i] = canvaspixel(machine.dac[i]);
}

} // namespace

void bios_setmode(uint8_t m)
{
    start();
    if (recording.gif.fp && m != GRAPHICSMODE)
        togglerecording(emscripten_get_now());
    if (machine_setmode(m))
        loadpalette();
    stale = true;
    webmode(m);
}

uint8_t bios_getmode()
{
    start();
    return machine.mode;
}

void bios_setdac(uint16_t reg, uint8_t r, uint8_t g, uint8_t b)
{
    colours[reg & 0xff] = canvaspixel(machine_setdac(reg, r, g, b));
    stale = true;
}

void mouse_reset()
{
    start();
    webreset();
    state.x = 320;
    state.y = 100;
}

mousestate mouse_status()
{
    start();
    if (++sincecheck >= CHECKREADS) {
        sincecheck = 0;
        check();
    }
    // The clock as last read: a latched press outlasts a run either way.
    state.buttons = held | latchread(&latch, microseconds(lastcheck));
    return state;
}

void window_setup(bool, int16_t)
{
    // The page decides the box's size and fullscreen.
}
