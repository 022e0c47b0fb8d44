// The data log's steps of the 5 ms task (Timer_7Je7r.h, steps 2 and 7); the
// rows are written by the 25 ms task (Timer_aUXrF.h).
//
// A log starts on each rising edge of B.LogicalOperator = B.Start_Log and
// a stick INSERTED (an edge state that starts high: a condition already
// true at the first run starts nothing). The start takes the next log
// number (EE LogNumber + 1, used up even when the start fails), closes the
// file that is still open, and opens
//   /media/disk_sda1/Torvyn_v667_CAN_%08u.csv
// with "r+" and a seek to its end when the name exists (the header lines
// go after the old content; a last line without its line end, cut by a
// power cut, is ended first), else with "w" and the folder synced, so that
// the new name outlasts a power cut (a failed folder sync is tried again
// with the log's syncs until it works, and said once until one works), then
// writes the five header lines (each written, flushed and synced).
// Neither the stick's folder nor the file may be a symbolic link; a start
// that opens nothing says why (the file and the reason).
// The log is open only once its whole header is in the file: a header line
// that fails (a full stick) cuts the file back to its old content, the
// first failure of the log is said, and the header is tried again with the
// log's syncs (every 500 ms) until it is whole. Until then no row goes in.
// RAM FileOpen_Success is 1 while the log is open; RAM LoggingActive is 1
// from then on; RAM FileOpen is 1 while a file is held (whole header or not).
//
// The handle B.Merge alone says whether a file is open: it is null after
// every close, and nothing writes, syncs or closes without it, whatever the
// flags that a calibration tool can write over XCP say.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// Capacity of the log's file name, relative to /media (the text writers'
// rule: 51 bytes hold 49 characters).
inline constexpr unsigned TIMER_7JE7R_LOG_NAME_SIZE = 51;
// Milliseconds between syncs of the open log.
inline constexpr uint32_T TIMER_7JE7R_LOG_SYNC_MS = 500;

// Step 2: the log condition and its edge (starts a log), then the eject
// request RAM USER_Eject_Bool: logging off, the file closed, the stick asked
// to eject; the request is taken (cleared) once the stick is no longer
// INSERTED, so a failed eject is tried again in the next run.
void Timer_7Je7r_LogControl(void);
// Step 7: while logging is active and a file is open, a sync when more than
// 500 ms passed since the last attempt (failed or not) or the clock went
// back since the previous run (prevNow): RAM SyncAttempts + 1, and on
// success SyncCount + 1 and LastSync = the clock. A folder sync that failed
// is tried again first; a header not yet whole is tried again instead.
void Timer_7Je7r_LogSync(uint32_T now, uint32_T prevNow);
// Writes one line (a header line or a row) to the open log file and
// flushes it. When the write or the flush fails (a full stick), the file is
// cut back to the end of the last whole line, so no line stays cut short,
// and the result is false with errno telling why.
bool Timer_7Je7r_LogWrite(file_type file, const void *text, U32 length);
// A log file is open and its header whole: rows may go in.
bool Timer_7Je7r_LogIsOpen(void);
// Writes one row into the open log (nothing without one). A row that cannot
// be written whole is dropped: the first of a log is said, and the closing
// of the log (the next start or the eject) says how many were dropped.
void Timer_7Je7r_LogRow(const void *text, U32 length);
// The sync timing as at power-up (no attempt yet).
void Timer_7Je7r_LogInit(void);
// The name of the last log started, relative to /media.
const char *Timer_7Je7r_LogName(void);
