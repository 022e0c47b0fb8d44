// The data log's steps of the 5 ms task: log start, eject request, sync;
// the file work is asked of the log's writer.
#include "Timer_7Je7r_log.h"

#include <cstdio>

#include "Timer_7Je7r.h"
#include "Timer_7Je7r_logfile.h"
#include "Torvyn_Kolvar_V5z.h"
#include "data.h"
#include "eventhandler.h"
#include "platform_sysinfo.h"

namespace {

// ---- constants -------------------------------------------------------------------

// The stick's folder under /media is fixed: the stick report is not read.
constexpr const char *kNameFormat = "disk_sda1/Torvyn_v%03.0F_CAN_%08.0F.csv";
constexpr real_T kBuildNumber = 667.0;

// ---- file-local state (the task's) --------------------------------------------------

char m_nameText[TIMER_7JE7R_LOG_NAME_SIZE];
S_String m_name = {sizeof m_nameText, m_nameText};
// The clock after the last sync request: a sync that keeps failing (a stick
// pulled without an eject) is tried as seldom as one that works. RAM
// LastSync tells the last one that worked.
uint32_T m_lastSyncAttempt = 0;
// The current log (counted up by each start) and whether the writer holds
// or is to open its file, and has its whole header in it, as it reported.
U32 m_log = 0;
bool m_isHeld = false;
bool m_isHeaderWhole = false;
// Rows of the current log the writer's queue had no room for; the first
// is said.
U32 m_rowsDropped = 0;
// The writer's sync counts taken into the RAM counters so far.
U32 m_syncAttemptsTaken = 0;
U32 m_syncsDoneTaken = 0;
// The eject waits for the writer to close log m_closingLog, asked at
// m_closeAskedAt.
bool m_isClosing = false;
U32 m_closingLog = 0;
uint32_T m_closeAskedAt = 0;
// No run has seen the log condition low yet: a condition true now starts
// no log (the edge state starts high), which is said once.
bool m_isFirstHigh = true;

// ---- file-local functions ----------------------------------------------------------

// The current log left: no row or sync is asked for it any more. The rows
// it dropped, for the request that closes its file.
U32 LeaveLog(void)
{
    const U32 dropped = m_rowsDropped;
    Torvyn_Kolvar_V5z_B.Merge = nullptr;
    m_isHeld = false;
    m_isHeaderWhole = false;
    m_rowsDropped = 0;
    RAMVariables.FileOpen = 0;
    return dropped;
}

void StartLog(void)
{
    RAMVariables_T &ram = RAMVariables;
    EEVariables_T &ee = EEVariables_RAMShadow;
    const uint32_T n = ee.LogNumber + 1;  // 4294967295 + 1 is 0
    const U32 dropped = LeaveLog();  // the previous log's file, whatever RAM FileOpen says
    snprintf(m_name.string, m_name.size - 1, kNameFormat, kBuildNumber, static_cast<real_T>(n));
    ram.LoggingActive = 0;
    ram.FileOpen_Success = 0;
    ee.LogNumber = n;
    m_log += 1;
    m_isHeld = LogFileStart(m_log, m_name.string, dropped);
    if (!m_isHeld)
        printf("Log: /media/%s not opened (the log's writer takes no more: the stick does not answer): no log, its "
               "number is used up\n",
               m_name.string);
}

void HandleEject(void)
{
    RAMVariables_T &ram = RAMVariables;
    if (!ram.USER_Eject_Bool)
        return;
    ram.LoggingActive = 0;
    if (m_isHeld) {
        const U32 dropped = LeaveLog();
        if (!m_isClosing)
            m_closeAskedAt = Timer_7Je7r_Now();
        m_isClosing = true;
        m_closingLog = m_log;  // closed once the writer closed this one: it takes them in turn
        if (!LogFileClose(dropped))
            m_closeAskedAt -= TIMER_7JE7R_LOG_CLOSE_MS;  // no room: the writer does not answer
        return;  // its report looked at from the next run on, however fast the writer is
    }
    ram.FileOpen = 0;
    if (m_isClosing) {
        LOGFILE_REPORT_T r;
        LogFileGetReport(&r);
        const bool isClosed = r.log == m_closingLog && (r.state == LOGFILE_CLOSED || r.state == LOGFILE_FAILED);
        if (!isClosed && Timer_7Je7r_Now() - m_closeAskedAt < TIMER_7JE7R_LOG_CLOSE_MS)
            return;  // the stick is asked once the file is closed
        if (isClosed)
            printf("Log: /media/%s closed for the eject\n", m_name.string);
        else
            printf("Log: /media/%s not closed within %u ms (the stick does not answer): the stick is asked to eject "
                   "all the same\n",
                   m_name.string, (unsigned)TIMER_7JE7R_LOG_CLOSE_MS);
        m_isClosing = false;
    }
    EventHandlerUSBStickEject();
    // taken once asked (or with no stick to eject): the next stick and the
    // next log are not ejected at once; a stick still INSERTED is asked again
    if (!EventHandlerIsUSBStickInserted())
        ram.USER_Eject_Bool = 0;
}

}  // namespace

// ---- public functions ----------------------------------------------------------------

void Timer_7Je7r_LogTakeReport(void)
{
    RAMVariables_T &ram = RAMVariables;
    LOGFILE_REPORT_T r;
    LogFileGetReport(&r);
    ram.SyncAttempts += r.syncAttempts - m_syncAttemptsTaken;
    if (r.syncsDone != m_syncsDoneTaken) {
        ram.SyncCount += r.syncsDone - m_syncsDoneTaken;
        ram.LastSync = Timer_7Je7r_Now();
    }
    m_syncAttemptsTaken = r.syncAttempts;
    m_syncsDoneTaken = r.syncsDone;
    if (!m_isHeld || r.log != m_log)
        return;
    file_type &file = Torvyn_Kolvar_V5z_B.Merge;
    if (r.state == LOGFILE_FAILED) {
        LeaveLog();
    } else if (r.state == LOGFILE_HELD && file == nullptr) {
        file = r.file;
        ram.FileOpen = 1;  // closed by the eject from now on, whole header or not
        m_lastSyncAttempt = Timer_7Je7r_Now();  // the header's next try with the next sync
    } else if (r.state == LOGFILE_WHOLE && !m_isHeaderWhole) {
        file = r.file;
        ram.FileOpen = 1;
        m_isHeaderWhole = true;
        ram.LoggingActive = 1;
        ram.SyncCount = 0;
        ram.FileOpen_Success = 1;
    }
}

void Timer_7Je7r_LogControl(void)
{
    BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    ZCSigState &edge = Torvyn_Kolvar_V5z_PrevZCSigState.LogWrite_Trig_ZCE;
    Timer_7Je7r_LogTakeReport();
    const bool isInserted = EventHandlerIsUSBStickInserted();
    b.LogicalOperator = b.Start_Log && isInserted ? 1 : 0;
    if (b.LogicalOperator && edge == 1 && m_isFirstHigh)
        printf("Log: the stick is in and the logging bit on from the start: no log until the stick is pulled and put "
               "back or the bit goes off and on\n");
    m_isFirstHigh = false;
    if (b.LogicalOperator && edge != 1)
        StartLog();
    edge = b.LogicalOperator ? 1 : 0;
    HandleEject();
}

void Timer_7Je7r_LogSync(uint32_T now, uint32_T prevNow)
{
    const RAMVariables_T &ram = RAMVariables;
    Timer_7Je7r_LogTakeReport();
    if (Torvyn_Kolvar_V5z_B.Merge == nullptr || (!ram.LoggingActive && m_isHeaderWhole))
        return;
    const uint32_T sinceAttempt = now - m_lastSyncAttempt;
    if (sinceAttempt <= TIMER_7JE7R_LOG_SYNC_MS && prevNow <= now)
        return;
    LogFileSync();  // or the header tried again, while it is not whole
    m_lastSyncAttempt = Timer_7Je7r_Now();
}

bool Timer_7Je7r_LogIsOpen(void)
{
    return Torvyn_Kolvar_V5z_B.Merge != nullptr && m_isHeaderWhole;
}

void Timer_7Je7r_LogRow(const void *text, U32 length)
{
    if (!Timer_7Je7r_LogIsOpen() || LogFileRow(text, length))
        return;
    if (m_rowsDropped == 0)
        printf("Log: /media/%s row not handed to the writer (the stick does not keep up): the rows that do not fit "
               "are dropped and counted\n",
               m_name.string);
    m_rowsDropped += 1;
}

void Timer_7Je7r_LogInit(void)
{
    static bool s_isStopRegistered = false;
    Torvyn_Kolvar_V5z_B.Merge = nullptr;
    m_lastSyncAttempt = 0;
    m_isHeld = false;
    m_isHeaderWhole = false;
    m_rowsDropped = 0;
    m_syncAttemptsTaken = 0;
    m_syncsDoneTaken = 0;
    m_isClosing = false;
    m_isFirstHigh = true;
    LogFileInit();
    if (!s_isStopRegistered)
        s_isStopRegistered = PlatformShutdownRegisterCallback(Timer_7Je7r_LogStop);
}

void Timer_7Je7r_LogStop(void)
{
    LogFileStop(TIMER_7JE7R_LOG_CLOSE_MS, LeaveLog());
}

BOOL Timer_7Je7r_LogSettle(U32 boundMs)
{
    const BOOL isDone = LogFileSettle(boundMs);
    Timer_7Je7r_LogTakeReport();
    return isDone;
}

const char *Timer_7Je7r_LogName(void)
{
    return m_name.string;
}
