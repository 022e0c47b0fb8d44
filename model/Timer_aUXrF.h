// The 25 ms task body (runs every 20 ms on the signal thread): one row of
// the CSV data log per run while a log is open and its condition holds.
//
// A row: the uptime time stamp and the 162 values of the column table,
// separated by ",", ended by "\n", every value "%0.2F" (two decimals,
// NAN / INF / -INF in capitals):
//   2000-01-01::00:00:12.340,3000.00,101.00,...,0.00\n
// The time stamp counts days from 1: "2000-01-%02u::%02u:%02u:%02u.%03u"
//   uptime 90061001 ms (1 d 1 h 1 min 1 s 1 ms) -> 2000-01-02::01:01:01.001
//
// The five header lines (ConstP, Torvyn_Kolvar_V5z.h) are built from the
// same column table:
//   1  "Interval (ms),1"
//   2  ",PCM1.P9.RPM,PCM1.P1.MAP,..."         signal names
//   3  ",Range::0 10000, Range::0 500,..., Range::0 100 "
//   4  "DateTime,Value,...,Value"
//   5  "seconds,RPM,KPA,...,%"                units
#pragma once

#include <cstddef>

#include "Torvyn_Kolvar_V5z.h"

// Value columns of a row (the time stamp is column 1 of 163).
inline constexpr unsigned TIMER_AUXRF_COLUMNS = 162;
// Characters of the widest row the column table can give (time stamp of 24,
// 123 real columns of 313 for -DBL_MAX, 37 uint16 of 8, one uint8 and one
// boolean of 6, the separators and the line end); worked out from the
// member types in Timer_aUXrF.cpp and checked there.
inline constexpr size_t TIMER_AUXRF_ROW_CHARS = 38994;
// The time stamp's buffer (the text writers' rule: n bytes hold n - 2
// characters).
inline constexpr size_t TIMER_AUXRF_STAMP_SIZE = 51;

// Hands one row to the log's writer for the open log file
// (Torvyn_Kolvar_V5z_B.Merge), which writes and flushes it, RAM FrameCnt + 1,
// when RAM LoggingActive, B.LogicalOperator and B.Start_Log are set and a
// log is open (its file held and its header whole); otherwise nothing.
void Timer_aUXrF(void);

// The time stamp of an uptime into text (at least TIMER_AUXRF_STAMP_SIZE bytes).
void Timer_aUXrF_FormatStamp(uint32_T uptimeMs, char *text, size_t size);
// The row of the block outputs now, stamped uptimeMs, into row of `size`
// bytes; its length. TIMER_AUXRF_ROW_CHARS + 1 bytes hold every row whole;
// a smaller buffer ends the row after the last field that fits whole, with
// its line end.
size_t Timer_aUXrF_FormatRow(uint32_T uptimeMs, char *row, size_t size);
// Column 2 + i of the table (i < TIMER_AUXRF_COLUMNS): its signal name and
// the value a row writes for it now.
const char *Timer_aUXrF_ColumnName(unsigned i);
real_T Timer_aUXrF_ColumnValue(unsigned i);
