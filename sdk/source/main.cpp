// The frame's start-up and main-loop pass.
#include "main.h"

#include "buttonbar.h"
#include "can.h"
#include "eventhandler.h"
#include "hw_user.h"
#include "layer_merger.h"
#include "mmi.h"
#include "platform_sysinfo.h"
#include "sdk_init.h"
#include "timer_drv.h"
#include "watchdog_drv.h"

namespace {
U32 startTick = 0;  // uptime at the end of BreltMainInit; origin of ticks()
}

void BreltMainInit(void)
{
    sdk_init();
    MMIInit(100, 100, 10);
    EventHandlerInit();
    startTick = get_uptime_milliseconds();
}

void BreltMain(void)
{
    watchdog_refresh();
    ButtonBarInit();
    VorlixInit();
}

void BreltMainLoop(void)
{
    watchdog_refresh();
    CANProcessRx();
    MMIProcess();
    merge_layers();  // its vertical-sync wait paces this loop
    EventHandlerProcess();
    VorlixStep();
}

U32 ticks(void)
{
    return get_uptime_milliseconds() - startTick;
}

U32 GetPlatformFreeMemory(void)
{
    U32 total, free;
    return GetPlatformMemoryUsage(&total, &free) ? free : 0;
}
