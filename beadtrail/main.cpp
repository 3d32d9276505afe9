#include "beadtrail.h"

int main()
{
    return beadtrailmain();
}
