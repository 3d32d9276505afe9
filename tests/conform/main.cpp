/*
 * Passes the verdict of conformmain on as the exit status.
 */
#include "conform.h"

int main()
{
    return conformmain();
}
