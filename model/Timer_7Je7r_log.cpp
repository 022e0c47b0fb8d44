// The data log's steps of the 5 ms task: log start, eject request, sync.
#include "Timer_7Je7r_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "Timer_7Je7r.h"
#include "Torvyn_Kolvar_V5z.h"
#include "data.h"
#include "eventhandler.h"
#include "filefolder.h"

namespace {

// ---- constants -------------------------------------------------------------------

// The stick's folder under /media is fixed: the stick report is not read.
constexpr const char *kNameFormat = "disk_sda1/Torvyn_v%03.0F_CAN_%08.0F.csv";
constexpr const char *kFolder = "disk_sda1";
static_assert(std::string_view(kNameFormat).starts_with(kFolder) &&
              std::string_view(kNameFormat)[std::string_view(kFolder).size()] == '/');
constexpr real_T kBuildNumber = 667.0;

// ---- file-local state ------------------------------------------------------------

char m_nameText[TIMER_7JE7R_LOG_NAME_SIZE];
S_String m_name = {sizeof m_nameText, m_nameText};
// The clock after the last sync attempt, whatever its result: a sync that
// keeps failing (a stick pulled without an eject) is tried as seldom as
// one that works. RAM LastSync tells the last one that worked.
uint32_T m_lastSyncAttempt = 0;
// Where the log's last whole line ends: the file is cut back to it when a
// line could not be written whole. -1 when it is not known.
S64 m_wholeEnd = -1;
// A failed sync of the log's folder was said; said again only after one
// that worked.
bool m_isFolderSyncFailSaid = false;
// The folder's last sync failed: tried again with the log's syncs.
bool m_isFolderSyncPending = false;
// Where the open log's header goes (the end of its old content), whether
// that content ends inside a line, and whether the header is whole there:
// until it is, no row goes in and the header is tried again.
S64 m_headerStart = 0;
bool m_isTorn = false;
bool m_isHeaderWhole = false;
// Said once a log: its header did not fit, a row did not.
bool m_isHeaderFailSaid = false;
U32 m_rowsDropped = 0;

// ---- file-local functions ----------------------------------------------------------

// Closes the log file if one is open; no file is open afterwards.
void CloseLog(void)
{
    file_type &file = Torvyn_Kolvar_V5z_B.Merge;
    if (file != nullptr) {
        FileClose(file);  // a close that fails leaves nothing to do
        if (m_rowsDropped > 0)
            printf("Log: /media/%s closed, %u rows dropped\n", m_name.string, (unsigned)m_rowsDropped);
    }
    file = nullptr;
    m_isHeaderWhole = false;
    m_rowsDropped = 0;
    RAMVariables.FileOpen = 0;
}

// The name of a new file made durable: its folder synced, again with the
// log's syncs until that works.
void SyncFolder(void)
{
    m_isFolderSyncPending = !FolderSync(FOLDERLOC_MEDIA, kFolder);
    if (!m_isFolderSyncPending) {
        m_isFolderSyncFailSaid = false;
        return;
    }
    if (!m_isFolderSyncFailSaid)
        printf("Log: /media/%s not synced (%s): a power cut may take the new log %s\n", kFolder, strerror(errno),
               m_name.string);
    m_isFolderSyncFailSaid = true;
}

// The open file of a new log: appended to when the name exists, else made.
// Anyone can prepare a stick: a symbolic link there, as the stick's folder
// or with the log's name, is not followed (the open fails). *pIsTorn tells
// an existing file that ends inside a line (a power cut in a row).
file_type OpenLog(const char *name, bool *pIsTorn)
{
    *pIsTorn = false;
    if (!FileExists(FOLDERLOC_MEDIA, name) && !FolderExists(FOLDERLOC_MEDIA, name)) {
        file_type file = FileOpenNoLinks(FOLDERLOC_MEDIA, name, "w");
        if (file != nullptr)
            SyncFolder();
        return file;
    }
    file_type file = FileOpenNoLinks(FOLDERLOC_MEDIA, name, "r+");
    if (file == nullptr)
        return nullptr;
    char last = '\n';
    if (FileSeek(file, -1, FILESEEK_END))  // fails on an empty file: nothing to end
        FileRead(file, &last, 1);
    if (!FileSeek(file, 0, FILESEEK_END)) {
        const int err = errno;
        FileClose(file);  // not at its end: the header would overwrite the old log
        errno = err;
        return nullptr;
    }
    *pIsTorn = last != '\n';
    return file;
}

// The five header lines after the old content, each written, flushed and
// synced. False (errno says why) when one failed: the file is cut back to
// its old content, so no part of a header stays for rows to follow.
bool WriteHeader(file_type file)
{
    const ConstParam_Torvyn_Kolvar_V5z &p = Torvyn_Kolvar_V5z_ConstP;
    const ConstBlockIO_Torvyn_Kolvar_V5z &c = Torvyn_Kolvar_V5z_ConstB;
    const struct {
        const uint8_T *text;
        uint32_T length, size;
    } lines[] = {
        {p.Constant2_Value_h, c.Width_i, sizeof p.Constant2_Value_h},
        {p.Constant6_Value_e, c.Width2_m, sizeof p.Constant6_Value_e},
        {p.Constant6_Value_i, c.Width2_e, sizeof p.Constant6_Value_i},
        {p.Constant7_Value_f, c.Width3_g, sizeof p.Constant7_Value_f},
        {p.Constant7_Value_i, c.Width3_o, sizeof p.Constant7_Value_i},
    };
    // what an earlier try left goes first
    if (!FileTruncate(file, m_headerStart))
        return false;
    m_wholeEnd = m_headerStart;
    // a last line cut by a power cut is ended first: the header on a line of its own
    bool isWhole = !m_isTorn || Timer_7Je7r_LogWrite(file, "\n", 1);
    for (size_t i = 0; isWhole && i < std::size(lines); ++i) {
        const uint32_T length = lines[i].length < lines[i].size ? lines[i].length : lines[i].size;
        isWhole = Timer_7Je7r_LogWrite(file, lines[i].text, length) && FileSync(file);
    }
    if (isWhole)
        return true;
    const int err = errno;
    FileTruncate(file, m_headerStart);
    m_wholeEnd = m_headerStart;
    errno = err;
    return false;
}

// The header tried (again): once it is whole the log is open and rows go
// in; until then the first failure of the log is said.
void TryHeader(file_type file)
{
    RAMVariables_T &ram = RAMVariables;
    if (!WriteHeader(file)) {
        if (!m_isHeaderFailSaid)
            printf("Log: /media/%s header not written (%s): tried again every 0.5 s, no rows until it is whole\n",
                   m_name.string, strerror(errno));
        m_isHeaderFailSaid = true;
        return;
    }
    m_isHeaderWhole = true;
    ram.LoggingActive = 1;
    ram.SyncCount = 0;
    ram.FileOpen_Success = 1;
}

// Why a log did not start: what stands at its name, else the error.
void SayNotOpened(int err)
{
    const char *kind = FileKind(FOLDERLOC_MEDIA, m_name.string);
    if (kind != nullptr)
        printf("Log: /media/%s not opened (it is %s): no log, its number is used up\n", m_name.string, kind);
    else
        printf("Log: /media/%s not opened (%s): no log, its number is used up\n", m_name.string, strerror(err));
}

void StartLog(void)
{
    RAMVariables_T &ram = RAMVariables;
    EEVariables_T &ee = EEVariables_RAMShadow;
    const uint32_T n = ee.LogNumber + 1;  // 4294967295 + 1 is 0
    CloseLog();  // the previous log's file, whatever RAM FileOpen says
    snprintf(m_name.string, m_name.size - 1, kNameFormat, kBuildNumber, static_cast<real_T>(n));
    ram.LoggingActive = 0;
    ram.FileOpen_Success = 0;
    ee.LogNumber = n;
    m_isHeaderFailSaid = false;
    file_type file = OpenLog(m_name.string, &m_isTorn);
    Torvyn_Kolvar_V5z_B.Merge = file;
    if (file == nullptr) {
        SayNotOpened(errno);
        return;
    }
    ram.FileOpen = 1;  // closed by the eject from now on, whole header or not
    m_headerStart = FilePosition(file);
    TryHeader(file);
    if (!m_isHeaderWhole)
        m_lastSyncAttempt = Timer_7Je7r_Now();  // the next try with the next sync
}

void HandleEject(void)
{
    RAMVariables_T &ram = RAMVariables;
    if (!ram.USER_Eject_Bool)
        return;
    ram.LoggingActive = 0;
    CloseLog();
    EventHandlerUSBStickEject();
    // taken once asked (or with no stick to eject): the next stick and the
    // next log are not ejected at once; a stick still INSERTED is asked again
    if (!EventHandlerIsUSBStickInserted())
        ram.USER_Eject_Bool = 0;
}

}  // namespace

// ---- public functions ----------------------------------------------------------------

void Timer_7Je7r_LogControl(void)
{
    BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    ZCSigState &edge = Torvyn_Kolvar_V5z_PrevZCSigState.LogWrite_Trig_ZCE;
    const bool isInserted = EventHandlerIsUSBStickInserted();
    b.LogicalOperator = b.Start_Log && isInserted ? 1 : 0;
    if (b.LogicalOperator && edge != 1)
        StartLog();
    edge = b.LogicalOperator ? 1 : 0;
    HandleEject();
}

void Timer_7Je7r_LogSync(uint32_T now, uint32_T prevNow)
{
    RAMVariables_T &ram = RAMVariables;
    const file_type file = Torvyn_Kolvar_V5z_B.Merge;
    if (file == nullptr || (!ram.LoggingActive && m_isHeaderWhole))
        return;
    const uint32_T sinceAttempt = now - m_lastSyncAttempt;
    if (sinceAttempt <= TIMER_7JE7R_LOG_SYNC_MS && prevNow <= now)
        return;
    if (m_isFolderSyncPending)
        SyncFolder();
    if (!m_isHeaderWhole) {
        TryHeader(file);  // synced line by line
        m_lastSyncAttempt = Timer_7Je7r_Now();
        return;
    }
    const BOOL isSynced = FileSync(file);
    m_lastSyncAttempt = Timer_7Je7r_Now();
    if (isSynced) {
        ram.SyncCount += 1;
        ram.LastSync = m_lastSyncAttempt;
    }
    ram.SyncAttempts += 1;
}

bool Timer_7Je7r_LogWrite(file_type file, const void *text, U32 length)
{
    const bool isWritten = FileWrite(file, text, length) == length;
    if (FileFlush(file) && isWritten) {
        m_wholeEnd = FilePosition(file);
        return true;
    }
    // a full stick took part of the line: cut it off, so the next line
    // starts a line of its own when space comes back
    const int err = errno;
    if (m_wholeEnd >= 0)
        FileTruncate(file, m_wholeEnd);
    errno = err;
    return false;
}

bool Timer_7Je7r_LogIsOpen(void)
{
    return Torvyn_Kolvar_V5z_B.Merge != nullptr && m_isHeaderWhole;
}

void Timer_7Je7r_LogRow(const void *text, U32 length)
{
    if (!Timer_7Je7r_LogIsOpen() || Timer_7Je7r_LogWrite(Torvyn_Kolvar_V5z_B.Merge, text, length))
        return;
    if (m_rowsDropped == 0)
        printf("Log: /media/%s row not written (%s): the rows that do not fit are dropped and counted\n",
               m_name.string, strerror(errno));
    m_rowsDropped += 1;
}

void Timer_7Je7r_LogInit(void)
{
    m_lastSyncAttempt = 0;
    m_wholeEnd = -1;
    m_isFolderSyncFailSaid = false;
    m_isFolderSyncPending = false;
    m_headerStart = 0;
    m_isTorn = false;
    m_isHeaderWhole = false;
    m_isHeaderFailSaid = false;
    m_rowsDropped = 0;
}

const char *Timer_7Je7r_LogName(void)
{
    return m_name.string;
}
