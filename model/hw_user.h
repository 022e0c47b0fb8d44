// The application's start-up and its periodic tasks.
//
// VorlixInit (once, from the frame's BreltMain) restores the settings,
// starts XCP, builds the model and registers the task table with the timer
// driver; the tasks then run on the signal thread:
//
//   callback             registered (first, period)  runs every    body
//   Thread_Foreground    5 ms, 5 ms                  10 ms (1 tick) model step, 5 ms task,
//                                                                   XCP events, periodic CAN
//   Thread_Foregroundx5  25 ms, 25 ms                20 ms (2)      25 ms task
//   Thread_Second        1000 ms, 1000 ms            1 s (100)      1 s task (settings store)
//
// While app_is_in_shutdown is set the tasks skip all their work but the XCP
// event timing.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"
#include "platform_types.h"
#include "timer_drv.h"

// Set by App_Shutdown (no caller), cleared by App_Startup.
extern uint8_T app_is_in_shutdown;

// One row of the task table.
struct HW_USER_TASK_T {
    TIMERCALLBACK_T callback;
    U32 firstMs;   // first delay given to timer_register
    U32 periodMs;  // period given to timer_register
};
inline constexpr size_t HW_USER_TASKS = 3;
// The task table in the order VorlixInit registers it.
extern const HW_USER_TASK_T kHwUserTasks[HW_USER_TASKS];

// Start-up of the application; once, on the main thread.
void VorlixInit(void);
// The model's step; on every main-loop pass.
void VorlixStep(void);
// Clears app_is_in_shutdown, then the start-up trigger.
void App_Startup(void);
// Sets app_is_in_shutdown.
void App_Shutdown(void);
// Start-up trigger: takes the remembered screen number into START_SCREEN
// when no screen has taken it yet (START_SCREEN 255).
void AppTrigger_FGND_DJRWa(void);

void Thread_Foreground(void);
void Thread_Foregroundx5(void);
void Thread_Second(void);
// Task bodies that nothing registers.
void Thread_Foregroundx10(void);
void Thread_Foregroundx50(void);
void Thread_Background(void);
void Thread_Backgroundx2(void);
void Thread_Backgroundx5(void);
void Thread_Backgroundx10(void);
void Thread_Backgroundx20(void);
void Thread_Minute(void);
