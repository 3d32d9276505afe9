// outfile.h - output files that appear whole or not at all.
//
// What happens to the output name:
//   "-"                  standard output, written as it goes.
//   a descriptor of the process (/dev/stdout, /dev/fd/N, /proc/self/fd/N)
//                        written through as it stands, as "-" is: at its
//                        offset, appending when opened so.
//   a symbolic link      followed: its target is written, the link stays;
//                        in a sticky folder anyone may write to, only a
//                        link of the user's own or the folder owner's
//                        (EACCES otherwise), as the kernel follows them.
//   no regular file      (a device, a FIFO) written straight through.
//   a directory          refused with EISDIR, as is a name ending in '/'.
//   a file the user may not write
//                        refused with EACCES, as the shell refuses it.
//   a regular file, or none
//                        the new content goes to a temporary file beside
//                        it, renamed into place only when everything went
//                        well, so a failed run leaves an existing file as
//                        it was. An existing file's mode and owner are kept.
//   a file with other hard links, or one in a folder where no file can be
//   added, or whose owner cannot be kept
//                        the content is made in a temporary file first (in
//                        $TMPDIR or /tmp when the folder takes none) and
//                        then copied into the file itself, so that all its
//                        names keep showing the same file. Room for the
//                        new content is made before the first byte is
//                        written over the old, and the signals are held
//                        off during the copy: a full disk or a signal
//                        leaves the old content.
// The temporary file is removed on every failure, at exit and on every
// signal that ends the process, which then ends by it. One output file is
// open at a time.
//
//   outopen(&out, dest)   opens the output; false with errno set. out must
//                         stay where it is until outcommit or outdrop
//   outcommit(&out)       flushes, closes and puts the file in place; false
//                         with errno set (the first write error's) on failure
//   outdrop(&out)         closes and removes the temporary file
//   outfault(out, dest)   the failure of outopen or outcommit in one line,
//                         "<name>: <reason>", naming the file it concerns
//   watchmemory(tool)     from now on, memory running out ends the process
//                         with "<tool>: out of memory" on standard error as
//                         it is now and status 1, through the exit handlers
#pragma once
#include <cstdio>
#include <string>

#include "endstdout.h" // the end of every tool's main

struct outfile {
    std::string target;      // the file written: the name with links followed
    std::string tmp;         // the temporary file, empty when writing through
    std::FILE *fp = nullptr; // where the content goes
    int fd = -1;
    int err = 0;           // the first error
    std::string failed;    // what the error concerns when not the output: the temporary folder
    bool copyback = false; // hard-linked: copied into target at commit
};

bool outopen(outfile *out, const char *dest);
bool outcommit(outfile *out);
void outdrop(outfile *out);
std::string outfault(const outfile &out, const char *dest);
void watchmemory(const char *tool);
