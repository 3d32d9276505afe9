#include "fintrail.h"

int main()
{
    fintrailmain();
    return 0;
}
