// Descriptions of the unit for standard tools, written from the tables the
// program itself runs on, so they cannot drift from it:
//   a DBC file of the engine control unit's messages as the unit decodes
//   them (Timer_7Je7r_rx_layout.h, and the identity texts of 0x122 to
//   0x124 a character a signal), the unit's own message 0x131
//   (Timer_7Je7r_cal.h) and the fault flags, for bus tools;
//   an ASAM MCD-2 MC (A2L) file of the XCP slave: one object per row of the
//   four address maps (xcp_map.h; the row at address 0 from its second
//   element, as a master cannot address 0), and the protocol, DAQ and CAN transport
//   parameters of the slave's configuration (xcp_protocol.h).
// `unit_describe DIR` writes both into DIR at build time.
#pragma once

#include <cstdio>

#include "Timer_7Je7r_rx_layout.h"

// The names of the two files.
#define TOOL_DBC_FILE "dashboard.dbc"
#define TOOL_A2L_FILE "dashboard.a2l"

// A field as a bus tool reads it: physical = raw x factor + offset, the raw
// value two's complement when signed.
struct TOOL_FIELD_T {
    unsigned startBit;  // DBC numbering: big-endian the most significant bit, little-endian the least
    bool littleEndian;
    double factor;
    double offset;
    double min, max;   // the physical range of the raw range
    const char *unit;  // the display's unit, or "" where it shows none
};
TOOL_FIELD_T ToolField(const RX_FIELD_T &f);

// Shortest "%g" form that reads back as v ("0.01", "-4", "0.0234375").
void ToolNumber(char *out, size_t size, double v);

// Both files; FALSE when a write failed.
bool ToolWriteDbc(FILE *out);
bool ToolWriteA2l(FILE *out);
