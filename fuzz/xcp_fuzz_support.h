// What the XCP fuzzers share: a send hook that records and sometimes holds
// the confirmation (so frames queue), a check of every sent frame, and a
// guard over the model's variable blocks that finds any byte changed that
// no writable map row covers. Included by one fuzzer file each.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CANTransport/xcp_can.h"
#include "XcpDriver/xcp.h"
#include "data.h"
#include "xcp_map.h"

namespace xcpfuzz {

inline void check(bool ok)
{
    if (!ok)
        abort();
}

inline bool g_hold = false;
inline std::vector<uint8> g_held;
inline uint32 g_frames = 0;

// A region of the program the XCP stack may touch only where a map row is.
struct Guarded {
    uint8 *base;
    size_t size;
    std::vector<uint8> writable;  // 1 where a writable row covers the byte
    std::vector<uint8> before;
};

inline std::vector<Guarded> g_guarded;

inline void mark(Guarded &g, const Xcp_MemoryMap_t *rows, uint32 n)
{
    for (uint32 i = 0; i < n; i++) {
        uint8 *p = (uint8 *)rows[i].data;
        if (p >= g.base && p + rows[i].size <= g.base + g.size)
            memset(&g.writable[(size_t)(p - g.base)], 1, rows[i].size);
    }
}

inline void guardSetUp(void)
{
    if (!g_guarded.empty())
        return;
    struct {
        void *p;
        size_t n;
    } const regions[] = {
        {&RAMVariables, sizeof RAMVariables},
        {&RAMEditVariables, sizeof RAMEditVariables},
        {&EEVariables_RAMShadow, sizeof EEVariables_RAMShadow},
        {&EEVariables_RAMShadowCopy, sizeof EEVariables_RAMShadowCopy},
    };
    for (const auto &r : regions) {
        Guarded g{(uint8 *)r.p, r.n, std::vector<uint8>(r.n, 0), {}};
        mark(g, ramEditMap, ramEditMapSize);
        mark(g, ramMap, ramMapSize);
        mark(g, EEMap, EEMapSize);
        g_guarded.push_back(g);
    }
}

inline void guardSnapshot(void)
{
    for (Guarded &g : g_guarded)
        g.before.assign(g.base, g.base + g.size);
}

inline void guardCheck(void)
{
    for (const Guarded &g : g_guarded)
        for (size_t i = 0; i < g.size; i++)
            check(g.writable[i] || g.base[i] == g.before[i]);
}

inline void confirmHeld(void)
{
    while (!g_held.empty()) {
        uint8 obj = g_held.back();
        g_held.pop_back();
        XcpCan_TxCallback(obj);
    }
}

}  // namespace xcpfuzz

// The send hook of the fuzzers: every frame the transport hands over must
// be a packet of 1 to 8 bytes on 0x300 or an identifier SET_DAQ_ID accepted.
void XcpApp_CanTransmit(XcpCan_MsgObjId_t msgObjId, uint32 msgId, uint8 numBytes, uint8 *pBytes)
{
    xcpfuzz::check(numBytes >= 1 && numBytes <= 8 && pBytes != nullptr);
    xcpfuzz::check(msgId == 0x300 || Xcp_CheckCanId(msgId));
    xcpfuzz::check(msgObjId == 1);
    xcpfuzz::g_frames++;
    if (xcpfuzz::g_hold)
        xcpfuzz::g_held.push_back(msgObjId);
    else
        XcpCan_TxCallback(msgObjId);
}
