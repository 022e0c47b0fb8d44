/*
 * Backs the XCP stack's hooks with a few global variables and lets tests drive the stack with
 * commands and frames written as hex text. XfReset puts the variables, the shared state g_xf and
 * the secrets file in place before it initialises the stack. XfCmd then feeds a frame to the
 * receive callback, runs the command processor once and returns what the transmit hook recorded
 * meanwhile. Memory hooks go through the address maps unless a test has forced a result in g_xf,
 * while page, freeze and programming hooks just answer the value stored there.
 */
#include "xcp_fixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Common/xcp_memmap.h"
#include "xcp_target.h"

uint8 xfConst[16];
uint16 xfU16a, xfU16b;
uint8 xfU8;
uint32 xfU32;
uint8 xfText[24];
uint8 xfHoleA[4], xfHoleB[8];

XCP_FIXTURE_T g_xf;

const Xcp_SlaveId_t Xcp_SlaveIds[XCP_NUM_SESSIONS] = {{21, 0x19, 0x15, 0x10, 0, 0}};
const Xcp_Addr_t Xcp_IdTableRevPtr = 0x12;

namespace {

const Xcp_MemoryMap_t kConstMap[] = {{0x00, 8, &xfConst[0]}, {0x08, 8, &xfConst[8]}};
const Xcp_MemoryMap_t kRamMap[] = {
    {0x10, 2, &xfU16a}, {0x12, 2, &xfU16b}, {0x14, 1, &xfU8}, {0x15, 4, &xfU32}, {0x19, 24, xfText},
};
const Xcp_MemoryMap_t kHoleMap[] = {{0x40, 4, xfHoleA}, {0x48, 8, xfHoleB}};
// Each block gives its rows, the row count, its first address and the address just past its end:
// the text row starts at 0x19 and has 24 bytes, so the RAM block ends at 0x31. The last block
// spans 0x40 to 0x50 although no row covers 0x44-0x47.
const Xcp_MemoryBlock_t kReadBlocks[] = {
    {kConstMap, 2, 0x00, 0x10},
    {kRamMap, 5, 0x10, 0x31},
    {kHoleMap, 2, 0x40, 0x50},
};
// Skips the constant block, so callers must pass a count of 2, and the constant block has to stay
// first in kReadBlocks.
const Xcp_MemoryBlock_t *const kWriteBlocks = &kReadBlocks[1];

// Uses up one forced result per call. With {1, CALMEM_BUSY} the first call returns true and the
// second false; on false, result is left unset and the hook does its normal work.
bool forced(XcpForced &f, int *result)
{
    if (f.count <= 0)
        return false;
    f.count--;
    *result = f.result;
    return true;
}

// Empty until the first writeSecrets, then kept for the whole process, so later resets reuse the
// same directory.
std::string m_root;

// The temporary root goes with the test process.
void removeRoot(void)
{
    // Ordered from the file up to the root itself (the empty suffix), because remove deletes a
    // directory only once it is empty.
    for (const char *p : {XCP_SECRETS_FILE, "/app/data/config", "/app/data", "/app", ""}) {
        std::string path = m_root + p;
        if (remove(path.c_str()) != 0 && *p == '\0')
            break;
    }
}

void writeSecrets(void)
{
    if (m_root.empty()) {
        char tmpl[] = "/tmp/xcp-fixture-XXXXXX";
        if (mkdtemp(tmpl) == nullptr)
            abort();
        m_root = tmpl;
        std::string dir = m_root;
        // Parents come first, since mkdir creates only the last part of a path.
        for (const char *part : {"/app", "/app/data", "/app/data/config"}) {
            dir = m_root + part;
            mkdir(dir.c_str(), 0755);
        }
        setenv("UNIT_ROOT", m_root.c_str(), 1);
        atexit(removeRoot);
    }
    std::string path = m_root + XCP_SECRETS_FILE;
    FILE *f = fopen(path.c_str(), "w");
    if (f == nullptr)
        abort();
    // The DAQ secret is written in decimal and the others in hex, with differing blanks around the
    // names and the equals sign.
    fprintf(f, "# test secrets\nproject_id = 0x%04X\ncal_pag=0x%08X\n  daq = %u\npgm = 0x%08X\n", kXfProjectId,
            kXfCalSecret, kXfDaqSecret, kXfPgmSecret);
    fclose(f);
}

}  // namespace

void XfReset(void)
{
    g_xf = XCP_FIXTURE_T{};
    for (int i = 0; i < 16; i++)
        xfConst[i] = (uint8)(0xC0 + i);
    xfU16a = 0x1234;
    xfU16b = 0x5678;
    xfU8 = 0x9A;
    xfU32 = 0xDEADBEEF;
    for (int i = 0; i < 24; i++)
        xfText[i] = (uint8)('a' + i);
    memset(xfHoleA, 0xA1, sizeof xfHoleA);
    memset(xfHoleB, 0xB1, sizeof xfHoleB);
    // The file must exist and UNIT_ROOT must be set before the stack is initialised.
    writeSecrets();
    Xcp_Initialize();
}

void XfConfirm(void)
{
    if (g_xf.heldConfirms.empty())
        return;
    // The object is copied and taken off the queue before the callback runs, because the
    // confirmation can send the next frame, and the transmit hook then appends to this same queue.
    uint8 obj = g_xf.heldConfirms.front();
    g_xf.heldConfirms.erase(g_xf.heldConfirms.begin());
    XcpCan_TxCallback(obj);
}

void XfReceive(uint32 id, const std::vector<uint8> &data)
{
    std::vector<uint8> copy = data;
    XcpCan_RxCallback(id, (uint8)copy.size(), copy.data());
}

void XfRun(void) { Xcp_CmdProcessor(); }

std::vector<uint8> XfBytes(const std::string &hex)
{
    std::vector<uint8> out;
    // Advances inside the body: one character for a blank, two for a byte. Digits must therefore
    // come in pairs, as in "0A", not "A".
    for (size_t i = 0; i < hex.size();) {
        if (hex[i] == ' ') {
            i++;
            continue;
        }
        out.push_back((uint8)strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
        i += 2;
    }
    return out;
}

std::string XfHex(const std::vector<uint8> &data)
{
    std::string s;
    char b[4];
    for (size_t i = 0; i < data.size(); i++) {
        snprintf(b, sizeof b, i ? " %02X" : "%02X", data[i]);
        s += b;
    }
    return s;
}

std::string XfHex(const std::vector<XcpSentFrame> &frames)
{
    std::string s;
    for (size_t i = 0; i < frames.size(); i++) {
        if (i)
            s += " | ";
        s += XfHex(frames[i].data);
    }
    return s;
}

std::string XfCmd(const std::string &hex)
{
    // Remembering the count keeps earlier frames out of the answer without clearing the record. A
    // command that sends nothing yields an empty string.
    size_t before = g_xf.sent.size();
    XfReceive(0x200, XfBytes(hex));
    XfRun();
    return XfHex(std::vector<XcpSentFrame>(g_xf.sent.begin() + (long)before, g_xf.sent.end()));
}

uint32 XfKey(uint32 secret, const std::vector<uint8> &seed, uint8 resource)
{
    // The secret is hashed most significant byte first, so 0x55667788 enters as 55 66 77 88,
    // followed by the seed and the resource bit. The 32-bit product below wraps by design of the
    // hash.
    std::vector<uint8> bytes = {(uint8)(secret >> 24), (uint8)(secret >> 16), (uint8)(secret >> 8), (uint8)secret};
    bytes.insert(bytes.end(), seed.begin(), seed.end());
    bytes.push_back(resource);
    uint32 h = 0x811C9DC5;
    for (uint8 b : bytes)
        h = (h ^ b) * 0x01000193;
    return h;
}

void XfConnectAndUnlock(uint8 resources)
{
    XfCmd("FF 00");
    const struct {
        uint8 bit;
        uint32 secret;
    } kSecrets[] = {{0x01, kXfCalSecret}, {0x04, kXfDaqSecret}, {0x10, kXfPgmSecret}};
    for (const auto &r : kSecrets) {
        if (!(resources & r.bit))
            continue;
        char cmd[32];
        snprintf(cmd, sizeof cmd, "F8 00 %02X", r.bit);
        std::vector<uint8> seed = XfBytes(XfCmd(cmd));
        // Drops the response code and the length byte, leaving the seed; this relies on the whole
        // seed arriving in one frame.
        seed.erase(seed.begin(), seed.begin() + 2);
        uint32 key = XfKey(r.secret, seed, r.bit);
        snprintf(cmd, sizeof cmd, "F7 04 %02X %02X %02X %02X", key >> 24, (key >> 16) & 0xFF, (key >> 8) & 0xFF,
                 key & 0xFF);
        XfCmd(cmd);
    }
}

// ---- the application hooks ----

void XcpApp_OnNormalCxn(uint32) {}
void XcpApp_OnUserDefinedCxn(uint32) {}
void XcpApp_OnDisconnect(uint32) {}

Xcp_CalPageErr XcpApp_SetEcuCalPage(uint8, uint8) { return g_xf.page; }
Xcp_CalPageErr XcpApp_SetToolCalPage(uint8, uint8) { return g_xf.page; }
Xcp_CalPageErr XcpApp_SetEcuCalPageAllSegs(uint8) { return g_xf.page; }
Xcp_CalPageErr XcpApp_SetToolCalPageAllSegs(uint8) { return g_xf.page; }
uint8 XcpApp_GetEcuCalPage(uint8) { return 0; }

Xcp_CalMemState XcpApp_CalMemRead(Xcp_Addr_t mta, uint32 numBytes, uint8 *pBytes)
{
    // Counted before the forced check, so forced answers are included.
    g_xf.readCalls++;
    int r;
    if (forced(g_xf.read, &r))
        return (Xcp_CalMemState)r;
    return Xcp_MapRead(kReadBlocks, 3, mta, numBytes, pBytes) ? CALMEM_FINISHED : CALMEM_REQUESTNOTVALID;
}

Xcp_CalMemState XcpApp_CalMemWrite(Xcp_Addr_t mta, uint32 numBytes, const uint8 *pBytes)
{
    g_xf.writeCalls++;
    int r;
    if (forced(g_xf.write, &r))
        return (Xcp_CalMemState)r;
    return Xcp_MapWrite(kWriteBlocks, 2, mta, numBytes, pBytes) ? CALMEM_FINISHED : CALMEM_REQUESTNOTVALID;
}

Xcp_CalMemState XcpApp_CalMemGetChecksum(Xcp_Addr_t mta, uint32 numBytes, uint8 *pChecksumType,
                                         uint32 *pChecksum)
{
    int r;
    // Forced results other than BUSY return before either output is written.
    bool isForced = forced(g_xf.checksum, &r);
    if (isForced && r != CALMEM_BUSY)
        return (Xcp_CalMemState)r;
    // a busy hook fills its outputs before it reports the end, as one
    // working in the background would
    *pChecksumType = XCP_CHECKSUM_TYPE_ADD_11;
    bool ok = Xcp_MapSum8(kReadBlocks, 3, mta, numBytes, pChecksum);
    if (isForced)
        return CALMEM_BUSY;
    return ok ? CALMEM_FINISHED : CALMEM_REQUESTNOTVALID;
}

Xcp_CalMemState XcpApp_CalMemGetRequestState(void)
{
    // This state is not counted down: a pending request stays BUSY over any number of runs until
    // the test changes it.
    g_xf.requestStateCalls++;
    return g_xf.requestState;
}

Xcp_CalMemState XcpApp_CalMemModifyBits(Xcp_Addr_t, uint8, uint16, uint16)
{
    int r;
    return forced(g_xf.modifyBits, &r) ? (Xcp_CalMemState)r : CALMEM_REQUESTNOTVALID;
}

Xcp_CalMemState XcpApp_CalPageCopy(uint8, uint8, uint8, uint8)
{
    int r;
    return forced(g_xf.pageCopy, &r) ? (Xcp_CalMemState)r : CALMEM_REQUESTNOTVALID;
}

Xcp_CalMemState XcpApp_CalSegFreeze(uint8, uint8)
{
    g_xf.freezeCalls++;
    return g_xf.freeze;
}

uint32 XcpApp_GetTimestamp(void) { return g_xf.timestamp; }
// Addresses map one to one and the extension is ignored.
Xcp_Addr_t XcpApp_ConvertAddress(uint32 address, uint8) { return address; }
BOOL XcpApp_IsRegionMeasurable(Xcp_Addr_t address, uint8, uint32 numBytes)
{
    // Uses the read map, so constants can be sampled but a range touching the hole is refused.
    return Xcp_MapContains(kReadBlocks, 3, address, numBytes);
}

void XcpApp_NvMemWrite(uint32, const uint8 *, uint32) {}
void XcpApp_NvMemRead(uint32, uint8 *, uint32) {}
void XcpApp_NvMemClear(uint32, uint32) {}

Xcp_ProgramState XcpApp_ProgramStart(Xcp_Addr_t)
{
    // The programming hooks that start work share this counter and one result.
    g_xf.programCalls++;
    return g_xf.program;
}
Xcp_ProgramState XcpApp_ProgramClear(Xcp_Addr_t, uint32)
{
    g_xf.programCalls++;
    return g_xf.program;
}
Xcp_ProgramState XcpApp_Program(Xcp_Addr_t, uint32, const uint8 *)
{
    g_xf.programCalls++;
    return g_xf.program;
}
Xcp_ProgramState XcpApp_ProgramReset(void)
{
    g_xf.programCalls++;
    return g_xf.program;
}
Xcp_ProgramState XcpApp_ProgramPrepare(Xcp_Addr_t, uint16)
{
    g_xf.programCalls++;
    return g_xf.program;
}
Xcp_ProgramState XcpApp_ProgramGetRequestState(void) { return g_xf.programState; }

void XcpApp_CanTransmit(XcpCan_MsgObjId_t msgObjId, uint32 msgId, uint8 numBytes, uint8 *pBytes)
{
    // The bytes are copied and recorded before the confirmation, which may re-enter this hook with
    // the next frame; confirming first would record frames out of order.
    g_xf.sent.push_back({msgId, std::vector<uint8>(pBytes, pBytes + numBytes)});
    if (g_xf.holdConfirms)
        g_xf.heldConfirms.push_back(msgObjId);
    else
        XcpCan_TxCallback(msgObjId);
}
