// The XCP transport's send hook (XcpApp_CanTransmit, declared with the
// transport): the frame goes through the block outputs vorlix_xcp_tx_o2 to
// _o5 onto CAN port 0 with bus 1's can_send_38780__0002, and is confirmed
// to the transport before the hook returns.
#pragma once

#include "CANTransport/xcp_can.h"
