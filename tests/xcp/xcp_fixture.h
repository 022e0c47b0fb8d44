// Fixture of the XCP stack's tests. It stands in for the application: the
// hooks of xcp_callbacks.h over a small address map (results can be forced,
// to reach the stack's BUSY and error paths), a send hook that records every
// frame and can hold its confirmation, the GET_ID table, and a secrets file
// in a temporary unit root. Linking it replaces the program's hooks, so only
// the XCP stack's own tests use it.
#pragma once

#include <string>
#include <vector>

#include "CANTransport/xcp_can.h"
#include "XcpDriver/xcp.h"
#include "xcp_callbacks.h"

// The small map:
//   0x00-0x0F  constant block, read only: xfConst (two rows of 8)
//   0x10-0x30  RAM block: xfU16a 0x10, xfU16b 0x12, xfU8 0x14, xfU32 0x15,
//              xfText[24] 0x19
//   0x40-0x4F  a block with a hole: xfHoleA[4] 0x40, (0x44-0x47 no row),
//              xfHoleB[8] 0x48
extern uint8 xfConst[16];
extern uint16 xfU16a, xfU16b;
extern uint8 xfU8;
extern uint32 xfU32;
extern uint8 xfText[24];
extern uint8 xfHoleA[4], xfHoleB[8];

// Secrets of the fixture's secrets file; STIM has none.
constexpr uint16 kXfProjectId = 0x4B56;
constexpr uint32 kXfCalSecret = 0x11223344;
constexpr uint32 kXfDaqSecret = 0x55667788;
constexpr uint32 kXfPgmSecret = 0x99AABBCC;

struct XcpSentFrame {
    uint32 id;
    std::vector<uint8> data;
};

// Forced results: while a count is above 0, the hook answers the forced
// result instead of doing its work, and the count goes down.
struct XcpForced {
    int count = 0;
    int result = 0;
};

struct XCP_FIXTURE_T {
    std::vector<XcpSentFrame> sent;   // every frame the send hook got
    bool holdConfirms = false;        // do not confirm inside the send hook
    std::vector<uint8> heldConfirms;  // message objects awaiting confirmation
    uint32 timestamp = 0;             // XcpApp_GetTimestamp

    XcpForced read, write, checksum, modifyBits, pageCopy;
    Xcp_CalMemState requestState = CALMEM_FINISHED;
    Xcp_CalMemState freeze = CALMEM_REQUESTNOTVALID;
    Xcp_CalPageErr page = CALPAGE_REQUESTINVALID;
    Xcp_ProgramState program = PROGRAM_INVALIDSTATE;      // every programming hook
    Xcp_ProgramState programState = PROGRAM_INVALIDSTATE;  // XcpApp_ProgramGetRequestState

    int readCalls = 0, writeCalls = 0, requestStateCalls = 0, freezeCalls = 0, programCalls = 0;
};
extern XCP_FIXTURE_T g_xf;

// Fresh state: the fixture's defaults, the map's start values, the secrets
// file (written again), Xcp_Initialize.
void XfReset(void);
// Confirms the oldest held frame.
void XfConfirm(void);

// A frame into the transport.
void XfReceive(uint32 id, const std::vector<uint8> &data);
// One run of the command processor.
void XfRun(void);

// "FF 00 01" -> bytes; frames -> "FF 00 | FE 20" (data of each, in order).
std::vector<uint8> XfBytes(const std::string &hex);
std::string XfHex(const std::vector<uint8> &data);
std::string XfHex(const std::vector<XcpSentFrame> &frames);

// Sends the command on 0x200, runs the processor once and returns what was
// sent meanwhile, as XfHex does.
std::string XfCmd(const std::string &hex);

// CONNECT, then GET_SEED and UNLOCK for each resource bit given.
void XfConnectAndUnlock(uint8 resources);
// The key the tool computes (its own FNV-1a 32, written here).
uint32 XfKey(uint32 secret, const std::vector<uint8> &seed, uint8 resource);
