// The hardware watchdog.
#include "watchdog_drv.h"

#include <cstdlib>
#include <linux/watchdog.h>

#include "unit_path.h"
#include "watchdog_dev.h"

namespace {

// Holds one descriptor for the hardware watchdog and arms, feeds, switches and closes it through
// the WatchdogDev calls. watchdog_init opens the device; the functions that send requests test
// m_fileHandle first and return when it is negative. m_bWatchdogEnabled follows the card's on/off
// option and gates the keep-alives, while the boot status is fetched once per init and then
// answered from memory.
constexpr const char *kWatchdogPath = "/dev/watchdog";
constexpr int kTimeoutSeconds = 3;

int m_fileHandle = -1;
U32 m_bWatchdogCausedReset = 0;
U32 m_bWatchdogEnabled = 0;

}  // namespace

void watchdog_init(void)
{
    if (getenv("WATCHDOG_OFF") != nullptr)
        return;
    if (m_fileHandle >= 0) {
        // A repeated init gives up the old descriptor first. The "V" tells a driver with magic
        // close that closing is intended, so the timer does not run on towards a reset.
        WatchdogDevWrite(m_fileHandle, "V", 1);
        WatchdogDevClose(m_fileHandle);
        m_fileHandle = -1;
    }
    char real[4096];
    if (UnitPath(kWatchdogPath, real, sizeof real) == nullptr)
        return;
    m_fileHandle = WatchdogDevOpen(real);
    if (m_fileHandle < 0) {
        m_fileHandle = -1;
        return;
    }
    int status = 0;
    // If the request fails, the flag keeps its earlier value.
    if (WatchdogDevIoctl(m_fileHandle, WDIOC_GETBOOTSTATUS, &status) == 0)
        m_bWatchdogCausedReset = status != 0;
    int timeout = kTimeoutSeconds;
    WatchdogDevIoctl(m_fileHandle, WDIOC_SETTIMEOUT, &timeout);
    int options = WDIOS_ENABLECARD;
    WatchdogDevIoctl(m_fileHandle, WDIOC_SETOPTIONS, &options);
    m_bWatchdogEnabled = 1;
    int dummy = 0;
    WatchdogDevIoctl(m_fileHandle, WDIOC_KEEPALIVE, &dummy);
}

void watchdog_deinit(void)
{
    if (m_fileHandle < 0)
        return;
    WatchdogDevWrite(m_fileHandle, "V", 1);
    WatchdogDevClose(m_fileHandle);
    m_fileHandle = -1;
}

void watchdog_refresh(void)
{
    // While the card is switched off this sends nothing, so a main loop can go on calling it.
    if (m_fileHandle < 0 || !m_bWatchdogEnabled)
        return;
    int dummy = 0;
    WatchdogDevIoctl(m_fileHandle, WDIOC_KEEPALIVE, &dummy);
}

void watchdog_enable(U32 on)
{
    if (m_fileHandle < 0)
        return;
    int options = on ? WDIOS_ENABLECARD : WDIOS_DISABLECARD;
    WatchdogDevIoctl(m_fileHandle, WDIOC_SETOPTIONS, &options);
    m_bWatchdogEnabled = on ? 1 : 0;
}

BOOL watchdog_is_enabled(void)
{
    return m_bWatchdogEnabled;
}

void watchdog_set_timeout_seconds(U32 seconds)
{
    if (m_fileHandle < 0)
        return;
    // The request takes a signed int: 0x80000000 would turn negative and is sent as 0x7FFFFFFF.
    int timeout = seconds == 0 ? 1 : (int)(seconds > 0x7FFFFFFF ? 0x7FFFFFFF : seconds);
    WatchdogDevIoctl(m_fileHandle, WDIOC_SETTIMEOUT, &timeout);
}

U32 watchdog_get_timeout_seconds(void)
{
    if (m_fileHandle < 0)
        return 0;
    int timeout = 0;
    if (WatchdogDevIoctl(m_fileHandle, WDIOC_GETTIMEOUT, &timeout) != 0)
        return 0;
    return (U32)timeout;
}

BOOL watchdog_caused_last_reset(void)
{
    return m_bWatchdogCausedReset;
}
