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
// is the window's rule itself (pointercell): the page's script, which
// alone knows the box's fractional CSS edges and the device pixel ratio at
// the moment of each event, keeps the centre of the pointer's pixel and the
// box in device pixels, and this side maps them; the canvas fills the 4:3
// box, with no bars to map around.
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
// from the browser), busy (ms spent in runs, presenting included), mode,
// graphicsmode (the number of mode 13h), mouse (the pointer as the page
// keeps it; moves counts the changes of its place) and ran, the last
// finished run: the pointer state it saw, the moves counted by then, and
// idle, true when it ended with nothing new to show.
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
uint8_t shown[SCREENSIZE]; // video memory as last presented
uint8_t seen[SCREENSIZE];  // video memory at the last look
uint32_t rgba[SCREENSIZE]; // the picture handed to the page
uint32_t colours[256];     // the DAC as canvas pixels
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

// The pointer as the page hands it over at a wait (webpc.js fills these
// ten fields in this order): its place in 1/256 device pixels (its
// PLACEUNIT), unless none was seen since the last reset, the buttons, and
// whether F9 was pressed.
struct webpointer {
    int32_t placed;
    int32_t x, y;                     // the centre of the pointer's pixel
    int32_t left, top, width, height; // the canvas's box
    int32_t held, pressed;
    int32_t record;
};

// The page's side (webpc.js).
extern "C" {
void webstart(const uint8_t *videomem, const uint8_t *dac, int graphicsmode);
void webmode(int m);
void webreset();
void webshow(const uint32_t *picture, int x, int y, int w, int h);
void webrecording(const char *file, long frames);
void webrecordstart(int ok);
void webwait(int x, int y, int buttons, int idle, int idlewait, webpointer *out);
}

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
    webstart(videomem, &machine.dac[0][0], GRAPHICSMODE);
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

// The pointer's place by the window's rule (windowmap.h): the picture
// pixel under the centre of the pointer's pixel, clamped to the edge.
void take(const webpointer &p, double now)
{
    if (p.placed) {
        state.x = static_cast<int16_t>(2 * pointercell(p.x, p.left, p.width, SCREENW));
        state.y = pointercell(p.y, p.top, p.height, SCREENH);
    }
    held = static_cast<uint16_t>(p.held & 7);
    const uint16_t pressed = static_cast<uint16_t>(p.pressed & 7);
    if (pressed)
        latchpress(&latch, pressed, microseconds(now));
    if (p.record)
        togglerecording(now);
}

// Ends a run: presents the picture if it is new, waits, and starts the
// next run with the pointer as the page has it then.
void wait()
{
    const bool changed = machine.mode == GRAPHICSMODE && present();
    webpointer got = {};
    webwait(state.x, state.y, state.buttons, !changed, IDLEWAIT, &got);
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
    const bool steady = std::memcmp(videomem, seen, SCREENSIZE) == 0;
    if (!steady)
        std::memcpy(seen, videomem, SCREENSIZE);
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

void window_help(const char *)
{
    // The page tells its keys itself.
}

const char *data_folder(const char *, int16_t)
{
    return nullptr; // the page puts the files in the current folder
}

void window_setup(bool, int16_t, int8_t)
{
    // The page decides the box's size and fullscreen.
}
