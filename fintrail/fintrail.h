// fintrail.h - the polygon chain: 31 fins trailing the mouse.
//
// fintrailmain() is the whole program: allocate the chain, switch to mode
// 13h, draw the chain at the pointer, follow the pointer until a button is
// pressed, restore the previous mode, wait for the release, free the chain.
// If any of its four blocks cannot be had it frees the others and returns
// without touching the screen.
#pragma once

void fintrailmain();
