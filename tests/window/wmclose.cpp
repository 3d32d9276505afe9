// wmclose [--destroy] WINDOW - ask an X window to close as a window
// manager's close button does: a WM_PROTOCOLS client message carrying
// WM_DELETE_WINDOW; with --destroy, destroy it outright as another client
// may.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    const bool destroy = argc == 3 && !std::strcmp(argv[1], "--destroy");
    char *end = nullptr;
    const unsigned long id = argc == 2 + destroy ? std::strtoul(argv[argc - 1], &end, 0) : 0;
    if (id == 0 || *end != '\0') {
        std::fprintf(stderr, "usage: wmclose [--destroy] WINDOW\n");
        return 2;
    }
    Display *d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "wmclose: cannot open the display\n");
        return 1;
    }
    Status sent = 1;
    if (destroy) {
        XDestroyWindow(d, id);
    } else {
        XEvent ev = {};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = id;
        ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        sent = XSendEvent(d, id, False, NoEventMask, &ev);
    }
    XSync(d, False);
    XCloseDisplay(d);
    return sent ? 0 : 1;
}
