// Types and helpers shared by the layers of the XCP stack.
//
// Packets are byte arrays: byte 0 is the PID, multi-byte fields are in
// Intel order (least significant byte first).
#pragma once

#include <bit>
#include <cstdint>

#include "platform_types.h"

typedef U8 uint8;
typedef U16 uint16;
typedef U32 uint32;

// An address in the packed XCP address space as the tool sees it.
typedef uintptr_t Xcp_Addr_t;

// Largest packet of this stack (MAX_CTO and MAX_DTO of XCP on CAN).
#define XCP_MAX_PACKET 8

// One command, response, event or data packet. Aligned so that a hook can
// fill a U32 field of an answer in place (Xcp_PacketU32).
struct alignas(4) Xcp_Packet_t {
    uint8 pid;
    uint8 data[XCP_MAX_PACKET - 1];
};
static_assert(sizeof(Xcp_Packet_t) == XCP_MAX_PACKET, "a packet is its bytes");
// The protocol's U32 fields are least significant byte first, as the
// unit's own words.
static_assert(std::endian::native == std::endian::little, "XCP U32 fields in place");

// The U32 field at byte `offset` (a multiple of 4) of a packet.
inline uint32 *Xcp_PacketU32(Xcp_Packet_t *p, uint32 offset)
{
    return reinterpret_cast<uint32 *>(reinterpret_cast<uint8 *>(p) + offset);
}

// The packet's bytes, PID first.
inline uint8 *Xcp_PacketBytes(Xcp_Packet_t *p) { return reinterpret_cast<uint8 *>(p); }

void *Xcp_MemCopy(void *pDest, const void *pSrc, uint32 numBytes);
void Xcp_MemZero(void *pMemory, uint32 numBytes);

// Intel-order fields of a packet.
inline uint16 Xcp_GetU16(const uint8 *p) { return (uint16)(p[0] | (p[1] << 8)); }
inline uint32 Xcp_GetU32(const uint8 *p)
{
    return (uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24);
}
inline void Xcp_PutU16(uint8 *p, uint16 v)
{
    p[0] = (uint8)v;
    p[1] = (uint8)(v >> 8);
}
inline void Xcp_PutU32(uint8 *p, uint32 v)
{
    p[0] = (uint8)v;
    p[1] = (uint8)(v >> 8);
    p[2] = (uint8)(v >> 16);
    p[3] = (uint8)(v >> 24);
}
