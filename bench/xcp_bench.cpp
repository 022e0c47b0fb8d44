// The XCP stack: one command from its frame to its answer (intake, command
// processor, handler, the program's address-map hooks, the send queue), per
// command; and one event that samples a DAQ list of three full ODTs. The send
// hook here confirms at once and puts nothing on a bus, so the figures are
// the stack's own.
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "CANTransport/xcp_can.h"
#include "XcpDriver/xcp.h"
#include "XcpDriver/xcp_daq.h"

namespace {

U32 m_sent = 0;
U8 m_lastLen = 0;

struct Command {
    const char *name;
    std::vector<U8> frame;
};

// Each runs from a session that is connected, unlocked, with the MTA on the
// RAM block.
const Command kCommands[] = {
    {"CONNECT", {0xFF, 0x00}},
    {"GET_STATUS", {0xFD}},
    {"SYNCH", {0xFC}},
    {"GET_ID", {0xFA, 0x00}},
    {"SET_MTA", {0xF6, 0, 0, 0, 0x17, 0x01, 0, 0}},
    {"SHORT_UPLOAD_4", {0xF4, 4, 0, 0, 0x18, 0x01, 0, 0}},
    {"DOWNLOAD_6", {0xF0, 6, 1, 2, 3, 4, 5, 6}},
    {"BUILD_CHECKSUM_256", {0xF3, 0, 0, 0, 0x00, 0x01, 0, 0}},
    {"GET_SEED", {0xF8, 0x00, 0x01}},  // CAL/PAG still locked: a new seed and key
    {"GET_DAQ_PROCESSOR_INFO", {0xDA}},
    {"SET_DAQ_PTR", {0xE2, 0, 0, 0, 0, 0}},
    {"WRITE_DAQ", {0xE1, 0xFF, 4, 0, 0x18, 0x01, 0, 0}},
    {"PROGRAM_FORMAT", {0xCB, 0, 0, 0, 0}},
};

void send(const std::vector<U8> &f)
{
    std::vector<U8> copy = f;
    XcpCan_RxCallback(0x200, (U8)copy.size(), copy.data());
    Xcp_CmdProcessor();
}

void connectedSession(void)
{
    Xcp_Initialize();
    Xcp_Sessions[0].isConnected = 1;
    Xcp_Sessions[0].ctResourceProtection = 0;
    Xcp_Sessions[0].mta = 0x117;
    send({0xD5, 0, 1, 0});
    send({0xD4, 0, 0, 0, 1});
    send({0xD3, 0, 0, 0, 0, 7});
}

void BM_Command(benchmark::State &state)
{
    const Command &c = kCommands[state.range(0)];
    state.SetLabel(c.name);
    connectedSession();
    if (c.frame[0] == 0xF8)
        Xcp_Sessions[0].ctResourceProtection = XCP_RESOURCE_CAL_PAG;
    for (auto _ : state) {
        if (c.frame[0] == 0xF0 || c.frame[0] == 0xF3)
            Xcp_Sessions[0].mta = 0x117;  // stay on the same bytes
        if (c.frame[0] == 0xE1)
            Xcp_Sessions[0].ctDaqListId = 0, Xcp_Sessions[0].ctOdtId = 0, Xcp_Sessions[0].ctOdtEntryId = 0;
        send(c.frame);
    }
    if (c.frame[0] == 0xF8 && m_lastLen != 8)
        state.SkipWithError(("GET_SEED gave no seed " + std::to_string(m_lastLen)).c_str());
}
BENCHMARK(BM_Command)->DenseRange(0, sizeof kCommands / sizeof kCommands[0] - 1);

// UPLOAD of 20 bytes: three answers of 7, 7 and 6 bytes on three runs.
void BM_Upload20(benchmark::State &state)
{
    connectedSession();
    for (auto _ : state) {
        Xcp_Sessions[0].mta = 0x137;
        send({0xF5, 20});
        Xcp_CmdProcessor();
        Xcp_CmdProcessor();
    }
}
BENCHMARK(BM_Upload20);

// One event of list 0 with three full ODTs: 3 one-byte entries after the
// time stamp, then 7 and 7, each a lookup in the maps.
void BM_DaqEventThreeFullOdts(benchmark::State &state)
{
    Xcp_Initialize();
    Xcp_Sessions[0].isConnected = 1;
    Xcp_Sessions[0].ctResourceProtection = 0;
    const U8 counts[3] = {3, 7, 7};
    send({0xD5, 0, 1, 0});
    send({0xD4, 0, 0, 0, 3});
    for (U8 k = 0; k < 3; k++)
        send({0xD3, 0, 0, 0, k, counts[k]});
    U32 addr = 0x117;
    for (U8 k = 0; k < 3; k++) {
        send({0xE2, 0, 0, 0, k, 0});
        for (U8 e = 0; e < counts[k]; e++, addr += 5)
            send({0xE1, 0xFF, 1, 0, (U8)addr, (U8)(addr >> 8), 0, 0});
    }
    send({0xE0, 0x10, 0, 0, 0, 0, 1, 0});
    send({0xDE, 1, 0, 0});
    U32 before = m_sent;
    U32 flags = 0;
    for (auto _ : state)
        flags |= Xcp_Event(0, 0);
    if (flags != XCPEVENT_DAQSTIM_EXECUTED || (m_sent - before) != 3 * (U32)state.iterations())
        state.SkipWithError("the event did not send three packets");
}
BENCHMARK(BM_DaqEventThreeFullOdts);

}  // namespace

void XcpApp_CanTransmit(XcpCan_MsgObjId_t msgObjId, uint32, uint8 numBytes, uint8 *pBytes)
{
    m_lastLen = numBytes;
    benchmark::DoNotOptimize(pBytes[0]);
    m_sent++;
    XcpCan_TxCallback(msgObjId);
}
