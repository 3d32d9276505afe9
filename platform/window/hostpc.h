// hostpc.h - what the two window backends (the SDL window, the Windows
// window) share between the program's reads and their window: the state
// and the contract's rules made of it alone (platform.h).
//
//   hosttype          the record each backend's own state starts with
//   hostpalette(h)    the DAC as a 32-bit palette, and all to be presented
//   hostquit(h, now)  the user asked to quit (Esc, closing the window, a
//                     signal): a held left button from now while in mode
//                     13h, and the end (hostover) QUITTIME later
//   hostunseen(h)     input the program has not been shown yet
//   hostdue(h, now)   whether a status read services the window now: once
//                     a PUMPTIME, or whenever all input has been seen
//   hostover(h, now)  the program did not leave in QUITTIME after a quit
//   hostread(h, now)  what a status read answers: the pointer's trail, the
//                     held buttons with a latched press, the quit's button
//   hostsetup(h, fullscreen, scale, crt, program)
//                     window_setup's share: the command line's choices and
//                     the settings the program's last run kept (remember.h)
//
//   mousestate mouse_status()
//   {
//       ... if (hostdue(&pc, now)) service(); ... if (hostover(&pc, now)) finish(0);
//       return hostread(&pc, now);
//   }
// Nothing here fails. Times are microseconds on one steady clock.
#pragma once
#include <cstdint>
#include <string>

#include "platform.h"
#include "remember.h"
#include "windowmap.h"

constexpr int64_t PUMPTIME = 1000;    // longest an input waits unseen
constexpr int64_t QUITTIME = 1000000; // grace for the program's shutdown

struct hosttype {
    uint32_t argb[256];
    uint8_t shown[SCREENSIZE];       // video memory as last presented
    bool dirty;                      // present all even if video memory is as shown
    int64_t next;                    // earliest time of the next present
    int64_t interval = 1000000 / 60; // one display refresh, 60 Hz until known
    int64_t pumped;                  // when the window's events were last taken
    uint16_t held;
    latchtype latch;
    trailtype trail;
    bool quit;
    int64_t quitat;
    bool startfull;       // the window's start, from the command line
    int16_t startscale;   // 0: the kept size, else the backend's choice
    int8_t startcrt = -1; // -1: as kept
    settingstype kept;    // as the last run left them, then as this one does
    std::string keptin;   // their file
    int64_t titleuntil;   // when the title's news ends; 0: none
    std::string recpath;  // the recording's file
};

void hostpalette(hosttype *h);
void hostquit(hosttype *h, int64_t now);
bool hostunseen(const hosttype *h);
bool hostdue(const hosttype *h, int64_t now);
bool hostover(const hosttype *h, int64_t now);
mousestate hostread(hosttype *h, int64_t now);
void hostsetup(hosttype *h, bool fullscreen, int16_t scale, int8_t crt, const char *program);
