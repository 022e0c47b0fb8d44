// Test support of the CAN receive steps.
#include "decode_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Timer_7Je7r_rx.h"
#include "can_38652__0002.h"
#include "can_38653__0002.h"
#include "can_drv.h"
#include "data.h"
#include "host/layer/socketcand_client.h"

void DecodeRestartBuses(void)
{
    setenv(SOCKETCAND_SERVER_ENV, "127.0.0.1:1", 1);  // nothing listens: the ports stay shut
    can_close(CAN_PORT1);
    can_close(CAN_PORT2);
    started_38652__0002 = 0;
    started_38653__0002 = 0;
    // the failed opens print a line each; keep the test output quiet
    fflush(stdout);
    // Text buffered before the switch is written out now; otherwise it would end up in /dev/null
    // with the messages to be hidden.
    fflush(stderr);
    const int savedOut = dup(1), savedErr = dup(2);
    const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devnull >= 0) {
        dup2(devnull, 1);
        dup2(devnull, 2);
        close(devnull);
    }
    start_CAN_38652__0002();
    start_CAN_38653__0002();
    // Flushed while the output still goes to /dev/null, so that nothing buffered by the start
    // calls shows up after the restore.
    fflush(stdout);
    fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    // The saved copies are closed again, or each reset would use up two more descriptors.
    close(savedOut);
    close(savedErr);
}

void DecodeReset(void)
{
    Torvyn_Kolvar_V5z_ResetB();
    Torvyn_Kolvar_V5z_ResetDWork();
    RAMVariables = RAMVariables_T{};
    const uint8_t zeros[8] = {};
    // Every known message is received once with zero data, so each test starts from decoded zeros
    // and not from the previous test's frames.
    for (const RX_MESSAGE_T &m : kRxMessages)
        DecodeFrame(m.id, zeros);
    DecodeRestartBuses();
}

void DecodeFrame(uint16_t id, const uint8_t data[8], uint8_t length)
{
    CAN_MSG_T msg = {};
    msg.id = id;
    msg.msg_length = length;
    // Eight bytes are copied whatever the length says, so data must always have eight readable
    // bytes.
    memcpy(msg.msg_content, data, 8);
    if (id == 0x130)
        rxTable_38653__0002(CAN_PORT2, &msg);
    else
        rxTable_38652__0002(CAN_PORT1, &msg);
}

void DecodeFrame(uint16_t id, std::initializer_list<uint8_t> data)
{
    // Short lists are filled up with zeros and values after the eighth are dropped: {1, 2} is sent
    // as 1, 2 and six zeros, with length 8.
    uint8_t bytes[8] = {};
    size_t n = 0;
    for (uint8_t b : data)
        if (n < 8)
            bytes[n++] = b;
    DecodeFrame(id, bytes, 8);
}

void DecodeRun(TIMER_7JE7R_LOCALS_T *run)
{
    // The same locals pass through the steps in this order, so a step sees what earlier ones left
    // in run.
    Timer_7Je7r_ReceiveStatus(run);
    Timer_7Je7r_ReceiveExhaustKnock(run);
    Timer_7Je7r_ReceivePort1(run);
    Timer_7Je7r_ReceiveFaults(run);
    Timer_7Je7r_ReceiveEngine(run);
    Timer_7Je7r_ReceiveIdentity(run);
    Timer_7Je7r_GearTexts(run);
    Timer_7Je7r_FaultTexts();
    Timer_7Je7r_StorePeaks(run);
}

const RX_MESSAGE_T *DecodeMessage(uint16_t id)
{
    for (const RX_MESSAGE_T &m : kRxMessages)
        if (m.id == id)
            return &m;
    return nullptr;
}
