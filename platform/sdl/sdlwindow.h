// sdlwindow.h - the window of the SDL backend: opening it, fitting the
// picture to it and presenting the picture (sdlwindow.cpp tells the
// picture's way to the screen).
//
//   startvideo()          SDL's video, once, on a driver that shows
//                         something; false with SDL's error set
//   openwindow(w, full, width, height)  after startvideo: a window titled
//                         with the program's name, hidden until a way of
//                         drawing into it is made, of width x height points
//                         (0 x 0: windowscale's choice of 320x240 times a
//                         whole factor), in fullscreen when `full`, laid
//                         out, with the CRT look when w->crt; false with
//                         SDL's error set and *w empty
//   closewindow(w)        closes it, if open; *w is then empty
//   layout(w)             sizes and scaling stages for the window's size
//                         now, after a resize or a move
//   refreshinterval(win)  one refresh of the window's display in
//                         microseconds (DEFAULTHZ when unknown)
//   isfullscreen(w), setfullscreen(w, on)
//   setcrt(w, on)         the CRT look (crt.h) on or off; the next present
//                         must be of all
//   present(w, vmem, shown, argb, all)  shows video memory `vmem` through
//                         the colours `argb` and keeps it in `shown`; only
//                         rows that differ from `shown` are redrawn unless
//                         `all`
// Example: if (startvideo() && openwindow(&w, false, 0)) present(&w,
// vga_memory(), shown, argb, true);
#pragma once
#include <SDL.h>

#include <cstdint>

#include "cpuscale.h"
#include "crt.h"
#include "platform.h"
#include "windowmap.h"

constexpr int DEFAULTHZ = 60;

struct windowtype {
    SDL_Window *win;
    SDL_Renderer *ren;  // with a graphics processor; else surf
    SDL_Texture *pic;   // 320x200, drawn with nearest sampling
    SDL_Texture *sharp; // whole multiple of it, drawn with linear filtering
    int sharpk;
    SDL_Surface *surf; // the window's pixels, scaled into on the processor
    SDL_Rect onscreen; // the part of them the displays show
    boxtype part;      // the part of the box in it, from the box's corner
    scaletype scale;
    bool whole;       // every pixel of surf to be sent: bars, after exposure
    int winw, winh;   // window size in points
    int draww, drawh; // drawable size in pixels
    boxtype box;
    bool cursor;              // system cursor shown
    int xfd = -1;             // the X connection's socket, or -1
    bool byhand;              // covering the display for want of a window manager
    SDL_Rect back;            // where it was before
    bool crt;                 // the CRT look: by crtf on the processor, else by
    crttype crtf;             // scan (1 x box height) and mask (box width x 1)
    SDL_Texture *scan, *mask; // multiplied over the picture
};

bool startvideo();
bool openwindow(windowtype *w, bool full, int width, int height);
void closewindow(windowtype *w);
void layout(windowtype *w);
int64_t refreshinterval(SDL_Window *win);
bool isfullscreen(const windowtype &w);
void setfullscreen(windowtype *w, bool on);
void setcrt(windowtype *w, bool on);
void present(windowtype *w, const uint8_t *vmem, uint8_t shown[SCREENSIZE], const uint32_t argb[256], bool all);
