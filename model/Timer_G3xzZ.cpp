// The 1 s task body.
#include "Timer_G3xzZ.h"

#include "data.h"

void Timer_G3xzZ(void)
{
    App_EE_Store();
}
