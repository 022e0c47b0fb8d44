// The packed XCP address space over the variable blocks.
//
// Every mapped variable takes the next free XCP address, no gaps, no
// alignment; arrays and texts are one row each:
//   0x000..0x114  constMap    CONSTVariables, read only
//   0x115..0x116  ramEditMap  RAMEditVariables.Abc
//   0x117..0x258  ramMap      RAMVariables, every member
//   0x259..0x3DB  EEMap       EEVariables_RAMShadow from LogNumber on (not the
//                             CRC word, write counter, layout id or padding)
// The defaults, the shadow copy and INIT_RAM_Variables have no address.
// Each map is sorted by address; [Start, End) is its half-open range.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// An XCP address as the tool sees it (not a memory address).
typedef uint32_T Xcp_Addr_t;

struct Xcp_MemoryMap_t {
    Xcp_Addr_t addr;  // XCP address of the variable's first byte
    uint32_T size;    // bytes
    void *data;       // the variable
};

#define XCP_CONST_MAP_ROWS 22
#define XCP_RAMEDIT_MAP_ROWS 1
#define XCP_RAM_MAP_ROWS 94
#define XCP_EE_MAP_ROWS 22

extern const Xcp_MemoryMap_t constMap[XCP_CONST_MAP_ROWS];
extern const uint32_T constMapSize;
extern const Xcp_Addr_t constStart, constEnd;

extern const Xcp_MemoryMap_t ramEditMap[XCP_RAMEDIT_MAP_ROWS];
extern const uint32_T ramEditMapSize;
extern const Xcp_Addr_t ramEditStart, ramEditEnd;

extern const Xcp_MemoryMap_t ramMap[XCP_RAM_MAP_ROWS];
extern const uint32_T ramMapSize;
extern const Xcp_Addr_t ramStart, ramEnd;

extern const Xcp_MemoryMap_t EEMap[XCP_EE_MAP_ROWS];
extern const uint32_T EEMapSize;
extern const Xcp_Addr_t EEStart, EEEnd;

// The identification that GET_ID hands out: XCP addresses in the packed
// space, from which the tool uploads.
struct Xcp_SlaveId_t {
    uint8_T idStringLen;       // 21
    Xcp_Addr_t idString;       // 0x0BD, SwIdTxt
    Xcp_Addr_t hardwareType;   // 0x102, HardwareType
    Xcp_Addr_t ecuAddr;        // 0x106, EcuAddr
    uint8_T asamMC2StringLen;  // 0: no file name
    Xcp_Addr_t asamMC2String;  // 0
};
extern const Xcp_SlaveId_t Xcp_SlaveIds[1];
extern const Xcp_Addr_t Xcp_IdTableRevPtr;  // 0x100, IdTableRev
