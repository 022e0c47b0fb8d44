// The packed XCP address space: address maps whose rows lay variables end
// to end, and the transfers through them.
//
// A block is one map with its half-open XCP range. Rows of a map are
// sorted by address and do not overlap. A transfer looks every byte up on
// its own: the first block (in the caller's order) whose range holds the
// address, then the row of that block that holds it; so a transfer that
// runs past the end of a row goes on into the next row, and one that
// leaves the rows touches nothing.
#pragma once

#include "xcp_common.h"

// One row: `size` bytes of the variable at `data` from XCP address `addr`.
typedef struct {
    Xcp_Addr_t addr;
    uint32 size;
    void *data;
} Xcp_MemoryMap_t;

typedef struct {
    const Xcp_MemoryMap_t *map;
    uint32 rows;
    Xcp_Addr_t start;  // first address of the range
    Xcp_Addr_t end;    // address after its last byte
} Xcp_MemoryBlock_t;

// TRUE when every address of [addr, addr + numBytes) lies in a row; for
// numBytes 0, when addr does. Addresses never wrap.
BOOL Xcp_MapContains(const Xcp_MemoryBlock_t *blocks, uint32 numBlocks, Xcp_Addr_t addr, uint32 numBytes);

// Copies numBytes from the variables into pDest; nothing when any address
// lies in no row (FALSE).
BOOL Xcp_MapRead(const Xcp_MemoryBlock_t *blocks, uint32 numBlocks, Xcp_Addr_t addr, uint32 numBytes,
                 uint8 *pDest);

// Copies numBytes from pSrc into the variables; nothing when any address
// lies in no row (FALSE).
BOOL Xcp_MapWrite(const Xcp_MemoryBlock_t *blocks, uint32 numBlocks, Xcp_Addr_t addr, uint32 numBytes,
                  const uint8 *pSrc);

// Sum of the bytes, modulo 256; FALSE when any address lies in no row.
BOOL Xcp_MapSum8(const Xcp_MemoryBlock_t *blocks, uint32 numBlocks, Xcp_Addr_t addr, uint32 numBytes,
                 uint32 *pSum);
