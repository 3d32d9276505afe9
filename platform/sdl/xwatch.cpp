/*
 * Turns X errors into single lines on stderr and answers what the SDL window asks of its X server.
 * Xlib's handlers get no context argument, so the watched window and what was reported live in
 * file-scope variables: xwatchwindow sets the window, onerror marks it gone, and xwindowgone and
 * xsidebuttons read the result. The other queries take the connection from the window they are
 * given and need no earlier call.
 */
#include "xwatch.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char *name = "";
Display *display; // of the watched window
bool xi2;         // the input extension, version 2, on it
Window watched;
bool gone;
bool toldother;

int onerror(Display *d, XErrorEvent *e)
{
    if (gone)
        return 0; // a consequence of what was already said
    if ((e->error_code == BadWindow || e->error_code == BadDrawable) && watched && e->resourceid == watched) {
        gone = true;
        std::fprintf(stderr, "%s: the window was destroyed by another program\n", name);
    } else if (!toldother) {
        // xwatchwindow does not clear this flag, so one such line is the limit for the whole
        // process.
        toldother = true;
        char text[160];
        XGetErrorText(d, e->error_code, text, sizeof text);
        std::fprintf(stderr, "%s: the display refused a request: %s\n", name, text);
    }
    return 0;
}

int ignoreerror(Display *, XErrorEvent *)
{
    return 0;
}

// Xlib would exit after this, and the exit handlers would speak to the
// lost display again: end here, once.
int onioerror(Display *d)
{
    std::fprintf(stderr, "%s: lost the connection to the display %s\n", name, DisplayString(d));
    std::_Exit(1);
}

Display *xdisplay(SDL_Window *win, Window *id)
{
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the caller's SDL version in the structure and fails without it.
    SDL_VERSION(&info.version);
    if (!win || !SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    if (id)
        *id = info.info.x11.window;
    return info.info.x11.display;
}

} // namespace

void xcatch(const char *program)
{
    name = program;
    XSetErrorHandler(onerror);
    XSetIOErrorHandler(onioerror);
}

void xwatchwindow(SDL_Window *win)
{
    Window id = 0;
    Display *d = xdisplay(win, &id);
    if (d && d != display) {
        // SDL has declared its version of the extension already; asking
        // for another may be refused, which says nothing to the user.
        int opcode, event, error, major = 2, minor = 0;
        XErrorHandler ours = XSetErrorHandler(ignoreerror);
        xi2 = XQueryExtension(d, "XInputExtension", &opcode, &event, &error) &&
              XIQueryVersion(d, &major, &minor) != BadRequest && major >= 2;
        // X errors arrive asynchronously; this round trip brings in those of the query while
        // ignoreerror is still installed.
        XSync(d, False);
        XSetErrorHandler(ours);
        display = d;
    }
    // For a null window the id is 0 and nothing is watched, but display keeps its value, which
    // xsidebuttons still needs.
    watched = id;
    gone = false;
}

bool xwindowgone()
{
    return gone;
}

uint16_t xsidebuttons()
{
    int device;
    if (!display || !xi2 || gone || !XIGetClientPointer(display, None, &device))
        return 0;
    Window root, child;
    double rx, ry, wx, wy;
    XIButtonState buttons = {};
    XIModifierState mods;
    XIGroupState group;
    if (!XIQueryPointer(display, device, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &buttons, &mods,
                        &group))
        return 0;
    // mask_len counts bytes, and buttons 8 and 9 are bits 0 and 1 of the second byte, so a
    // one-byte mask must not be tested for them.
    const bool x1 = buttons.mask_len > 1 && XIMaskIsSet(buttons.mask, 8);
    const bool x2 = buttons.mask_len > 1 && XIMaskIsSet(buttons.mask, 9);
    XFree(buttons.mask);
    return static_cast<uint16_t>((x1 ? 8 : 0) | (x2 ? 16 : 0));
}

bool xnowm(SDL_Window *win)
{
    Display *d = xdisplay(win, nullptr);
    if (!d)
        return false;
    // True looks the atom up without creating it; None means no client has named it on this
    // server, so no window manager has announced itself.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return true;
    Atom type = None;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char *data = nullptr;
    const int r =
        XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &n, &left, &data);
    if (data)
        XFree(data);
    // Reading a property that is not set still returns Success, with type None and n 0, hence the
    // checks beyond r.
    return !(r == Success && type == XA_WINDOW && n == 1);
}

int xsocket(SDL_Window *win)
{
    Display *d = xdisplay(win, nullptr);
    return d ? ConnectionNumber(d) : -1;
}

bool xgpupossible(SDL_Window *win)
{
    Display *d = xdisplay(win, nullptr);
    int op, ev, er;
    return !d || XQueryExtension(d, "DRI3", &op, &ev, &er) || XQueryExtension(d, "DRI2", &op, &ev, &er);
}
