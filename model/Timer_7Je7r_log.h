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
// that opens nothing says why (the file and the reason). A file that ends
// in less than a whole header (a kill or a power cut among its line syncs,
// no row after it) is cut back to before that part first; what it held
// before stays.
// The log is open only once its whole header is in the file: a header line
// that fails (a full stick) cuts the file back to its old content, the
// first failure of the log is said, and the header is tried again with the
// log's syncs (every 500 ms) until it is whole. Until then no row goes in.
// RAM FileOpen_Success is 1 while the log is open; RAM LoggingActive is 1
// from then on; RAM FileOpen is 1 while a file is held (whole header or not).
//
// The file work (the open, the header, the rows, the syncs, the close) is
// the writer's (Timer_7Je7r_logfile.h), on a thread of its own: the tasks
// hand it their requests and never wait for the stick. The flags above
// follow what the writer reports, taken at each run of the log's steps. A
// row the writer's queue has no room for (a stick that does not keep up)
// is dropped and counted, the first of a log said.
//
// The handle B.Merge is the file the writer holds for the current log: it
// is null after every close, and no row or sync is asked without it,
// whatever the flags that a calibration tool can write over XCP say.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// Capacity of the log's file name, relative to /media (the text writers'
// rule: 51 bytes hold 49 characters).
inline constexpr unsigned TIMER_7JE7R_LOG_NAME_SIZE = 51;
// Milliseconds between syncs of the open log.
inline constexpr uint32_T TIMER_7JE7R_LOG_SYNC_MS = 500;
// Milliseconds the eject (and the program's end) give the writer to close
// the log: it finishes what is queued, or the stick did not answer and the
// eject goes on without it; either is said.
inline constexpr uint32_T TIMER_7JE7R_LOG_CLOSE_MS = 2000;

// Step 2: the writer's report taken (Timer_7Je7r_LogTakeReport), the log
// condition and its edge (starts a log), then the eject request RAM
// USER_Eject_Bool: logging off, the file's close asked of the writer, and
// once it is closed (or after TIMER_7JE7R_LOG_CLOSE_MS without) the stick
// asked to eject; the request is taken (cleared) once the stick is no
// longer INSERTED, so a failed eject is tried again in the next run. A
// condition already true at the first run starts nothing (the edge state
// starts high); that is said once.
void Timer_7Je7r_LogControl(void);
// Step 7: the writer's report taken; while logging is active and a file is
// held, a sync asked of the writer when more than 500 ms passed since the
// last request or the clock went back since the previous run (prevNow).
// Each sync the writer made counts in RAM SyncAttempts, each that worked in
// SyncCount, with LastSync = the clock when that is taken. A folder sync
// that failed is tried again first; a header not yet whole is tried again
// instead.
void Timer_7Je7r_LogSync(uint32_T now, uint32_T prevNow);
// What the writer did since the last time, into the RAM flags and counters.
void Timer_7Je7r_LogTakeReport(void);
// A log file is open and its header whole: rows may go in.
bool Timer_7Je7r_LogIsOpen(void);
// Hands one row to the writer for the open log (nothing without one). A
// row that cannot be written whole, or finds no room in the writer's queue,
// is dropped: the first of a log is said, and the closing of the log (the
// next start, the eject or the program's end) says how many were dropped.
void Timer_7Je7r_LogRow(const void *text, U32 length);
// The log's state as at power-up (no attempt yet), the writer started.
void Timer_7Je7r_LogInit(void);
// The program's end: the open log closed after what is queued, saying the
// rows it dropped, and the writer stopped, waiting at most
// TIMER_7JE7R_LOG_CLOSE_MS; a writer the stick holds longer is left to it,
// and the rows that were not written are said.
void Timer_7Je7r_LogStop(void);
// Waits at most boundMs until the writer has done all that was asked, then
// takes its report (tests and benchmarks; the tasks never wait). TRUE when
// it had.
BOOL Timer_7Je7r_LogSettle(U32 boundMs);
// The name of the last log started, relative to /media.
const char *Timer_7Je7r_LogName(void);
