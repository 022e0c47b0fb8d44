/*
 * Copies and clears memory one byte at a time in ascending order, so no pointer needs any
 * alignment.
 */
#include "xcp_common.h"

void *Xcp_MemCopy(void *pDest, const void *pSrc, uint32 numBytes)
{
    uint8 *d = (uint8 *)pDest;
    const uint8 *s = (const uint8 *)pSrc;
    for (uint32 i = 0; i < numBytes; i++)
        d[i] = s[i];
    return pDest;
}

void Xcp_MemZero(void *pMemory, uint32 numBytes)
{
    uint8 *d = (uint8 *)pMemory;
    for (uint32 i = 0; i < numBytes; i++)
        d[i] = 0;
}
