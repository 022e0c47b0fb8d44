// The data log's file work on a writer thread of its own, so that a stick
// that stops answering holds the writer, never the 5 ms and 25 ms tasks
// (Timer_7Je7r_log.h says what a log is).
//
// The task hands the writer its requests through one bounded queue, in
// order: a log's start (its file opened or made, its header written), its
// rows, its syncs and its close. A request that does not fit is refused at
// once (the caller drops a row and counts it); a start or a close finds
// room that rows leave free. The writer says its outcomes in a report the
// task takes when it runs.
#pragma once

#include "filefolder.h"
#include "platform_types.h"

// Bytes of the queue: about 2 s of typical rows (each with a word of its own).
inline constexpr U32 TIMER_7JE7R_LOGFILE_QUEUE_BYTES = 128 * 1024;

typedef enum {
    LOGFILE_NONE = 0,    // nothing started yet
    LOGFILE_FAILED = 1,  // the start opened nothing
    LOGFILE_HELD = 2,    // a file held, its header not whole yet
    LOGFILE_WHOLE = 3,   // a file held with its whole header: rows go in
    LOGFILE_CLOSED = 4,  // the log's file closed
} LOGFILE_STATE_T;

// What the writer has done so far.
struct LOGFILE_REPORT_T {
    U32 log;                // the last log whose start the writer took
    LOGFILE_STATE_T state;  // that log's
    FILE_T *file;           // its file while one is held, else null
    U32 syncAttempts;       // syncs of an open log tried, since the writer started
    U32 syncsDone;          // of them those that worked
};

// (Re)starts the writer with an empty queue (a writer running is stopped
// first). FALSE, said, when it cannot start: every request is then refused.
BOOL LogFileInit(void);
// Closes the open file after the requests queued, saying the rows its log
// dropped (`dropped` of them by the task), and stops the writer, waiting at
// most boundMs for it. TRUE when it finished (or none ran). Else the writer
// is left in the call the stick holds it in, and does nothing after it:
// what is still queued is taken out and said with those counts, as rows
// not written. Nothing else touches its file.
BOOL LogFileStop(U32 boundMs, U32 dropped);

// Requests: TRUE when queued. A start closes the file of the log before
// (saying its dropped rows, `dropped` of them by the queue); `name` is
// relative to /media. A row (at most TIMER_AUXRF_ROW_CHARS) goes into the
// open log once its header is whole; once the writer is stopped, rows are
// taken and go (TRUE). A sync is queued once until the
// writer took it (TRUE then too): it syncs the open log, or tries its
// header again while that is not whole, and a folder sync that failed.
BOOL LogFileStart(U32 log, const char *name, U32 dropped);
BOOL LogFileRow(const void *text, U32 length);
BOOL LogFileSync(void);
BOOL LogFileClose(U32 dropped);

void LogFileGetReport(LOGFILE_REPORT_T *report);
// Waits at most boundMs until the writer has done every request queued
// (for tests and benchmarks; the tasks never wait). TRUE when it has.
BOOL LogFileSettle(U32 boundMs);

// Writes one line (a header line or a row) to the open log file and
// flushes it. When the write or the flush fails (a full stick), the file is
// cut back to the end of the last whole line, so no line stays cut short,
// and the result is false with errno telling why. Writer only.
bool LogFileWrite(FILE_T *file, const void *text, U32 length);
