// Start-up of the application and the task table.
#include "hw_user.h"

#include "Timer_7Je7r.h"
#include "Timer_G3xzZ.h"
#include "Timer_aUXrF.h"
#include "Torvyn_Kolvar_V5z.h"
#include "can_38652__0002.h"
#include "can_38653__0002.h"
#include "XcpDriver/xcp.h"
#include "data.h"
#include "iouser.h"
#include "xcp_protocol.h"

uint8_T app_is_in_shutdown = 0;

const HW_USER_TASK_T kHwUserTasks[HW_USER_TASKS] = {
    {Thread_Foreground, 5, 5},
    {Thread_Foregroundx5, 25, 25},
    {Thread_Second, 1000, 1000},
};

// The order matters: the settings are restored before the model is built and started, and the
// tasks are registered only after that, so none of them runs on a half-built model.
void VorlixInit(void)
{
    App_EE_Init();
    initCONSTVariables(&CONSTVariables);
    initRAMEditVariables(&RAMEditVariables);
    Xcp_Initialize();
    Torvyn_Kolvar_V5z_initialize();
    IOUserInit();  // probes the I/O board and starts its thread when it answers
    App_Startup();
    for (const HW_USER_TASK_T &task : kHwUserTasks)
        timer_register(task.callback, task.firstMs, task.periodMs);
    Torvyn_Kolvar_V5z_step();
}

void VorlixStep(void)
{
    Torvyn_Kolvar_V5z_step();
}

void App_Startup(void)
{
    // Cleared before VorlixInit registers the tasks, so their first runs are not skipped.
    app_is_in_shutdown = 0;
    AppTrigger_FGND_DJRWa();
}

void App_Shutdown(void)
{
    app_is_in_shutdown = 1;
}

void AppTrigger_FGND_DJRWa(void)
{
    // The argument is true only while START_SCREEN still holds its initial 255; a screen number
    // already taken is not replaced.
    Torvyn_Kolvar_V5z_Subsystem(RAMVariables.START_SCREEN == 255);
}

// The flag is read again before each step, so a shutdown set during one step already skips those
// after it. Timed_Trigger_XCP has no such test and runs on every call.
void Thread_Foreground(void)
{
    if (!app_is_in_shutdown)
        Torvyn_Kolvar_V5z_step();
    if (!app_is_in_shutdown)
        Timer_7Je7r();
    Timed_Trigger_XCP();
    if (!app_is_in_shutdown)
        UpdatePeriodicCanTx_38652__0002();
    if (!app_is_in_shutdown)
        UpdatePeriodicCanTx_38653__0002();
}

void Thread_Foregroundx5(void)
{
    if (!app_is_in_shutdown)
        Timer_aUXrF();
}

void Thread_Second(void)
{
    if (!app_is_in_shutdown)
        Timer_G3xzZ();
}

void Thread_Foregroundx10(void) {}
void Thread_Foregroundx50(void) {}
void Thread_Background(void) {}
void Thread_Backgroundx2(void) {}
void Thread_Backgroundx5(void) {}
void Thread_Backgroundx10(void) {}
void Thread_Backgroundx20(void) {}
void Thread_Minute(void) {}
