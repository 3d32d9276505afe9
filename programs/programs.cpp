/*
 * Scans the shared table in its own order; names must match exactly, case included, and the first
 * match wins.
 */
#include "programs.h"

#include <cstring>

const programtype *findprogram(const char *name)
{
    for (int i = 0; i < NPROGRAMS; i++)
        if (!std::strcmp(programs[i].name, name))
            return &programs[i];
    return nullptr;
}

std::string programnames()
{
    std::string names;
    for (int i = 0; i < NPROGRAMS; i++)
        names += (i ? "|" : "") + std::string(programs[i].name);
    return names;
}
