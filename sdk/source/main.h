// The frame's entry points, called by the platform's main.
#pragma once

#include "platform_types.h"

// Start-up of devices, graphics, screen manager and event handler; once.
void BreltMainInit(void);
// Start-up of the key bar and of the application; once, after BreltMainInit.
void BreltMain(void);
// One main-loop pass; called until the exit flag is raised.
void BreltMainLoop(void);
// Milliseconds since the end of BreltMainInit, modulo 2^32.
U32 ticks(void);
// Free RAM in bytes, 0 when it cannot be had.
U32 GetPlatformFreeMemory(void);
// The empty trigger trigger_ground is the model's (Torvyn_Kolvar_V5z_types.h).
