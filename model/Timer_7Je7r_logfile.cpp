// The data log's file work on its writer thread.
#include "Timer_7Je7r_logfile.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "Timer_7Je7r_log.h"
#include "Timer_aUXrF.h"
#include "Torvyn_Kolvar_V5z.h"
#include "multithread.h"

namespace {

// ---- constants -------------------------------------------------------------------

enum LOGFILE_KIND_T : U32 { KIND_START = 1, KIND_ROW = 2, KIND_SYNC = 3, KIND_CLOSE = 4 };
// A queued request: its kind and the length of what follows.
struct LOGFILE_RECORD_T {
    U32 kind;
    U32 length;
};
// Left free by rows, for the starts, closes and syncs.
constexpr U32 kControlRoom = 1024;
constexpr U32 kNameMax = 64;
// The five header lines, the model's constant parameters and nothing else.
constexpr U32 kHeaderBytes = sizeof(ConstParam_Torvyn_Kolvar_V5z);
static_assert(kHeaderBytes == sizeof ConstParam_Torvyn_Kolvar_V5z::Constant2_Value_h +
                                  sizeof ConstParam_Torvyn_Kolvar_V5z::Constant6_Value_e +
                                  sizeof ConstParam_Torvyn_Kolvar_V5z::Constant6_Value_i +
                                  sizeof ConstParam_Torvyn_Kolvar_V5z::Constant7_Value_f +
                                  sizeof ConstParam_Torvyn_Kolvar_V5z::Constant7_Value_i);

// ---- state shared with the task, guarded by m_mutex ---------------------------------

MUTEXHANDLE_T m_mutex = nullptr;
EVENTHANDLE_T m_event = nullptr;     // wakes the writer (auto-reset)
EVENTHANDLE_T m_finished = nullptr;  // the writer has ended (manual reset)
THREADHANDLE_T m_threadHandle = nullptr;
U8 m_queue[TIMER_7JE7R_LOGFILE_QUEUE_BYTES];
U32 m_head = 0;  // where the oldest request begins
U32 m_used = 0;
BOOL m_isRunning = FALSE;   // requests are taken
BOOL m_isBusy = FALSE;      // the writer works on a request it took
BOOL m_isSyncQueued = FALSE;
LOGFILE_REPORT_T m_report = {};
// Rows of the open log the writer could not write (a full stick), and those
// the task dropped that the stop's close says.
U32 m_rowsDropped = 0;
U32 m_stopDropped = 0;

// ---- used by the writer thread only -------------------------------------------------

U8 m_record[sizeof(LOGFILE_RECORD_T) + TIMER_AUXRF_ROW_CHARS + kNameMax];
char m_header[kHeaderBytes];  // the header as it is written
U32 m_headerLength = 0;
char m_tail[kHeaderBytes];
FILE_T *m_file = nullptr;
char m_name[kNameMax];
// Where the log's last whole line ends: the file is cut back to it when a
// line could not be written whole. -1 when it is not known.
S64 m_wholeEnd = -1;
// Where the open log's header goes (the end of its old content), whether
// that content ends inside a line, and whether the header is whole there:
// until it is, no row goes in and the header is tried again.
S64 m_headerStart = 0;
bool m_isTorn = false;
bool m_isHeaderWhole = false;
// Said once a log: its header did not fit.
bool m_isHeaderFailSaid = false;
// A failed sync of the log's folder was said; said again only after one
// that worked. The folder's last sync failed: tried again with the syncs.
bool m_isFolderSyncFailSaid = false;
bool m_isFolderSyncPending = false;
char m_folder[kNameMax];

// ---- the queue ------------------------------------------------------------------------

void _Lock(void)
{
    MutexLock(&m_mutex);
}

void _Unlock(void)
{
    MutexUnlock(&m_mutex);
}

void _CopyIn(U32 at, const void *data, U32 length)
{
    if (length == 0)
        return;  // data may be null then
    const U32 first = length < TIMER_7JE7R_LOGFILE_QUEUE_BYTES - at ? length : TIMER_7JE7R_LOGFILE_QUEUE_BYTES - at;
    memcpy(m_queue + at, data, first);
    memcpy(m_queue, static_cast<const U8 *>(data) + first, length - first);
}

void _CopyOut(U32 at, void *data, U32 length)
{
    const U32 first = length < TIMER_7JE7R_LOGFILE_QUEUE_BYTES - at ? length : TIMER_7JE7R_LOGFILE_QUEUE_BYTES - at;
    memcpy(data, m_queue + at, first);
    memcpy(static_cast<U8 *>(data) + first, m_queue, length - first);
}

// A request in the queue (the lock held): whole or not at all.
BOOL _Push(U32 kind, const void *a, U32 aLength, const void *b, U32 bLength)
{
    const LOGFILE_RECORD_T record = {kind, aLength + bLength};
    const U32 need = (U32)sizeof record + record.length;
    const U32 room = TIMER_7JE7R_LOGFILE_QUEUE_BYTES - m_used;
    if (!m_isRunning || need > room || (kind == KIND_ROW && room - need < kControlRoom))
        return FALSE;
    U32 at = (m_head + m_used) % TIMER_7JE7R_LOGFILE_QUEUE_BYTES;
    _CopyIn(at, &record, sizeof record);
    at = (at + (U32)sizeof record) % TIMER_7JE7R_LOGFILE_QUEUE_BYTES;
    _CopyIn(at, a, aLength);
    at = (at + aLength) % TIMER_7JE7R_LOGFILE_QUEUE_BYTES;
    _CopyIn(at, b, bLength);
    m_used += need;
    return TRUE;
}

BOOL _Request(U32 kind, const void *a, U32 aLength, const void *b, U32 bLength)
{
    if (m_mutex == nullptr)
        return FALSE;
    _Lock();
    const BOOL isQueued = _Push(kind, a, aLength, b, bLength);
    _Unlock();
    if (isQueued)
        EventSignal(&m_event);
    return isQueued;
}

// The oldest request taken out of the queue (the lock held): its record,
// and where its body begins (still there until the next request goes in).
LOGFILE_RECORD_T _Take(U32 *pBody)
{
    LOGFILE_RECORD_T record;
    _CopyOut(m_head, &record, sizeof record);
    *pBody = (m_head + (U32)sizeof record) % TIMER_7JE7R_LOGFILE_QUEUE_BYTES;
    m_head = (*pBody + record.length) % TIMER_7JE7R_LOGFILE_QUEUE_BYTES;
    m_used -= (U32)sizeof record + record.length;
    if (record.kind == KIND_SYNC)
        m_isSyncQueued = FALSE;
    return record;
}

// The oldest request into m_record (the lock held); its kind.
U32 _Pop(U32 *pLength)
{
    U32 body;
    const LOGFILE_RECORD_T record = _Take(&body);
    _CopyOut(body, m_record, record.length);
    *pLength = record.length;
    return record.kind;
}

void _Report(U32 log, LOGFILE_STATE_T state, FILE_T *file)
{
    _Lock();
    m_report.log = log;
    m_report.state = state;
    m_report.file = file;
    _Unlock();
}

// ---- the file work (writer thread) ------------------------------------------------------

// Closes the log file if one is open, saying the rows its log dropped.
void _CloseFile(U32 queueDropped)
{
    if (m_file == nullptr)
        return;
    FileClose(m_file);  // a close that fails leaves nothing to do
    _Lock();
    const U32 dropped = m_rowsDropped + queueDropped;
    m_rowsDropped = 0;
    _Unlock();
    if (dropped > 0)
        printf("Log: /media/%s closed, %u rows dropped\n", m_name, (unsigned)dropped);
    m_file = nullptr;
    m_isHeaderWhole = false;
}

// The name of a new file made durable: its folder synced, again with the
// log's syncs until that works.
void _SyncFolder(void)
{
    m_isFolderSyncPending = !FolderSync(FOLDERLOC_MEDIA, m_folder);
    if (!m_isFolderSyncPending) {
        m_isFolderSyncFailSaid = false;
        return;
    }
    if (!m_isFolderSyncFailSaid)
        printf("Log: /media/%s not synced (%s): a power cut may take the new log %s\n", m_folder, strerror(errno),
               m_name);
    m_isFolderSyncFailSaid = true;
}

// Where a header cut off at the end of a file of `size` bytes begins (a
// kill or a power cut among its line syncs): a line start after which the
// file holds less than a whole header and nothing else; -1 when it ends
// otherwise. The file's position is left anywhere.
S64 _HeaderFragmentAt(FILE_T *file, S64 size)
{
    const U32 window = size < (S64)kHeaderBytes ? (U32)size : kHeaderBytes;
    if (window == 0 || !FileSeek(file, -(S32)window, FILESEEK_END) || FileRead(file, m_tail, window) != window)
        return -1;
    for (U32 i = 0; i < window; ++i) {
        const bool isLineStart = i > 0 ? m_tail[i - 1] == '\n' : (S64)window == size;
        if (isLineStart && window - i < m_headerLength && memcmp(m_tail + i, m_header, window - i) == 0)
            return size - window + i;
    }
    return -1;
}

// A header line as it is written: its text and length (its width, at most
// the text's size).
struct HEADER_LINE_T {
    const uint8_T *text;
    uint32_T length;
};

std::array<HEADER_LINE_T, 5> _HeaderLines(void)
{
    const ConstParam_Torvyn_Kolvar_V5z &p = Torvyn_Kolvar_V5z_ConstP;
    const ConstBlockIO_Torvyn_Kolvar_V5z &c = Torvyn_Kolvar_V5z_ConstB;
    const auto line = [](const auto &text, uint32_T width) {
        return HEADER_LINE_T{text, width < sizeof text ? width : (uint32_T)sizeof text};
    };
    return {line(p.Constant2_Value_h, c.Width_i), line(p.Constant6_Value_e, c.Width2_m),
            line(p.Constant6_Value_i, c.Width2_e), line(p.Constant7_Value_f, c.Width3_g),
            line(p.Constant7_Value_i, c.Width3_o)};
}

// The open file of a new log: appended to when the name exists, else made.
// Anyone can prepare a stick: a symbolic link there, as the stick's folder
// or with the log's name, is not followed (the open fails). A header cut
// off at the end of an existing file goes first; m_isTorn tells one that
// ends inside a line (a power cut in a row).
FILE_T *_OpenNoLinks(const char *mode)
{
    FILE_T *file = FileOpenNoLinks(FOLDERLOC_MEDIA, m_name, mode);
    // no buffer: each line goes to the file from the writer's own copy, and
    // the stream holds nothing that the program's end would flush under a
    // writer the stick holds
    if (file != nullptr)
        setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

FILE_T *_OpenLog(void)
{
    m_isTorn = false;
    if (!FileExists(FOLDERLOC_MEDIA, m_name) && !FolderExists(FOLDERLOC_MEDIA, m_name)) {
        FILE_T *file = _OpenNoLinks("w");
        if (file != nullptr)
            _SyncFolder();
        return file;
    }
    FILE_T *file = _OpenNoLinks("r+");
    if (file == nullptr)
        return nullptr;
    // not at its end, the header would overwrite the old log
    bool isThere = FileSeek(file, 0, FILESEEK_END);
    const S64 size = FilePosition(file);
    const S64 fragment = isThere && size > 0 ? _HeaderFragmentAt(file, size) : -1;
    if (fragment >= 0) {
        isThere = FileTruncate(file, fragment);
    } else if (isThere && size > 0) {
        char last = '\n';
        if (FileSeek(file, -1, FILESEEK_END))
            FileRead(file, &last, 1);
        m_isTorn = last != '\n';
        isThere = FileSeek(file, 0, FILESEEK_END);
    }
    if (!isThere) {
        const int err = errno;
        FileClose(file);
        errno = err;
        return nullptr;
    }
    return file;
}

// The five header lines after the old content, each written, flushed and
// synced. False (errno says why) when one failed: the file is cut back to
// its old content, so no part of a header stays for rows to follow.
bool _WriteHeader(void)
{
    const std::array<HEADER_LINE_T, 5> lines = _HeaderLines();
    // what an earlier try left goes first
    if (!FileTruncate(m_file, m_headerStart))
        return false;
    m_wholeEnd = m_headerStart;
    // a last line cut by a power cut is ended first: the header on a line of its own
    bool isWhole = !m_isTorn || LogFileWrite(m_file, "\n", 1);
    for (size_t i = 0; isWhole && i < lines.size(); ++i)
        isWhole = LogFileWrite(m_file, lines[i].text, lines[i].length) && FileSync(m_file);
    if (isWhole)
        return true;
    const int err = errno;
    FileTruncate(m_file, m_headerStart);
    m_wholeEnd = m_headerStart;
    errno = err;
    return false;
}

// The header tried (again): once it is whole the log is open and rows go
// in; until then the first failure of the log is said.
void _TryHeader(U32 log)
{
    if (!_WriteHeader()) {
        if (!m_isHeaderFailSaid)
            printf("Log: /media/%s header not written (%s): tried again every 0.5 s, no rows until it is whole\n",
                   m_name, strerror(errno));
        m_isHeaderFailSaid = true;
        _Report(log, LOGFILE_HELD, m_file);
        return;
    }
    m_isHeaderWhole = true;
    _Report(log, LOGFILE_WHOLE, m_file);
}

// Why a log did not start: what stands at its name, else the error.
void _SayNotOpened(int err)
{
    const char *kind = FileKind(FOLDERLOC_MEDIA, m_name);
    if (kind != nullptr)
        printf("Log: /media/%s not opened (it is %s): no log, its number is used up\n", m_name, kind);
    else
        printf("Log: /media/%s not opened (%s): no log, its number is used up\n", m_name, strerror(err));
}

U32 m_log = 0;  // the log of the writer's file

void _Start(const U8 *body, U32 length)
{
    U32 log, dropped;
    memcpy(&log, body, sizeof log);
    memcpy(&dropped, body + sizeof log, sizeof dropped);
    _CloseFile(dropped);
    const U32 nameLength = length - (U32)(sizeof log + sizeof dropped);
    memcpy(m_name, body + sizeof log + sizeof dropped, nameLength);
    m_name[nameLength < kNameMax ? nameLength : kNameMax - 1] = '\0';
    const char *slash = strrchr(m_name, '/');
    const size_t folderLength = slash != nullptr ? (size_t)(slash - m_name) : 0;
    memcpy(m_folder, m_name, folderLength);
    m_folder[folderLength] = '\0';
    m_log = log;
    m_isHeaderFailSaid = false;
    m_wholeEnd = -1;
    m_file = _OpenLog();
    if (m_file == nullptr) {
        _SayNotOpened(errno);
        _Report(log, LOGFILE_FAILED, nullptr);
        return;
    }
    m_headerStart = FilePosition(m_file);
    _TryHeader(log);
}

void _Row(const U8 *text, U32 length)
{
    if (m_file == nullptr || !m_isHeaderWhole || LogFileWrite(m_file, text, length))
        return;
    const int err = errno;
    _Lock();
    const bool isFirst = m_rowsDropped == 0;
    m_rowsDropped += 1;
    _Unlock();
    if (isFirst)
        printf("Log: /media/%s row not written (%s): the rows that do not fit are dropped and counted\n", m_name,
               strerror(err));
}

void _Sync(void)
{
    if (m_isFolderSyncPending)
        _SyncFolder();
    if (m_file == nullptr)
        return;
    if (!m_isHeaderWhole) {
        _TryHeader(m_log);  // synced line by line
        return;
    }
    const BOOL isSynced = FileSync(m_file);
    _Lock();
    m_report.syncAttempts += 1;
    m_report.syncsDone += isSynced ? 1 : 0;
    _Unlock();
}

void _Close(const U8 *body)
{
    U32 dropped;
    memcpy(&dropped, body, sizeof dropped);
    const bool wasOpen = m_file != nullptr;
    _CloseFile(dropped);
    if (wasOpen)
        _Report(m_log, LOGFILE_CLOSED, nullptr);
}

void *_LogFileThread(THREADHANDLE_T *, void *)
{
    for (;;) {
        _Lock();
        m_isBusy = FALSE;
        while (m_used == 0 && m_isRunning) {
            _Unlock();
            EventWait(&m_event);
            _Lock();
        }
        if (m_used == 0) {
            _Unlock();
            break;
        }
        U32 length = 0;
        const U32 kind = _Pop(&length);
        m_isBusy = TRUE;
        _Unlock();
        switch (kind) {
        case KIND_START:
            _Start(m_record, length);
            break;
        case KIND_ROW:
            _Row(m_record, length);
            break;
        case KIND_SYNC:
            _Sync();
            break;
        default:
            _Close(m_record);
            break;
        }
    }
    _Lock();
    const U32 dropped = m_stopDropped;
    m_stopDropped = 0;
    _Unlock();
    _CloseFile(dropped);
    EventSignal(&m_finished);
    return nullptr;
}

// What is queued, taken out unwritten (the lock held; m_record stays the
// writer's): the rows, and those the starts and closes in it would have
// said as dropped.
U32 _DropQueued(void)
{
    U32 rows = 0;
    while (m_used > 0) {
        U32 body;
        const LOGFILE_RECORD_T record = _Take(&body);
        U32 dropped = record.kind == KIND_ROW ? 1 : 0;
        if (record.kind == KIND_START || record.kind == KIND_CLOSE)
            _CopyOut((body + (record.kind == KIND_START ? (U32)sizeof(U32) : 0)) % TIMER_7JE7R_LOGFILE_QUEUE_BYTES,
                     &dropped, sizeof dropped);
        rows += dropped;
    }
    return rows;
}

}  // namespace

// ---- public functions ----------------------------------------------------------------

BOOL LogFileInit(void)
{
    if (!LogFileStop(TIMER_7JE7R_LOG_CLOSE_MS, 0))
        return FALSE;
    if ((m_mutex == nullptr && !MutexCreate(&m_mutex)) || (m_event == nullptr && !EventCreate(&m_event, 0)) ||
        (m_finished == nullptr && !EventCreate(&m_finished, 1))) {
        printf("Log: no lock or event for the log's writer: no log can start\n");
        return FALSE;
    }
    m_headerLength = 0;
    for (const HEADER_LINE_T &line : _HeaderLines()) {
        memcpy(m_header + m_headerLength, line.text, line.length);
        m_headerLength += line.length;
    }
    _Lock();
    m_head = 0;
    m_used = 0;
    m_isBusy = FALSE;
    m_isSyncQueued = FALSE;
    m_report = LOGFILE_REPORT_T{};
    m_rowsDropped = 0;
    m_stopDropped = 0;
    m_isRunning = TRUE;
    _Unlock();
    m_isFolderSyncFailSaid = false;
    m_isFolderSyncPending = false;
    EventReset(&m_finished);
    if (!ThreadCreate(&m_threadHandle, _LogFileThread, nullptr, THREADPRIORITY_NORMAL)) {
        printf("Log: the log's writer did not start: no log can start\n");
        _Lock();
        m_isRunning = FALSE;
        _Unlock();
        m_threadHandle = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL LogFileStop(U32 boundMs, U32 dropped)
{
    if (m_threadHandle == nullptr)
        return TRUE;
    _Lock();
    m_isRunning = FALSE;  // what is queued is still done, the file closed after it
    m_stopDropped += dropped;
    _Unlock();
    EventSignal(&m_event);
    if (!EventTimedWait(&m_finished, boundMs)) {
        // the writer does nothing more after the call it is held in: what
        // is queued and the counts it was to say are said here
        _Lock();
        const U32 unwritten = _DropQueued() + m_rowsDropped + m_stopDropped;
        m_rowsDropped = 0;
        m_stopDropped = 0;
        _Unlock();
        printf("Log: the stick did not answer within %u ms: the log's writer is left to it, its file open, %u rows "
               "not written\n",
               (unsigned)boundMs, (unsigned)unwritten);
        return FALSE;
    }
    if (!ThreadDestroy(&m_threadHandle))
        printf("Log: failed to join the log's writer\n");
    m_threadHandle = nullptr;
    return TRUE;
}

BOOL LogFileStart(U32 log, const char *name, U32 dropped)
{
    U8 head[2 * sizeof(U32)];
    memcpy(head, &log, sizeof log);
    memcpy(head + sizeof log, &dropped, sizeof dropped);
    const size_t length = strnlen(name, kNameMax - 1);
    return _Request(KIND_START, head, sizeof head, name, (U32)length);
}

BOOL LogFileRow(const void *text, U32 length)
{
    if (length > TIMER_AUXRF_ROW_CHARS || m_mutex == nullptr)
        return FALSE;
    _Lock();
    const BOOL isStopped = !m_isRunning;  // the program's end: the log is closed, the rows after it go
    const BOOL isQueued = !isStopped && _Push(KIND_ROW, text, length, nullptr, 0);
    _Unlock();
    if (isQueued)
        EventSignal(&m_event);
    return isStopped || isQueued;
}

BOOL LogFileSync(void)
{
    if (m_mutex == nullptr)
        return FALSE;
    _Lock();
    BOOL isQueued = m_isSyncQueued;
    if (!isQueued)
        isQueued = m_isSyncQueued = _Push(KIND_SYNC, nullptr, 0, nullptr, 0);
    _Unlock();
    EventSignal(&m_event);
    return isQueued;
}

BOOL LogFileClose(U32 dropped)
{
    return _Request(KIND_CLOSE, &dropped, sizeof dropped, nullptr, 0);
}

void LogFileGetReport(LOGFILE_REPORT_T *report)
{
    if (m_mutex == nullptr) {
        *report = LOGFILE_REPORT_T{};
        return;
    }
    _Lock();
    *report = m_report;
    _Unlock();
}

BOOL LogFileSettle(U32 boundMs)
{
    for (U32 waited = 0;; ++waited) {
        if (m_mutex == nullptr)
            return TRUE;
        _Lock();
        const BOOL isDone = m_used == 0 && !m_isBusy;
        _Unlock();
        if (isDone)
            return TRUE;
        if (waited >= boundMs)
            return FALSE;
        usleep(1000);
    }
}

bool LogFileWrite(FILE_T *file, const void *text, U32 length)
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
