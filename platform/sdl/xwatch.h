// xwatch.h - what the window needs of X11 itself, where SDL shows it there;
// the window's only Xlib code.
//
//   xcatch(program)    before SDL starts: Xlib's error handlers, which
//                      print raw dumps (a lost connection even twice), give
//                      way to ours, for every connection of the process. A
//                      lost connection to the display ends the program at
//                      once, status 1, with one line on stderr; a protocol
//                      error is one line: "the window was destroyed by
//                      another program" when it names the watched window,
//                      which from then on counts as gone and whose later
//                      errors are silent, else the error's text, said once
//   xwatchwindow(win)  the window whose loss xcatch reports
//   xwindowgone()      whether X said the watched window no longer exists
//   xnowm(win)         true on X11 with no window manager running, where a
//                      request for fullscreen would wait for one to appear
//   xsidebuttons()     the side buttons (X buttons 8 and 9) held now, as
//                      bits 3 and 4, on the display of the watched window,
//                      also after it closed; X's core state has none of them
//   xsocket(win)       the socket of the window's X connection, -1 when the
//                      window is not on X11
//   xgpupossible(win)  whether GL could draw on a graphics processor: false
//                      on an X server without DRI2 and DRI3 (a virtual or
//                      remote display), which leaves GL to draw in
//                      software; asking is far cheaper than starting GL.
//                      True off X11
#pragma once
#include <SDL.h>

#include <cstdint>

void xcatch(const char *program);
void xwatchwindow(SDL_Window *win);
bool xwindowgone();
bool xnowm(SDL_Window *win);
uint16_t xsidebuttons();
int xsocket(SDL_Window *win);
bool xgpupossible(SDL_Window *win);
