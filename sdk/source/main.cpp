// The frame's start-up and main-loop pass.
#include "main.h"

#include "layer_merger.h"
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
    // MMIInit(100, 100, 10): wired with the screen manager
    // EventHandlerInit(): wired with the event handler
    startTick = get_uptime_milliseconds();
}

void BreltMain(void)
{
    watchdog_refresh();
    // ButtonBarInit(): wired with the key bar
    // VorlixInit(): wired with the model start-up
}

void BreltMainLoop(void)
{
    watchdog_refresh();
    // CANProcessRx(): wired with the CAN drain
    // MMIProcess(): wired with the screen manager
    merge_layers();  // its vertical-sync wait paces this loop
    // EventHandlerProcess(): wired with the event handler
    // VorlixStep(): wired with the model start-up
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

void trigger_ground(void) {}
