// A frame's time on the bus, shared by the CAN stand-in (a port takes
// frames no faster than its bus carries them) and the hub (a bus carries
// them no faster), so that the two count alike.
//
// Bits without stuffing: 44 with an 11-bit identifier, 64 with a 29-bit
// one, 8 a data byte (a remote frame has none, whatever its DLC), and the 3
// of the pause after the frame. At 1 Mbit/s:
//   11-bit, 0 bytes: 47 bits, 47 us      11-bit, 8 bytes: 111 bits, 111 us
//   29-bit, 0 bytes: 67 bits, 67 us      29-bit, 8 bytes: 131 bits, 131 us
//   29-bit remote, DLC 8: 67 us
#pragma once

#include <linux/can.h>

#include "platform_types.h"

constexpr U32 CanFrameBits(const struct can_frame &f)
{
    U32 bits = (f.can_id & CAN_EFF_FLAG) ? 67 : 47;
    if (!(f.can_id & CAN_RTR_FLAG))
        bits += 8u * (f.can_dlc > CAN_MAX_DLEN ? CAN_MAX_DLEN : f.can_dlc);
    return bits;
}

// Nanoseconds of the frame at bitrate bit/s (> 0).
constexpr U64 CanFrameNs(const struct can_frame &f, U32 bitrate)
{
    return (U64)CanFrameBits(f) * 1000000000ULL / bitrate;
}
