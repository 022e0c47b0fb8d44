// Program entry.
#include "platform.h"

int main(int, char **)
{
    return PlatformMain();
}
