// webpc.cpp - the platform in a web page, built with emscripten.
//
// Video memory is shown on Module.canvas through the DAC palette, sharp:
// the canvas holds the picture enlarged by a whole factor with nearest
// sampling, at least as large as the 4:3 box the page gives it, and the
// browser fits it to the box with linear filtering. Other modes than 13h
// leave the picture to the page (Module.onmode). The pointer is the mouse,
// reported as a mode-13h driver does: x even in 0..639, y in 0..199, from
// the picture pixel under the pointer's pixel centre, clamped to the
// picture's edge; the centre (320, 100) after a reset until the pointer
// moves. A press is latched as in the window (windowmap.h), so a click
// that comes and goes between two reads is still seen. The pointer's place
// and the canvas's factor follow the window's rules (pixel centres, clamped
// to the edge; the smallest whole factor that covers the box) but are
// worked out in the page's script, which alone knows the box's fractional
// CSS edges and the device pixel ratio at the moment of each event; the
// canvas is the 4:3 box itself, with no bars to map around.
//
// The programs poll in endless loops, and the page runs only while they
// wait, so now and then a status read waits for the next animation frame
// (the build's -sASYNCIFY turns that into a return to the browser): when
// there is nothing new to show (the program idles), or when the program
// has run for a quarter of a display frame. Only there is the picture
// presented and the pointer taken over from the page: a run between two
// waits sees one steady pointer. The clock is read only every so many
// status reads.
//
// The page sees Module.pc: repaints (pictures presented), mode, mouse (the
// pointer as the page keeps it; moves counts its changes) and ran, the last
// finished run: the pointer state it saw, the moves counted by then, and
// idle, true when it ended with nothing new to show.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "machine.h"
#include "vgapalette.h"
#include "windowmap.h"

namespace {

constexpr int PIXELS = 320 * 200;
// A run lasts at least this many status reads: enough for a program to act
// on a pointer state (fintrail's step reads it up to five times).
constexpr long FIRSTCHECK = 16;
constexpr double MAXBUDGET = 4.0; // ms of running between two pictures

uint8_t *const videomem = vga_memory();
uint8_t shown[PIXELS]; // video memory as last presented
uint32_t rgba[PIXELS]; // the picture handed to the page
uint32_t colours[256]; // the DAC as canvas pixels
bool started = false;
bool stale = true;  // mode or palette changed since the last picture
bool dirty = false; // video memory differs from the last picture

mousestate state = {0, 320, 100};
uint16_t held = 0;
latchtype latch = {}; // as in the window: the same rule for the same hands

long sincewait = 0;
long nextcheck = FIRSTCHECK;
long checkevery = FIRSTCHECK;
double resumed = 0;
double lastcheck = 0;
double budget = MAXBUDGET;

EM_JS(void, webstart, (), {
    var pc = Module.pc = {
        repaints : 0,
        mode : 3,
        mouse : {x : 320, y : 100, held : 0, pressed : 0, moves : 0},
        ran : {x : 320, y : 100, buttons : 0, moves : 0, idle : false},
        taken : 0,
        screen : document.createElement("canvas")
    };
    pc.screen.width = 320;
    pc.screen.height = 200;
    pc.image = pc.screen.getContext("2d").createImageData(320, 200);
    pc.draw = function()
    {
        var c = Module.canvas;
        if (!c || pc.mode != 19)
            return;
        var box = c.getBoundingClientRect(), d = window.devicePixelRatio || 1;
        if (box.width < 1 || box.height < 1)
            return;
        var k = Math.max(1, Math.ceil(Math.max(box.width * d / 320, box.height * d / 200)));
        if (c.width != 320 * k || c.height != 200 * k) {
            c.width = 320 * k;
            c.height = 200 * k;
        }
        var g = c.getContext("2d");
        g.imageSmoothingEnabled = false;
        g.drawImage(pc.screen, 0, 0, c.width, c.height);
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
    window.addEventListener(
        "pointermove", function(e) {
            place(e);
            buttons(e);
        });
    window.addEventListener(
        "pointerdown", function(e) {
            place(e);
            buttons(e);
            if (graphics()) {
                if (e.target.setPointerCapture)
                    e.target.setPointerCapture(e.pointerId);
                e.preventDefault();
            }
        });
    window.addEventListener("pointerup", buttons);
    window.addEventListener(
        "pointercancel", function() { pc.mouse.held = 0; });
    window.addEventListener(
        "blur", function() { pc.mouse.held = 0; });
    window.addEventListener(
        "contextmenu", function(e) {
            if (graphics())
                e.preventDefault();
        });
    window.addEventListener(
        "keydown", function(e) {
            if (graphics() && e.key == "Escape")
                pc.mouse.pressed |= 1;
        });
    window.addEventListener("resize", pc.draw);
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

EM_JS(void, webshow, (const uint32_t *picture), {
    var pc = Module.pc;
    pc.image.data.set(HEAPU8.subarray(picture, picture + 256000));
    pc.screen.getContext("2d").putImageData(pc.image, 0, 0);
    pc.draw();
    pc.repaints++;
});

// Records the finished run, waits for the next animation frame and hands
// over the pointer: x | y << 10 | held << 18 | pressed << 21.
EM_ASYNC_JS(int, webwait, (int x, int y, int buttons, int idle), {
    var pc = Module.pc;
    pc.ran = {x : x, y : y, buttons : buttons, moves : pc.taken, idle : !!idle};
    await new Promise(function(resolve) { requestAnimationFrame(resolve); });
    var m = pc.mouse, pressed = m.pressed;
    m.pressed = 0;
    pc.taken = m.moves;
    return m.x | (m.y << 10) | (m.held << 18) | (pressed << 21);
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
    webstart();
    resumed = lastcheck = emscripten_get_now();
}

void present()
{
    for (int i = 0; i < PIXELS; i++)
        rgba[i] = colours[videomem[i]];
    std::memcpy(shown, videomem, sizeof shown);
    webshow(rgba);
    stale = false;
}

void take(int got, double now)
{
    state.x = static_cast<int16_t>(got & 1023);
    state.y = static_cast<int16_t>((got >> 10) & 255);
    held = static_cast<uint16_t>((got >> 18) & 7);
    const uint16_t pressed = static_cast<uint16_t>((got >> 21) & 7);
    if (pressed)
        latchpress(&latch, pressed, microseconds(now));
}

void wait()
{
    if (dirty)
        present();
    const int got = webwait(state.x, state.y, state.buttons, !dirty);
    const double now = emscripten_get_now();
    // Between two resumes lies one display frame (or more when frames were
    // missed); run for a quarter of it.
    budget = std::clamp((now - resumed) / 4, 1.0, MAXBUDGET);
    resumed = lastcheck = now;
    take(got, now);
    sincewait = 0;
    nextcheck = FIRSTCHECK;
    dirty = false;
}

void check()
{
    const double now = emscripten_get_now();
    const double gap = now - lastcheck;
    lastcheck = now;
    if (!dirty)
        dirty = machine.mode == GRAPHICSMODE && (stale || std::memcmp(videomem, shown, sizeof shown) != 0);
    if (!dirty || now - resumed >= budget) {
        wait();
        return;
    }
    // Read the clock about every 0.1 to 0.5 ms of running.
    if (gap < 0.1 && checkevery < (1L << 16))
        checkevery *= 2;
    else if (gap > 0.5 && checkevery > FIRSTCHECK)
        checkevery /= 2;
    nextcheck = sincewait + checkevery;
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
    if (++sincewait >= nextcheck)
        check();
    // The clock as last read: a latched press outlasts a run either way.
    state.buttons = held | latchread(&latch, microseconds(lastcheck));
    return state;
}

void window_setup(bool, int16_t)
{
    // The page decides the canvas's size and fullscreen.
}
