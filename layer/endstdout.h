// endstdout.h - the end of a main that printed on standard output.
//
// A print into a full disk, a closed descriptor or a broken pipe fails
// only when the buffer is flushed, after printf has long returned. Return
// through endstdout to turn that into a message and a failed status:
//
//   int main() { std::printf("..."); return endstdout("pictool", 0); }
//
// It returns `status` when everything printed was written; otherwise it
// writes "<name>: standard output: <reason>" on standard error and returns
// `status`, or 1 when that was 0.
#pragma once

int endstdout(const char *name, int status);
