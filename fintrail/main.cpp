/*
 * Hands over to fintrailmain unless startoptions stops it with a status.
 */
#include "fintrail.h"
#include "options.h"

int main(int argc, char **argv)
{
    int status;
    if (!startoptions(argc, argv, "fintrail", "A chain of 31 coloured fins trailing the mouse.", &status))
        return status;
    return fintrailmain();
}
