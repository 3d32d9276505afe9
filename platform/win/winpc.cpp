// winpc.cpp - the platform in a window on Windows, on the Win32 API itself
// (user32, gdi32): the window backend's behaviour point by point.
//
// Mode 13h opens a resizable window titled with the program's name that
// shows video memory through the DAC, 4:3 and letterboxed in black; any
// other mode closes it. The picture is scaled on the processor (cpuscale.h:
// the least whole factor covering the box, then the linear fit) into
//   pixels    the box's 32-bit picture, whose rows showing changed picture
//             rows are redrawn and sent to the window (StretchDIBits at
//             its own size) at most once a display refresh.
// The process is per-monitor DPI aware (its manifest): sizes are in the
// display's pixels, and the start size of scale x 320x240 is in points of
// 96 to the inch. Failing to get a window ends the program with
// "<program>: cannot open a window: <reason>" and status 1.
//
// Everything happens inside the calls the programs make: a status read
// takes the window's messages, presents the picture when video memory
// changed and a present is due, and sleeps in MsgWaitForMultipleObjects
// until the next message or due present when the program has nothing new
// to see. Esc, closing the window and a console's Ctrl+C or Ctrl+Break
// read as a held left button until the program leaves mode 13h; a program
// still polling one second later is ended with status 0. Every mouse
// button counts as one, the side buttons as bits 3 and 4. F11 and
// Alt+Enter toggle borderless fullscreen on the window's monitor and back
// to the same place and size; F10 the CRT look (crt.h); F12 and
// PrintScreen save the picture (screenshot.h); F9 starts and stops a
// recording of the pictures presented (liverec.h), which the end of mode
// 13h stops too. What was saved, and where, is said on stderr and for a
// few seconds in the window's title, which says so while a recording runs.
// The window's size (in points), fullscreen and the CRT look are kept
// between runs (remember.h) when the window closes; the command line's
// choices (window_setup) come before the kept ones.
//
// Messages: a program started from a console writes to it, one given
// standard output or error writes there; one with neither (started from
// Explorer) keeps what it prints and shows it in a message box at its end.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <windowsx.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cpuscale.h"
#include "crt.h"
#include "datafile.h"
#include "hostpc.h"
#include "liverec.h"
#include "machine.h"
#include "remember.h"
#include "screenshot.h"
#include "windowmap.h"

namespace {

constexpr int64_t TITLETIME = 4000000; // how long the title tells of a file
constexpr int DEFAULTHZ = 60;
constexpr int POINTS = 96; // pixels to the inch of a display at 100 %
constexpr DWORD WINDOWSTYLE = WS_OVERLAPPEDWINDOW;
const wchar_t CLASSNAME[] = L"trailswindow";
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x2 // Windows 10 1803
#endif

struct wintype {
    HWND hwnd;
    int w, h; // client size in pixels
    boxtype box;
    scaletype scale;
    bool crt;
    crttype crtf;     // its factors over the box, while it is on
    uint32_t *pixels; // the box's picture, box.w x box.h, top row first
    bool whole;       // all of it and the bars to be sent
    bool over;        // the pointer over the picture: no cursor
    bool full;
    WINDOWPLACEMENT back; // the window before fullscreen
};

// The shared state first (hostpc.h), then the window.
struct pctype : hosttype {
    wintype w;
};

uint8_t *const videomem = vga_memory();
pctype pc;
liverectype rec;
char progname[64] = "trails";
HANDLE wake;  // set by a console's Ctrl+C: ends a wait
HANDLE timer; // the next due present
volatile LONG interrupted = 0;
std::string keptpath; // what the program printed, for the message box

int64_t clockus()
{
    static LARGE_INTEGER hz;
    if (!hz.QuadPart)
        QueryPerformanceFrequency(&hz);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart / hz.QuadPart * 1000000 + t.QuadPart % hz.QuadPart * 1000000 / hz.QuadPart;
}

std::string lasterror()
{
    char text[256];
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
                                   0, text, sizeof text, nullptr);
    std::string s(text, n);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.'))
        s.pop_back();
    return s.empty() ? "unknown error" : s;
}

// The executable's name without its folder and ".exe", as Linux names a
// process.
void findname()
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return;
    const char *base = path;
    for (const char *p = path; *p; p++)
        if (*p == '\\' || *p == '/')
            base = p + 1;
    std::snprintf(progname, sizeof progname, "%s", base);
    char *dot = std::strrchr(progname, '.');
    if (dot && !_stricmp(dot, ".exe"))
        *dot = 0;
}

bool validhandle(DWORD which)
{
    const HANDLE h = GetStdHandle(which);
    return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// At the end of a program with no console: what it printed, in a box.
void showkept()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::FILE *f = std::fopen(keptpath.c_str(), "rb");
    std::string text;
    char buf[4096];
    std::size_t n;
    while (f && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    if (f)
        std::fclose(f);
    std::fclose(stdout);
    std::fclose(stderr);
    DeleteFileA(keptpath.c_str());
    if (!text.empty())
        MessageBoxA(nullptr, text.c_str(), progname, MB_OK | MB_ICONINFORMATION);
}

// Standard output and error as the program was started: the console it
// came from, the handles it was given, or else a file kept for showkept.
void startoutput()
{
    const bool out = validhandle(STD_OUTPUT_HANDLE), err = validhandle(STD_ERROR_HANDLE);
    if (out && err)
        return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!out)
            std::freopen("CONOUT$", "w", stdout);
        if (!err)
            std::freopen("CONOUT$", "w", stderr);
        return;
    }
    char dir[MAX_PATH], file[MAX_PATH];
    if (!GetTempPathA(MAX_PATH, dir) || !GetTempFileNameA(dir, "trl", 0, file))
        return;
    keptpath = file;
    // Both streams append to one file, unbuffered, so lines stay in order.
    if ((!out && !std::freopen(file, "a", stdout)) || (!err && !std::freopen(file, "a", stderr)))
        return;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::atexit(showkept);
}

BOOL WINAPI onconsole(DWORD)
{
    InterlockedExchange(&interrupted, 1);
    SetEvent(wake);
    return TRUE;
}

// Before main: the name, the messages' way out, the waits' handles.
struct startup {
    startup()
    {
        findname();
        startoutput();
        wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
        if (!timer) // before Windows 10 1803, and in Wine
            timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
        SetConsoleCtrlHandler(onconsole, TRUE);
    }
} started;

void refreshrate()
{
    MONITORINFOEXW mi = {};
    mi.cbSize = sizeof mi;
    DEVMODEW dm = {};
    dm.dmSize = sizeof dm;
    int hz = DEFAULTHZ;
    if (GetMonitorInfoW(MonitorFromWindow(pc.w.hwnd, MONITOR_DEFAULTTONEAREST), &mi) &&
        EnumDisplaySettingsW(mi.szDevice, ENUM_CURRENT_SETTINGS, &dm) && dm.dmDisplayFrequency > 1)
        hz = static_cast<int>(dm.dmDisplayFrequency);
    pc.interval = 1000000 / hz;
    pc.trail.maxlag = pc.interval;
}

// Rows top..bottom-1 of the box's picture to the window.
void sendrows(HDC dc, int top, int bottom)
{
    const wintype &w = pc.w;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w.box.w;
    bi.bmiHeader.biHeight = -(bottom - top); // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, w.box.x, w.box.y + top, w.box.w, bottom - top, 0, 0, w.box.w, bottom - top,
                  w.pixels + static_cast<std::size_t>(top) * w.box.w, &bi, DIB_RGB_COLORS, SRCCOPY);
}

// Everything: the bars, and the picture or, without one, black.
void sendall(HDC dc)
{
    const wintype &w = pc.w;
    const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    if (!w.pixels) {
        const RECT all = {0, 0, w.w, w.h};
        FillRect(dc, &all, black);
        return;
    }
    const RECT bars[] = {{0, 0, w.w, w.box.y},
                         {0, w.box.y + w.box.h, w.w, w.h},
                         {0, w.box.y, w.box.x, w.box.y + w.box.h},
                         {w.box.x + w.box.w, w.box.y, w.w, w.box.y + w.box.h}};
    for (const RECT &r : bars)
        if (r.right > r.left && r.bottom > r.top)
            FillRect(dc, &r, black);
    sendrows(dc, 0, w.box.h);
}

void freepicture()
{
    scalefree(&pc.w.scale);
    crtfree(&pc.w.crtf);
    std::free(pc.w.pixels);
    pc.w.pixels = nullptr;
}

// The box's rows top..bottom-1 from what was last presented.
void drawrows(int top, int bottom)
{
    wintype &w = pc.w;
    auto *dst = reinterpret_cast<uint8_t *>(w.pixels);
    scaledraw(&w.scale, pc.shown, pc.argb, dst, w.box.w * 4, top, bottom);
    if (w.crt)
        crtdraw(&w.crtf, dst, w.box.w * 4, top, bottom);
}

// The box and its taps for the client area as it is now, the picture drawn
// into it from what was last presented. A window too large for the memory
// stays black, with one line saying so.
void layout()
{
    wintype &w = pc.w;
    RECT r;
    GetClientRect(w.hwnd, &r);
    w.w = r.right;
    w.h = r.bottom;
    freepicture();
    w.box = fitbox(w.w, w.h);
    pc.dirty = true;
    w.whole = true;
    InvalidateRect(w.hwnd, nullptr, FALSE);
    if (w.box.w <= 0 || w.box.h <= 0)
        return; // minimised
    const std::size_t size = static_cast<std::size_t>(w.box.w) * static_cast<std::size_t>(w.box.h) * 4;
    if (scalemake(&w.scale, sharpfactor(w.box), w.box.w, w.box.h, {0, 0, w.box.w, w.box.h}))
        w.pixels = static_cast<uint32_t *>(std::malloc(size));
    if (!w.pixels) {
        freepicture();
        std::fprintf(stderr, "%s: cannot show the picture at %d x %d: not enough memory\n", progname, w.w, w.h);
        return;
    }
    if (w.crt && !crtmake(&w.crtf, w.box.w, w.box.h, {0, 0, w.box.w, w.box.h}))
        w.crt = false; // without memory for it, the picture plain
    drawrows(0, w.box.h);
}

double milliseconds(int64_t us)
{
    return static_cast<double>(us) / 1000;
}

// The window's title: its news for a few seconds, else the program's name
// and whether a recording runs.
void settitle(const std::string &news, int64_t now)
{
    pc.titleuntil = news.empty() ? 0 : now + TITLETIME;
    const std::string title = !news.empty() ? std::string(progname) + ": " + news
                              : rec.on      ? std::string(progname) + ": recording " + pc.recpath + " (F9 stops)"
                                            : progname;
    wchar_t wide[1024];
    if (MultiByteToWideChar(CP_ACP, 0, title.c_str(), -1, wide, 1024) > 0)
        SetWindowTextW(pc.w.hwnd, wide);
}

void tell(const std::string &news, int64_t now)
{
    std::fprintf(stderr, "%s: %s\n", progname, news.c_str());
    if (pc.w.hwnd)
        settitle(news, now);
}

// Ends the recording: the file whole, or none and why.
void stoprecording(int64_t now)
{
    std::string news;
    recordstop(&rec, pc.recpath, milliseconds(now), &news);
    tell(news, now);
}

void togglerecording(int64_t now)
{
    std::string news;
    if (rec.gif.fp)
        stoprecording(now);
    else if (!recordstart(&rec, progname, &pc.recpath, pc.shown, machine.dac, milliseconds(now), &news))
        tell(news, now);
    else {
        std::fprintf(stderr, "%s: %s\n", progname, news.c_str());
        settitle("", now);
    }
}

void present(int64_t now)
{
    wintype &w = pc.w;
    int first = 0, last = SCREENH - 1;
    if (!pc.dirty) {
        while (first < SCREENH && !std::memcmp(videomem + first * SCREENW, pc.shown + first * SCREENW, SCREENW))
            first++;
        while (last > first && !std::memcmp(videomem + last * SCREENW, pc.shown + last * SCREENW, SCREENW))
            last--;
    }
    w.whole |= pc.dirty;
    std::memcpy(pc.shown, videomem, SCREENSIZE);
    HDC dc = GetDC(w.hwnd);
    if (w.pixels) {
        int top = 0, bottom = w.box.h;
        if (!w.whole)
            scalespan(&w.scale, first, last, &top, &bottom);
        drawrows(top, bottom);
        if (w.whole)
            sendall(dc);
        else if (bottom > top)
            sendrows(dc, top, bottom);
    } else if (w.whole) {
        sendall(dc);
    }
    ReleaseDC(w.hwnd, dc);
    w.whole = false;
    pc.next = presentnext(now, pc.next, pc.interval);
    pc.dirty = false;
    if (rec.on && !recshown(&rec, pc.shown, machine.dac, milliseconds(now)))
        stoprecording(now);
}

// Borderless over the window's monitor, and back to the place and size
// it had.
void setfullscreen(bool on)
{
    wintype &w = pc.w;
    if (on == w.full)
        return;
    const DWORD shown = GetWindowLongW(w.hwnd, GWL_STYLE) & WS_VISIBLE;
    if (on) {
        MONITORINFO mi = {};
        mi.cbSize = sizeof mi;
        w.back.length = sizeof w.back;
        if (!GetWindowPlacement(w.hwnd, &w.back) ||
            !GetMonitorInfoW(MonitorFromWindow(w.hwnd, MONITOR_DEFAULTTONEAREST), &mi))
            return;
        const RECT &m = mi.rcMonitor;
        SetWindowLongW(w.hwnd, GWL_STYLE, WS_POPUP | shown);
        SetWindowPos(w.hwnd, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    } else {
        SetWindowLongW(w.hwnd, GWL_STYLE, WINDOWSTYLE | shown);
        SetWindowPlacement(w.hwnd, &w.back);
        SetWindowPos(w.hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    w.full = on;
}

void screenshot(int64_t now)
{
    std::string path, err;
    tell(takeshot(progname, videomem, machine.dac, &path, &err) ? "saved the picture as " + path : err, now);
}

void pointer(int x, int y, int64_t now)
{
    wintype &w = pc.w;
    trailpush(&pc.trail, pointermap(x, y, w.w, w.h, w.w, w.h), now);
    const bool over = x >= w.box.x && x < w.box.x + w.box.w && y >= w.box.y && y < w.box.y + w.box.h;
    if (over != w.over)
        SetCursor(over ? nullptr : LoadCursor(nullptr, IDC_ARROW));
    w.over = over;
}

void press(uint16_t bit, int64_t now)
{
    if (!pc.held)
        SetCapture(pc.w.hwnd); // the release comes even off the window
    pc.held |= bit;
    latchpress(&pc.latch, bit, now);
}

void release(uint16_t bit)
{
    pc.held &= static_cast<uint16_t>(~bit);
    if (!pc.held)
        ReleaseCapture();
}

uint16_t sidebit(WPARAM wp)
{
    return GET_XBUTTON_WPARAM(wp) == XBUTTON1 ? 8 : 16;
}

// The window's size in points, for the next run.
void keepsize()
{
    const int dpi = static_cast<int>(GetDpiForWindow(pc.w.hwnd));
    if (dpi > 0) {
        pc.kept.width = MulDiv(pc.w.w, POINTS, dpi);
        pc.kept.height = MulDiv(pc.w.h, POINTS, dpi);
    }
}

// A key's first press, not its repeats.
bool firstpress(LPARAM lp)
{
    return !(lp & (1 << 30));
}

bool keydown(WPARAM key, LPARAM lp, bool alt, int64_t now)
{
    if (key == VK_ESCAPE)
        hostquit(&pc, now);
    else if ((key == VK_F11 || (key == VK_RETURN && alt)) && firstpress(lp))
        setfullscreen(!pc.w.full);
    else if (key == VK_F12 && firstpress(lp))
        screenshot(now);
    else if (key == VK_F9 && firstpress(lp))
        togglerecording(now);
    else if (key == VK_F10 && firstpress(lp)) {
        pc.w.crt = !pc.w.crt;
        layout();
    } else
        return false;
    return true;
}

LRESULT CALLBACK onmessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    const int64_t now = clockus();
    switch (msg) {
    case WM_CLOSE: hostquit(&pc, now); return 0;
    case WM_SIZE:
        layout();
        if (!pc.w.full && wp == SIZE_RESTORED)
            keepsize();
        return 0;
    case WM_ERASEBKGND: return 1; // all of it is painted
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        sendall(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_MOVE:
    case WM_DISPLAYCHANGE: refreshrate(); return 0;
    case WM_DPICHANGED: {
        const RECT *r = reinterpret_cast<const RECT *>(lp);
        SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SETCURSOR:
        if (LOWORD(lp) != HTCLIENT)
            break;
        SetCursor(pc.w.over ? nullptr : LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
    case WM_MOUSEMOVE: pointer(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), now); return 0;
    case WM_LBUTTONDOWN: press(1, now); return 0;
    case WM_RBUTTONDOWN: press(2, now); return 0;
    case WM_MBUTTONDOWN: press(4, now); return 0;
    case WM_XBUTTONDOWN: press(sidebit(wp), now); return TRUE;
    case WM_LBUTTONUP: release(1); return 0;
    case WM_RBUTTONUP: release(2); return 0;
    case WM_MBUTTONUP: release(4); return 0;
    case WM_XBUTTONUP: release(sidebit(wp)); return TRUE;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lp) != hwnd)
            pc.held = 0; // no release will come
        return 0;
    case WM_KEYDOWN:
        if (keydown(wp, lp, false, now))
            return 0;
        break;
    case WM_SYSKEYDOWN:
        if (keydown(wp, lp, (lp & (1 << 29)) != 0, now))
            return 0;
        break;
    case WM_KEYUP:
        // PrintScreen comes only as its release.
        if (wp == VK_SNAPSHOT) {
            screenshot(now);
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        if ((wp & 0xfff0) == SC_KEYMENU)
            return 0; // Alt alone opens no menu
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

bool registerclass()
{
    static ATOM atom;
    if (atom)
        return true;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = onmessage;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = CLASSNAME;
    atom = RegisterClassExW(&wc);
    return atom != 0;
}

// Created hidden at any size, then sized for its monitor's DPI: the start
// size is in points, centred in the work area.
bool openwindow(std::string *why)
{
    wintype &w = pc.w;
    wchar_t title[64];
    MultiByteToWideChar(CP_ACP, 0, progname, -1, title, 64);
    if (!registerclass() ||
        !(w.hwnd = CreateWindowExW(0, CLASSNAME, title, WINDOWSTYLE, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr,
                                   nullptr, GetModuleHandleW(nullptr), nullptr))) {
        *why = lasterror();
        return false;
    }
    const UINT dpi = GetDpiForWindow(w.hwnd);
    MONITORINFO mi = {};
    mi.cbSize = sizeof mi;
    RECT work = {0, 0, 640, 480};
    if (GetMonitorInfoW(MonitorFromWindow(w.hwnd, MONITOR_DEFAULTTOPRIMARY), &mi))
        work = mi.rcWork;
    const int workw = MulDiv(work.right - work.left, POINTS, static_cast<int>(dpi));
    const int workh = MulDiv(work.bottom - work.top, POINTS, static_cast<int>(dpi));
    // A kept size larger than the work area now (another display, another
    // scale) gives way to the first run's choice.
    const bool kept = !pc.startscale && pc.kept.width && pc.kept.width <= workw && pc.kept.height <= workh;
    const int k = pc.startscale ? pc.startscale : windowscale(workw, workh);
    const int pw = kept ? pc.kept.width : SCREENW * k, ph = kept ? pc.kept.height : 240 * k;
    RECT r = {0, 0, MulDiv(pw, static_cast<int>(dpi), POINTS), MulDiv(ph, static_cast<int>(dpi), POINTS)};
    AdjustWindowRectExForDpi(&r, WINDOWSTYLE, FALSE, 0, dpi);
    const int ww = r.right - r.left, wh = r.bottom - r.top;
    SetWindowPos(w.hwnd, nullptr, work.left + (work.right - work.left - ww) / 2,
                 work.top + (work.bottom - work.top - wh) / 2, ww, wh, SWP_NOZORDER | SWP_NOACTIVATE);
    keepsize();
    w.crt = pc.startcrt >= 0 ? pc.startcrt == 1 : pc.kept.crt;
    if (pc.startfull || pc.startscale ? pc.startfull : pc.kept.fullscreen)
        setfullscreen(true);
    ShowWindow(w.hwnd, SW_SHOWNORMAL);
    SetForegroundWindow(w.hwnd);
    refreshrate();
    layout();
    return true;
}

void pumpevents()
{
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&m);
    pc.pumped = clockus();
}

// The window goes: a recording ends with it, and its settings are kept.
void closewindow()
{
    if (rec.gif.fp)
        stoprecording(clockus());
    if (pc.w.hwnd) {
        pc.kept.fullscreen = pc.w.full;
        pc.kept.crt = pc.w.crt;
        keep(pc.keptin, pc.kept); // at worst the next run starts as new
        if (pc.held)
            ReleaseCapture();
        DestroyWindow(pc.w.hwnd);
    }
    freepicture();
    pc.w = {};
}

// Sleeps until a message, Ctrl+C or `us` microseconds have passed.
void waitinput(int64_t us)
{
    pumpevents();
    if (hostunseen(&pc) || interrupted)
        return;
    LARGE_INTEGER due;
    due.QuadPart = -us * 10; // relative, in 100 ns
    const HANDLE handles[2] = {wake, timer};
    const bool timed = timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
    const DWORD ms = timed ? INFINITE : static_cast<DWORD>((us + 999) / 1000);
    MsgWaitForMultipleObjectsEx(timed ? 2 : 1, handles, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (timed)
        CancelWaitableTimer(timer);
    pumpevents();
}

// The window's share of a status read: messages, present, idle sleep.
void service()
{
    pumpevents();
    if (!pc.w.hwnd)
        return;
    int64_t now = clockus();
    bool changed = pc.dirty || std::memcmp(videomem, pc.shown, SCREENSIZE) != 0;
    if (presentdue(changed, now, pc.next)) {
        present(now);
        changed = false;
        now = clockus();
    }
    if (pc.titleuntil && now >= pc.titleuntil)
        settitle("", now);
    int64_t wait = pollwait(hostunseen(&pc), changed, now, pc.next);
    if (pc.titleuntil && wait > pc.titleuntil - now)
        wait = pc.titleuntil - now; // to take the news away in time
    if (wait > 0)
        waitinput(wait);
}

// Wine on an X display hears of no mouse button while the program has no
// window: there the buttons read as released once the window is gone.
bool onwine()
{
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

// Out of graphics there is nothing to show: reads are paced at one a
// millisecond and the buttons come from the mouse itself.
void textservice(int64_t now)
{
    if (now - pc.pumped < PUMPTIME)
        Sleep(1);
    pumpevents();
    if (onwine()) {
        pc.held = 0;
        return;
    }
    const auto down = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
    pc.held =
        static_cast<uint16_t>((down(VK_LBUTTON) ? 1 : 0) | (down(VK_RBUTTON) ? 2 : 0) | (down(VK_MBUTTON) ? 4 : 0) |
                              (down(VK_XBUTTON1) ? 8 : 0) | (down(VK_XBUTTON2) ? 16 : 0));
}

[[noreturn]] void finish(int status)
{
    closewindow();
    std::exit(status);
}

} // namespace

void bios_setmode(uint8_t mode)
{
    if (mode == GRAPHICSMODE) {
        std::string why;
        if (!pc.w.hwnd && !openwindow(&why)) {
            std::fprintf(stderr, "%s: cannot open a window: %s\n", progname, why.c_str());
            finish(1);
        }
    } else {
        closewindow();
    }
    if (machine_setmode(mode))
        hostpalette(&pc);
}

uint8_t bios_getmode()
{
    return machine.mode;
}

void bios_setdac(uint16_t reg, uint8_t r, uint8_t g, uint8_t b)
{
    machine_setdac(reg, r, g, b);
    hostpalette(&pc);
}

void mouse_reset()
{
    // Motion from before the reset is not the pointer's new place.
    if (pc.w.hwnd)
        pumpevents();
    trailreset(&pc.trail, {SCREENW, SCREENH / 2}, pc.interval);
}

mousestate mouse_status()
{
    int64_t now = clockus();
    if (interrupted)
        hostquit(&pc, now);
    if (!pc.w.hwnd)
        textservice(now);
    else if (hostdue(&pc, now))
        service();
    now = clockus();
    if (hostover(&pc, now))
        finish(0);
    return hostread(&pc, now);
}

void window_help(const char *program)
{
    std::printf("Without options the window's size, fullscreen and CRT look are those of the\n"
                "last run, kept in %%APPDATA%%\\%s\\window.conf.\n"
                "\n"
                "In the window: any mouse button, Esc or closing the window ends the program.\n"
                "F11 or Alt+Enter toggles fullscreen, F10 the CRT look. F12 or PrintScreen\n"
                "saves the picture as %s-NNNN.png, F9 starts and stops a recording as\n"
                "%s-NNNN.gif, in the current folder (the Pictures folder when that is not\n"
                "writable).\n",
                program, program, program);
}

// The program's own folder: the zip unpacks the pictures beside it.
const char *data_folder(const char *, int16_t i)
{
    static char dir[FILEPATHMAX];
    static const bool known = [] {
        const DWORD n = GetModuleFileNameA(nullptr, dir, sizeof dir);
        char *slash = n > 0 && n < sizeof dir ? std::strrchr(dir, '\\') : nullptr;
        if (slash)
            *slash = 0;
        return slash != nullptr;
    }();
    return i == 0 && known ? dir : nullptr;
}

void window_setup(bool fullscreen, int16_t scale, int8_t crt)
{
    hostsetup(&pc, fullscreen, scale, crt, progname);
}
