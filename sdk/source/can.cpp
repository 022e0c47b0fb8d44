// Draining of the CAN ports by the main loop.
#include "can.h"

#include "can_drv.h"

namespace {

// one receive buffer for every frame of both ports
CAN_MSG_T m_rxMessage;

}  // namespace

void CANProcessRx(void)
{
    static constexpr CAN_PORTS_T kPorts[] = {CAN_PORT1, CAN_PORT2};  // port 0 first
    for (CAN_PORTS_T port : kPorts) {
        if (!can_is_open(port))
            continue;
        while (can_receive_message(port, &m_rxMessage) == 0) {
        }
    }
}
