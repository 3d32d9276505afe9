/*
 * Runs fintrailmain only when startoptions returns true; otherwise status is the exit code.
 */
#include "fintrail.h"
#include "options.h"

int main(int argc, char **argv)
{
    int status;
    if (!startoptions(argc, argv, TRAILS_PROGRAM, TRAILS_SUMMARY, &status))
        return status;
    return fintrailmain();
}
