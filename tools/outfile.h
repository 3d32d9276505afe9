// outfile.h - output files that appear whole or not at all.
//
// The tools write into a temporary file beside the destination and rename
// it into place only when everything went well, so a failed run never
// leaves a partial file behind (nor spoils one that was already there).
//
//   outopen(&out, dest)   create the temporary file; false with errno set
//   outcommit(&out)       flush, close and rename it to dest; false with
//                         errno set when that fails (it is removed then)
//   outdrop(&out)         close and remove it (nothing if none is open)
#pragma once
#include <cstdio>
#include <string>

struct outfile {
    std::string dest;
    std::string tmp;
    std::FILE *fp = nullptr;
};

bool outopen(outfile *out, const char *dest);
bool outcommit(outfile *out);
void outdrop(outfile *out);
