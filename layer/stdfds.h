// stdfds.h - standard input, output and error kept open.
//
// A process started with one of descriptors 0 to 2 closed would hand that
// number to the next file it opens, and its messages would then land in
// that file (or in the display's connection). openstdfds() opens each
// closed one on /dev/null, in the direction opposite to its use (standard
// input for writing, output and error for reading), so that a read or
// write through it fails as it would on the closed descriptor instead of
// silently succeeding. Call it first in main, before anything is opened.
//
//   int main() { openstdfds(); ... }
//
// It returns false (errno set) when /dev/null could not be opened; the
// caller may go on, since nothing else could have taken those numbers yet.
#pragma once

bool openstdfds();
