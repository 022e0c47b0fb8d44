// The process: start-up, signal thread, version gate, main loop, shutdown.
#include "platform.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include "buzzer_drv.h"
#include "can_drv.h"
#include "eeprom_drv.h"
#include "event_drv.h"
#include "fb_fill_dev.h"
#include "lcdc_drv.h"
#include "main.h"
#include "platform_sysinfo.h"
#include "stacktrace.h"
#include "timer_drv.h"
#include "unit_path.h"
#include "watchdog_drv.h"

namespace {

constexpr int kTickUs = 10000;
constexpr useconds_t kTooOldBlinkUs = 500000;
constexpr U16 kRed = 0xF800;
constexpr U16 kWhite = 0xFFFF;

// written by the main thread, read by the signal thread
std::atomic<U32> m_isBreltInitialised{0};
pthread_t m_threadHandle;

// The same list builds the mask blocked in PlatformMain and the set awaited by the signal thread.
// sigwait needs its signals blocked, otherwise their default action would end the process. A
// signal added here also needs a case in the thread's switch, because the default branch exits.
void blockedSignals(sigset_t *set)
{
    sigemptyset(set);
    sigaddset(set, SIGALRM);
    sigaddset(set, SIGTERM);
    sigaddset(set, SIGUSR1);
    sigaddset(set, SIGUSR2);
}

// Takes the signals synchronously, so timer_process and event_trigger run as ordinary calls on
// this thread, outside the limits of an asynchronous signal handler. The exit flag is tested only
// between signals; the periodic SIGALRM keeps that wait short.
void *_signalHandlerThread(void *)
{
    struct sched_param param = {};
    param.sched_priority = 99;
    // tolerated failure: without the right to real-time scheduling the
    // ticks come at normal priority
    pthread_setschedparam(pthread_self(), SCHED_RR, &param);

    struct itimerval timer = {};
    timer.it_interval.tv_usec = kTickUs;
    // The first expiry must be non-zero too, or the timer stays disarmed whatever the interval.
    // 10000 us gives 100 ticks per second.
    timer.it_value.tv_usec = kTickUs;
    setitimer(ITIMER_REAL, &timer, nullptr);

    sigset_t set;
    blockedSignals(&set);
    while (!IsPlatformExitSignaled()) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0)
            continue;
        switch (sig) {
        case SIGALRM:
            // Ticks that arrive before BreltMainInit has returned are dropped, not saved up.
            if (m_isBreltInitialised)
                timer_process();
            break;
        case SIGUSR1:
            if (m_isBreltInitialised)
                event_trigger(EVENTID_EVENT1);
            break;
        case SIGUSR2:
            if (m_isBreltInitialised)
                event_trigger(EVENTID_EVENT2);
            break;
        case SIGTERM:
            // Only raises the flag. The main thread leaves its loop on seeing it and does the
            // shutdown itself.
            SetPlatformExitCode(0);
            break;
        default:
            printf("\n\nUnhandled Signal %d!!\n\n", sig);
            exit(-1);
        }
    }
    return nullptr;
}

// Fills the whole screen with one colour, on a descriptor of its own.
// Only a 16-bit framebuffer is filled: the map holds exactly the pixels written.
void _lcdFill(U16 colour)
{
    char path[4096];
    if (UnitPath("/dev/fb0", path, sizeof path) == nullptr)
        return;
    int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    struct fb_var_screeninfo info;
    if (FbFillGetScreenInfo(fd, &info) != 0 || info.bits_per_pixel != 16) {
        close(fd);
        return;
    }
    // The cast widens the product before multiplying. 320 x 240 gives 76800 pixels and, at 2 bytes
    // each, a map of 153600 bytes.
    size_t pixels = (size_t)info.xres * info.yres;
    size_t size = pixels * (info.bits_per_pixel / 8);
    void *map = size ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (map == MAP_FAILED) {
        close(fd);
        return;
    }
    // The fill starts at the first row of the memory, so a display panned further down is first
    // moved back to row 0.
    if (info.yoffset != 0) {
        info.yoffset = 0;
        FbFillPan(fd, &info);
    }
    U16 *p = (U16 *)map;
    for (size_t i = 0; i < pixels; i++)
        p[i] = colour;
    munmap(map, size);
    close(fd);
}

// Runs on the main thread after each of the start-up branches, also when BreltMainInit was never
// called. The callbacks come first, while the drivers closed below are still open.
void shutdown(void)
{
    printf("Shutdown...\n");
    DoPlatformShutdownCallbacks();
    lcd_deinit();
    eeprom_deinit();
    buzzer_out(0);
    can_close(CAN_PORT1);
    can_close(CAN_PORT2);
    watchdog_deinit();
}

}  // namespace

// A build number or version that could not be read arrives as 0 and fails the gate.
BOOL PlatformVersionGate(S32 kernelBuild, U32 rootfsVersion)
{
    return (U32)kernelBuild > 100 && rootfsVersion > 99;
}

int PlatformMain(void)
{
    // messages reach a log as they are printed, not when a buffer fills
    setvbuf(stdout, nullptr, _IOLBF, 0);

    if (setpriority(PRIO_PROCESS, 0, -1) != 0)
        printf("ERROR: Failed to set process priority!\n");
    StackTraceInstall();

    sigset_t set;
    blockedSignals(&set);
    // New threads inherit this mask, so it must be set before the first one is created. A thread
    // with SIGTERM unblocked could receive it and end the process without the shutdown.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    if (pthread_create(&m_threadHandle, nullptr, _signalHandlerThread, nullptr) != 0) {
        // without it there are no ticks and SIGTERM could never stop the process
        printf("ERROR: Failed to create signal thread!\n");
        return -1;
    }

    printf("Hardware: %s\nBootloader Version: %u\nKernel Version: %u\nRootFS Version: %u\n",
           GetPlatformProductId() == 0 ? "BreltS" : "BreltW", GetPlatformBootloaderVersion(),
           (unsigned)GetPlatformOSVersion(), GetPlatformRootFSVersion());
    U32 total, free;
    if (GetPlatformMemoryUsage(&total, &free))
        printf("OS Memory: Total %u KB, Free %u KB\n", total >> 10, free >> 10);

    int startFailure = 0;
    if (PlatformVersionGate(GetPlatformOSVersion(), GetPlatformRootFSVersion())) {
        PLATFORMINFO_T info;
        GetPlatformInfo(&info);
        // The size is 0 only when the identity record was read but its product id matches neither
        // known screen. An unreadable record gives 320x240 and starts normally.
        if (info.width == 0 || info.height == 0) {
            // nothing can be drawn on a unit of unknown size
            printf("ERROR: Unknown platform (product id 0x%08X): no screen size, not starting!\n",
                   GetPlatformProductId());
            startFailure = 1;
        } else {
            BreltMainInit();
            // Set after BreltMainInit and before BreltMain, so ticks and events already arrive
            // while BreltMain runs.
            m_isBreltInitialised = 1;
            BreltMain();
            while (!IsPlatformExitSignaled())
                BreltMainLoop();
        }
    } else {
        printf("ERROR: Platform too old (kernel build %d, root file system %u; the unit needs a build above 100 "
               "and a version above 99): the screen blinks red and white until SIGTERM\n",
               (int)GetPlatformOSVersion(), GetPlatformRootFSVersion());
        U16 colour = kRed;
        while (!IsPlatformExitSignaled()) {
            _lcdFill(colour);
            colour = colour == kRed ? kWhite : kRed;
            // SIGTERM is blocked on this thread and does not cut the sleep short; the exit is
            // noticed after at most about half a second.
            usleep(kTooOldBlinkUs);
        }
    }

    shutdown();
    return startFailure ? startFailure : GetPlatformExitCode();
}
