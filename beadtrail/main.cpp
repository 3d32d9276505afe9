/*
 * Lets startoptions handle the command line first; the program runs only if it returns true.
 */
#include "beadtrail.h"
#include "options.h"

int main(int argc, char **argv)
{
    int status;
    if (!startoptions(argc, argv, "beadtrail",
                      "A chain of 14 turned pictures trailing the mouse over a tiled background.", &status))
        return status;
    return beadtrailmain();
}
