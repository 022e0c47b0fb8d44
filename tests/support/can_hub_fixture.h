// CAN test support: a canhub child process, socketcand clients of its
// buses, and unitsim runs with their output.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "host/layer/can_text.h"
#include "host/layer/socketcand_client.h"

// `unitsim canhub 127.0.0.1:0` on a free port (or at the address given,
// e.g. a stopped hub's again); UNIT_CAN_SERVER is set to its address, so
// that the CAN ports and tools of this process use it.
struct CanHub {
    pid_t pid = -1;
    std::string address;  // "127.0.0.1:PORT"
};
bool CanHubStart(CanHub *hub, const std::string &address = "127.0.0.1:0");
// SIGTERM, then waits for it.
void CanHubStop(CanHub *hub);

// A client of one bus of the hub.
struct CanTestClient {
    int fd = -1;
    SOCKETCAND_RX_T rx;
};
bool CanClientOpen(CanTestClient *c, const char *bus, bool rawmode = true);
void CanClientClose(CanTestClient *c);
bool CanClientSend(CanTestClient *c, const struct can_frame &cf);
// The next frame within timeoutMs; other messages are skipped.
bool CanClientReceive(CanTestClient *c, SOCKETCAND_MSG_T *msg, int timeoutMs);

// Runs unitsim with the arguments and waits; its exit status, -1 when it
// could not run.
int RunUnitsim(const std::vector<std::string> &args);

// unitsim running with its standard output in a pipe.
struct CanChild {
    pid_t pid = -1;
    int out = -1;
    std::string text;  // what it printed so far
};
bool StartUnitsim(const std::vector<std::string> &args, CanChild *child);
// Appends what the child printed, waiting at most timeoutMs for more.
void ReadChild(CanChild *child, int timeoutMs);
// SIGTERM, then waits for it.
void StopChild(CanChild *child);

// A frame of a candump log ("(secs.usecs) can0 131#DATA"): the hub's time
// stamp in seconds and its data in hex, as candump prints it.
struct DumpedFrame {
    double time;
    std::string data;
};
// The frames of identifier `id` (three hex digits, "131") on can0.
std::vector<DumpedFrame> DumpedFrames(const std::string &log, const char *id);

// A frame: identifier word (with CAN_EFF_FLAG / CAN_RTR_FLAG as wanted) and
// its data; a remote frame takes the data count as its DLC.
struct can_frame CanFrame(canid_t id, std::initializer_list<U8> data);

// Monotonic milliseconds, for test deadlines.
U64 CanTestNowMs(void);
