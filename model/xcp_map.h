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

#include "Common/xcp_memmap.h"
#include "Torvyn_Kolvar_V5z_types.h"
#include "XcpDriver/xcp.h"

#define XCP_CONST_MAP_ROWS 22
#define XCP_RAMEDIT_MAP_ROWS 1
#define XCP_RAM_MAP_ROWS 94
#define XCP_EE_MAP_ROWS 22

// What each row holds, for descriptions of the address space: the
// variable's name as written in the map ("RAMVariables.SyncCount"), its
// element type and its number of elements (1 for a scalar; a text's
// length in bytes). Row i of a map's Info table describes row i of the map.
enum XCP_MAP_TYPE_T : uint8_T {
    XCP_MAP_U8,
    XCP_MAP_S8,
    XCP_MAP_U16,
    XCP_MAP_S16,
    XCP_MAP_U32,
    XCP_MAP_S32,
    XCP_MAP_F32,
    XCP_MAP_F64,
    XCP_MAP_TEXT,  // bytes of text without a terminator
};
struct XCP_MAP_INFO_T {
    const char *name;
    XCP_MAP_TYPE_T type;
    uint32_T count;
};
extern const XCP_MAP_INFO_T constMapInfo[XCP_CONST_MAP_ROWS];
extern const XCP_MAP_INFO_T ramEditMapInfo[XCP_RAMEDIT_MAP_ROWS];
extern const XCP_MAP_INFO_T ramMapInfo[XCP_RAM_MAP_ROWS];
extern const XCP_MAP_INFO_T EEMapInfo[XCP_EE_MAP_ROWS];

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

// The identification that GET_ID hands out (Xcp_SlaveIds, Xcp_IdTableRevPtr,
// declared with the XCP stack) holds XCP addresses in the packed space:
//   idString 0x0BD (SwIdTxt, 21 bytes), hardwareType 0x102 (HardwareType),
//   ecuAddr 0x106 (EcuAddr), no ASAM-MC2 file name; table revision 0x100.
