/*
 * Translates packed XCP addresses into the variables behind them and checks, copies or sums their
 * bytes. The public functions share one loop, walk, which asks findRow for the row at the current
 * address, handles the part of the transfer inside that row and moves on. Reads and writes run the
 * loop twice, first as a pure check, so that a gap in the middle is found before a byte moves.
 */
#include "xcp_memmap.h"

namespace {

// The row that holds address a, and the bytes of it from a on; null when
// no row does.
const Xcp_MemoryMap_t *findRow(const Xcp_MemoryBlock_t *blocks, uint32 numBlocks, U64 a, U64 *pRowRemain)
{
    for (uint32 b = 0; b < numBlocks; b++) {
        const Xcp_MemoryBlock_t *blk = &blocks[b];
        if (a < blk->start || a >= blk->end)
            continue;
        // the range holds a: the block is taken, found or not
        uint32 lo = 0, hi = blk->rows;  // first row whose addr > a, by bisection
        while (lo < hi) {
            uint32 mid = lo + (hi - lo) / 2;
            if (blk->map[mid].addr <= a)
                lo = mid + 1;
            else
                hi = mid;
        }
        // Row lo - 1 is the last one that starts at or below a; with lo at 0 there is none, also
        // when the map is empty.
        if (lo == 0)
            return nullptr;
        const Xcp_MemoryMap_t *row = &blk->map[lo - 1];
        U64 rowEnd = (U64)row->addr + row->size;
        if (a >= rowEnd)
            return nullptr;
        *pRowRemain = rowEnd - a;
        return row;
    }
    return nullptr;
}

enum class Op { Check, Read, Write, Sum };

bool walk(const Xcp_MemoryBlock_t *blocks, uint32 numBlocks, Xcp_Addr_t addr, uint32 numBytes, Op op,
          uint8 *pDest, const uint8 *pSrc, uint32 *pSum)
{
    U64 a = addr;
    U64 left = numBytes;
    uint32 sum = 0;
    U64 rowRemain = 0;
    // Without this the loop would not run and an address outside the rows would pass.
    if (numBytes == 0)
        return findRow(blocks, numBlocks, a, &rowRemain) != nullptr;
    while (left > 0) {
        const Xcp_MemoryMap_t *row = findRow(blocks, numBlocks, a, &rowRemain);
        if (row == nullptr)
            return false;
        // With 6 bytes left and 4 in the row, this pass takes 4 and the next looks up a + 4 for
        // the other 2.
        uint32 n = (uint32)(left < rowRemain ? left : rowRemain);
        uint8 *var = (uint8 *)row->data + (a - row->addr);
        switch (op) {
        case Op::Check:
            break;
        case Op::Read:
            Xcp_MemCopy(pDest, var, n);
            pDest += n;
            break;
        case Op::Write:
            Xcp_MemCopy(var, pSrc, n);
            pSrc += n;
            break;
        case Op::Sum:
            for (uint32 i = 0; i < n; i++)
                sum += var[i];
            break;
        }
        a += n;
        left -= n;
    }
    // Reached only when the whole range was found, so on FALSE the caller's sum keeps its old
    // value.
    if (pSum)
        *pSum = sum & 0xFF;
    return true;
}

}  // namespace

BOOL Xcp_MapContains(const Xcp_MemoryBlock_t *blocks, uint32 numBlocks, Xcp_Addr_t addr, uint32 numBytes)
{
    return walk(blocks, numBlocks, addr, numBytes, Op::Check, nullptr, nullptr, nullptr);
}

BOOL Xcp_MapRead(const Xcp_MemoryBlock_t *blocks, uint32 numBlocks, Xcp_Addr_t addr, uint32 numBytes,
                 uint8 *pDest)
{
    if (!Xcp_MapContains(blocks, numBlocks, addr, numBytes))
        return FALSE;
    return walk(blocks, numBlocks, addr, numBytes, Op::Read, pDest, nullptr, nullptr);
}

BOOL Xcp_MapWrite(const Xcp_MemoryBlock_t *blocks, uint32 numBlocks, Xcp_Addr_t addr, uint32 numBytes,
                  const uint8 *pSrc)
{
    if (!Xcp_MapContains(blocks, numBlocks, addr, numBytes))
        return FALSE;
    return walk(blocks, numBlocks, addr, numBytes, Op::Write, nullptr, pSrc, nullptr);
}

BOOL Xcp_MapSum8(const Xcp_MemoryBlock_t *blocks, uint32 numBlocks, Xcp_Addr_t addr, uint32 numBytes,
                 uint32 *pSum)
{
    return walk(blocks, numBlocks, addr, numBytes, Op::Sum, nullptr, nullptr, pSum);
}
