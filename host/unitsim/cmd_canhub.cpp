// unitsim canhub: a socketcand-compatible hub. Every frame a client sends
// on a bus goes to every other client of that bus that is in raw mode,
// never back to the sender, so that the unit, an engine simulator, an XCP
// tool and a logger share can0 and can1 on one machine.
//
//   unitsim canhub                    listen where UNIT_CAN_SERVER says
//   unitsim canhub 127.0.0.1:29536    listen there (port 0: any free port)
//   unitsim canhub -q 65536           output queues of at most 64 KiB per client
//   unitsim canhub -c 1024            room for 1024 clients (default 256)
//
// First line on stdout: "canhub: listening on HOST:PORT". SIGINT or
// SIGTERM ends it, printing the frames carried per bus on stderr (a bus
// whose last client leaves prints its count then, and its name is free);
// it ends even while nobody reads its output, dropping what waits to go.
//
// Limits: -c clients at once, each on one bus, so there are never more
// buses than clients. The hub raises its open-file limit to the hard limit
// at start; each client takes one descriptor. A client refused for a limit
// gets "< error ... >" naming it and how to raise it, then the hub closes
// it; the same line goes to stderr.
//
// Like a real 1 Mbit/s bus, a bus carries each frame in its bus time at
// that rate (can_bus_time.h, as the CAN stand-in counts it: 47 us a frame
// of no data with an 11-bit identifier, 131 us one of 8 bytes with a 29-bit
// one, about 21000 and 7600 frames/s): a client that
// sends faster is paced (the hub stops reading it until the bus has time),
// never dropped. Each client has its own output queue; a client that stops
// reading until its queue is full is disconnected, so it never stalls the
// others. A "< ok >" always goes out in a TCP segment of its own: it is
// written alone, and the bytes after it wait until the kernel has sent it.
// After the "< ok >" of rawmode the client's frames wait 50 ms more (queued,
// not dropped; a queue that fills meanwhile ends the wait): a client that
// reads the answer with one receive gets it alone even when its buses are
// busy.
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "commands.h"
#include "host/layer/can_bus_time.h"
#include "host/layer/can_text.h"
#include "host/layer/socketcand_client.h"

namespace {

// Clients at once: 256 by default (the unit's two ports, simulators,
// tools and loggers of several people with room to spare); -c sets it,
// from 1 to 65536. The tables are made once at start.
constexpr int kDefaultClients = 256;
constexpr int kMaxClients = 65536;
// Descriptors besides the clients': standard streams, the listener, the
// spare that lets a refusal be answered, and a few for the C library.
constexpr int kOtherFds = 8;
// Output queue of a client: at most 1 MiB by default, about 20000 frame
// messages of ~50 bytes, 2.5 s of a full bus. A client that lets it fill is
// disconnected. -q sets it, from 4 KiB to 64 MiB. It starts at 4 KiB and
// doubles when a message does not fit, so an idle client costs little.
constexpr size_t kDefaultOutBytes = 1u << 20;
constexpr size_t kMinOutBytes = 4096;
constexpr size_t kMaxOutBytes = 64u << 20;
constexpr size_t kFirstOutBytes = kMinOutBytes;
// Kernel send buffer of a client's socket: 64 KiB, 0.16 s of a full bus.
constexpr int kSocketSendBytes = 65536;
// "< ok >" messages queued and not yet written alone; a client that has
// more outstanding is flooding commands without reading and is dropped.
constexpr int kMaxBarriers = 8;
// Bit rate of every bus: the program's on both its ports.
constexpr U32 kBitrate = 1000000;
// A bus that was idle may catch up at most 2 ms (18 frames of 8 bytes at
// 1 Mbit/s) of late wake-ups, so that the average rate holds.
constexpr U64 kCatchUpNs = 2000000;
// Longest wait for an "< ok >" to leave before going on (the kernel sends
// it at once unless the client's window is shut).
constexpr U64 kOkSendWaitUs = 100000;
// Frames wait this long after the "< ok >" of rawmode.
constexpr U64 kRawOkHoldUs = 50000;

enum CLIENT_STATE_T {
    CLIENT_FREE,
    CLIENT_GREETED,  // "< hi >" sent, no bus yet
    CLIENT_OPEN,     // on a bus, may send
    CLIENT_RAW,      // on a bus, receives its frames
};

struct CLIENT_T {
    int fd;
    CLIENT_STATE_T state;
    int bus;   // index in m_buses, -1 none
    bool eof;  // the client closed its side: finish its input, then close
    SOCKETCAND_RX_T in;
    bool holding;  // `held` waits for bus time; the client is not read meanwhile
    struct can_frame held;
    char *out;       // outSize bytes, grown on demand up to m_outBytes
    size_t outSize;
    size_t outStart, outLen;
    U64 outQueued, outWritten;     // bytes ever queued and written
    U64 barriers[kMaxBarriers];    // outQueued positions where a segment must end
    int barrierCount;
    bool waitSent;  // a segment ended at a barrier; wait until the kernel has sent it
    U64 waitSentSince;
    U64 rawOkEnd;     // outQueued just past the rawmode "< ok >", 0 none
    U64 rawHoldUntil; // once that is written: nothing more before this time
};

struct BUS_T {
    char name[CAN_BUS_NAME_SIZE];  // "" = free
    U32 bitrate;
    U64 nextFreeNs;                // when the bus can carry the next frame
    U64 frames;                    // frames carried
};

volatile sig_atomic_t m_stop = 0;
size_t m_outBytes = kDefaultOutBytes;
int m_listenFd = -1;
int m_spareFd = -1;  // given up to accept a client that is then refused
// Made once at start: -c clients and as many buses.
std::vector<CLIENT_T> m_clients;
std::vector<BUS_T> m_buses;
int m_nextService = 0;  // round-robin start among paced senders

U64 monotonicUs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (U64)ts.tv_sec * 1000000 + (U64)ts.tv_nsec / 1000;
}

void onSignal(int) { m_stop = 1; }

// Takes the client off its bus; the bus's entry is freed when no other
// client is on it.
void leaveBus(CLIENT_T *c)
{
    const int bus = c->bus;
    c->bus = -1;
    if (bus < 0)
        return;
    for (const CLIENT_T &other : m_clients)
        if (other.state != CLIENT_FREE && other.bus == bus)
            return;
    BUS_T &b = m_buses[(size_t)bus];
    if (b.frames > 0)
        UnitsimLog(&m_stop, "canhub: %s carried %llu frames\n", b.name, (unsigned long long)b.frames);
    b = BUS_T{};
}

void closeClient(CLIENT_T *c)
{
    leaveBus(c);
    close(c->fd);
    free(c->out);
    *c = CLIENT_T{};
    c->fd = -1;
    c->bus = -1;
    c->state = CLIENT_FREE;
}

void dropClient(CLIENT_T *c, const char *why)
{
    UnitsimLog(&m_stop, "canhub: client %d%s%s %s; disconnected\n", (int)(c - m_clients.data()),
               c->bus >= 0 ? " on " : "", c->bus >= 0 ? m_buses[c->bus].name : "", why);
    closeClient(c);
}

// Queues bytes for the client; false (the client is then dropped) when its
// queue is full.
void flushClient(CLIENT_T *c, U64 now);

bool queue(CLIENT_T *c, const char *text, size_t length)
{
    if (c->outLen + length > m_outBytes && c->rawHoldUntil != 0) {
        // the hold after rawmode's ok ends early rather than cost frames
        c->rawOkEnd = c->rawHoldUntil = 0;
        flushClient(c, monotonicUs());
        if (c->state == CLIENT_FREE)
            return false;  // dropped on a send error
    }
    if (c->outLen + length > m_outBytes) {
        char why[128];
        snprintf(why, sizeof why, "does not read (its output queue of %zu bytes is full; -q sets its size)",
                 m_outBytes);
        dropClient(c, why);
        return false;
    }
    if (c->outStart + c->outLen + length > c->outSize && c->outStart > 0) {
        memmove(c->out, c->out + c->outStart, c->outLen);
        c->outStart = 0;
    }
    if (c->outLen + length > c->outSize) {
        size_t size = c->outSize > 0 ? c->outSize : kFirstOutBytes;
        while (size < c->outLen + length)
            size *= 2;
        if (size > m_outBytes)
            size = m_outBytes;
        char *grown = (char *)realloc(c->out, size);
        if (grown == nullptr) {
            dropClient(c, "has no room for its output (out of memory)");
            return false;
        }
        c->out = grown;
        c->outSize = size;
    }
    memcpy(c->out + c->outStart + c->outLen, text, length);
    c->outLen += length;
    c->outQueued += length;
    return true;
}

bool addBarrier(CLIENT_T *c)
{
    if (c->barrierCount > 0 && c->barriers[c->barrierCount - 1] == c->outQueued)
        return true;
    if (c->barrierCount == kMaxBarriers) {
        dropClient(c, "floods commands");
        return false;
    }
    c->barriers[c->barrierCount++] = c->outQueued;
    return true;
}

// "< ok >" in a segment of its own: a barrier before it and after it.
bool queueOk(CLIENT_T *c)
{
    if (c->outQueued > c->outWritten && !addBarrier(c))
        return false;
    return queue(c, SOCKETCAND_OK_TEXT, strlen(SOCKETCAND_OK_TEXT)) && addBarrier(c);
}

bool queueText(CLIENT_T *c, const char *text) { return queue(c, text, strlen(text)); }

// Writes what the client takes, ending a write at each barrier and waiting
// until that segment has left before writing on: data written while it is
// still unsent could join it.
// True while the client's frames wait after its rawmode "< ok >".
bool rawOkHeld(CLIENT_T *c, U64 now)
{
    if (c->rawHoldUntil == 0)
        return false;
    if (now < c->rawHoldUntil)
        return true;
    c->rawOkEnd = c->rawHoldUntil = 0;
    return false;
}

void flushClient(CLIENT_T *c, U64 now)
{
    while (c->outLen > 0 && !rawOkHeld(c, now)) {
        if (c->waitSent) {
            int unsent = 0;
            if (ioctl(c->fd, SIOCOUTQNSD, &unsent) == 0 && unsent > 0 && now - c->waitSentSince < kOkSendWaitUs)
                return;
            c->waitSent = false;
        }
        size_t chunk = c->outLen;
        if (c->barrierCount > 0 && c->barriers[0] - c->outWritten < chunk)
            chunk = (size_t)(c->barriers[0] - c->outWritten);
        ssize_t n = send(c->fd, c->out + c->outStart, chunk, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                return;
            dropClient(c, strerror(errno));
            return;
        }
        c->outStart += (size_t)n;
        c->outLen -= (size_t)n;
        c->outWritten += (U64)n;
        if (c->outLen == 0)
            c->outStart = 0;
        while (c->barrierCount > 0 && c->barriers[0] <= c->outWritten) {
            memmove(c->barriers, c->barriers + 1, sizeof c->barriers[0] * (size_t)(c->barrierCount - 1));
            c->barrierCount--;
            c->waitSent = true;
            c->waitSentSince = now;
        }
        if (c->rawOkEnd != 0 && c->rawHoldUntil == 0 && c->outWritten >= c->rawOkEnd)
            c->rawHoldUntil = now + kRawOkHoldUs;
        if ((size_t)n < chunk)
            return;  // the socket is full
    }
}

// The bus of that name, made when it is new; -1 when every entry is taken
// (cannot happen while there are as many entries as clients).
int findBus(const char *name)
{
    int free = -1;
    for (int i = 0; i < (int)m_buses.size(); i++) {
        if (strcmp(m_buses[i].name, name) == 0)
            return i;
        if (m_buses[i].name[0] == '\0' && free < 0)
            free = i;
    }
    if (free < 0)
        return free;
    snprintf(m_buses[free].name, sizeof m_buses[free].name, "%s", name);
    m_buses[free].bitrate = kBitrate;
    return free;
}

// Puts one frame on the sender's bus: to every other raw client of it.
void forward(CLIENT_T *sender, const struct can_frame *cf, U64 now)
{
    BUS_T &bus = m_buses[sender->bus];
    const U64 nowNs = now * 1000;
    const U64 earliest = nowNs > kCatchUpNs ? nowNs - kCatchUpNs : 0;
    bus.nextFreeNs = (bus.nextFreeNs > earliest ? bus.nextFreeNs : earliest) + CanFrameNs(*cf, bus.bitrate);
    bus.frames++;

    struct timeval tv;
    gettimeofday(&tv, nullptr);
    CAN_TEXT_TIME_T stamp = {(U64)tv.tv_sec, (U32)tv.tv_usec};
    char text[SOCKETCAND_MAX_MESSAGE];
    size_t len = SocketcandFormatFrame(text, sizeof text, cf, &stamp);
    for (CLIENT_T &c : m_clients)
        if (&c != sender && c.state == CLIENT_RAW && c.bus == sender->bus)
            queue(&c, text, len);
}

// Handles the client's buffered messages until one waits for bus time or
// none is left. False when the client was closed.
bool processInput(CLIENT_T *c, U64 now)
{
    SOCKETCAND_MSG_T msg;
    while (!c->holding && SocketcandRxNext(&c->in, &msg)) {
        bool ok = true;
        switch (msg.kind) {
        case SOCKETCAND_OPEN: {
            leaveBus(c);  // a second open moves the client
            int bus = findBus(msg.bus);
            if (bus < 0) {
                ok = queueText(c, "< error too many buses: one per client slot, -c sets them >");
                break;
            }
            c->bus = bus;
            c->state = CLIENT_OPEN;
            ok = queueOk(c);
            break;
        }
        case SOCKETCAND_RAWMODE:
            if (c->bus < 0) {
                ok = queueText(c, "< error no bus open >");
                break;
            }
            c->state = CLIENT_RAW;
            ok = queueOk(c);
            if (ok) {
                c->rawOkEnd = c->outQueued;
                c->rawHoldUntil = 0;
            }
            break;
        case SOCKETCAND_SEND:
            if (c->bus < 0) {
                ok = queueText(c, "< error no bus open >");
                break;
            }
            if (m_buses[c->bus].nextFreeNs <= now * 1000) {
                forward(c, &msg.frame, now);
            } else {
                c->holding = true;  // paced: not read until the bus has time
                c->held = msg.frame;
            }
            break;
        case SOCKETCAND_ECHO:
            ok = queueText(c, SOCKETCAND_ECHO_TEXT);
            break;
        case SOCKETCAND_BAD:
            ok = queueText(c, "< error bad arguments >");
            break;
        case SOCKETCAND_OTHER:
        case SOCKETCAND_HI:
        case SOCKETCAND_OK:
        case SOCKETCAND_ERROR:
        case SOCKETCAND_FRAME:
            ok = queueText(c, "< error unknown command >");
            break;
        case SOCKETCAND_NEED_MORE:
        case SOCKETCAND_JUNK:
            break;
        }
        if (!ok)
            return false;  // dropped while queueing
    }
    if (c->eof && !c->holding) {
        closeClient(c);  // all it sent is on the bus
        return false;
    }
    return true;
}

// Lets held frames onto their buses as bus time comes, one client after
// another.
void servicePaced(U64 now)
{
    bool progress = true;
    while (progress) {
        progress = false;
        const int count = (int)m_clients.size();
        for (int k = 0; k < count; k++) {
            CLIENT_T *c = &m_clients[(size_t)((m_nextService + k) % count)];
            if (c->state == CLIENT_FREE || !c->holding || m_buses[c->bus].nextFreeNs > now * 1000)
                continue;
            c->holding = false;
            forward(c, &c->held, now);
            if (processInput(c, now))
                progress = true;
        }
        m_nextService = (m_nextService + 1) % count;
    }
}

// Tells a client it cannot be taken and why, on stderr too, and closes it.
void refuseClient(int fd, const char *why)
{
    UnitsimLog(&m_stop, "unitsim canhub: no room for another client: %s\n", why);
    char text[SOCKETCAND_MAX_MESSAGE + 256];
    int n = snprintf(text, sizeof text, "< error no room for another client: %s >", why);
    if (n > 0)
        send(fd, text, (size_t)n < sizeof text ? (size_t)n : sizeof text - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    close(fd);
}

void acceptClient(void)
{
    int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE) && m_spareFd >= 0) {
        // out of descriptors: the spare one takes the client, to tell it so
        // (left waiting it would wake the loop again and again)
        close(m_spareFd);
        m_spareFd = -1;
        fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            struct rlimit rl = {};
            getrlimit(RLIMIT_NOFILE, &rl);
            char why[160];
            snprintf(why, sizeof why,
                     "the open-file limit of %llu is reached (raise the hard limit, ulimit -Hn, then restart the hub)",
                     (unsigned long long)rl.rlim_cur);
            refuseClient(fd, why);
        }
        m_spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        return;
    }
    if (fd < 0)
        return;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // a bounded kernel buffer, so that a client that stops reading shows in
    // its own queue (and its drop) and not in megabytes held by the kernel
    int sndbuf = kSocketSendBytes;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    for (CLIENT_T &c : m_clients) {
        if (c.state != CLIENT_FREE)
            continue;
        c = CLIENT_T{};
        c.fd = fd;
        c.bus = -1;
        c.state = CLIENT_GREETED;
        queueText(&c, SOCKETCAND_HI_TEXT);
        return;
    }
    char why[96];
    snprintf(why, sizeof why, "all %zu client slots are taken (-c sets their number)", m_clients.size());
    refuseClient(fd, why);
}

// The open-file limit raised to the hard limit; a warning when even that
// is too low for every client slot.
void raiseFileLimit(void)
{
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0)
        return;
    if (rl.rlim_cur < rl.rlim_max) {
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
        getrlimit(RLIMIT_NOFILE, &rl);
    }
    const rlim_t wanted = (rlim_t)m_clients.size() + kOtherFds;
    if (rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < wanted)
        UnitsimLog(&m_stop,
                   "unitsim canhub: the open-file limit of %llu leaves room for %llu clients, not %zu (raise the "
                   "hard limit, ulimit -Hn)\n",
                   (unsigned long long)rl.rlim_cur,
                   (unsigned long long)(rl.rlim_cur > kOtherFds ? rl.rlim_cur - kOtherFds : 0), m_clients.size());
}

void readClient(CLIENT_T *c, U64 now)
{
    ssize_t n = SocketcandRxFill(c->fd, &c->in, 0);
    if (n == 0) {
        c->eof = true;
    } else if (n < 0) {
        if (errno != EAGAIN && errno != EINTR) {
            closeClient(c);
            return;
        }
    }
    processInput(c, now);
}

int listenOn(const SOCKETCAND_ADDRESS_T *where)
{
    struct sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(where->port);
    if (strcmp(where->host, "localhost") == 0) {
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    } else if (inet_pton(AF_INET, where->host, &addr.sin_addr) != 1) {
        UnitsimLog(&m_stop, "unitsim canhub: not an IPv4 address: %s\n", where->host);
        return -1;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (fd < 0 || bind(fd, (struct sockaddr *)&addr, sizeof addr) < 0 || listen(fd, 64) < 0) {
        const int e = errno;
        const std::string holder = e == EADDRINUSE ? UnitsimListener(where->port) : "";
        UnitsimLog(&m_stop, "unitsim canhub: cannot listen on %s:%u: %s%s%s%s\n", where->host,
                   (unsigned)where->port, strerror(e), holder.empty() ? "" : " (", holder.c_str(),
                   holder.empty() ? "" : ")");
        if (fd >= 0)
            close(fd);
        return -1;
    }
    socklen_t len = sizeof addr;
    getsockname(fd, (struct sockaddr *)&addr, &len);
    char host[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &addr.sin_addr, host, sizeof host);
    char line[64];
    const int n = snprintf(line, sizeof line, "canhub: listening on %s:%u\n", host, (unsigned)ntohs(addr.sin_port));
    UnitsimWriteAll(STDOUT_FILENO, line, (size_t)n, &m_stop);
    return fd;
}

// Time until the next thing the loop must do without input; -1 for none.
S64 waitUs(U64 now)
{
    S64 wait = -1;
    for (const CLIENT_T &c : m_clients) {
        if (c.state == CLIENT_FREE)
            continue;
        S64 w = -1;
        if (c.holding) {
            const U64 freeNs = m_buses[c.bus].nextFreeNs;
            w = (S64)(freeNs > now * 1000 ? (freeNs - now * 1000 + 999) / 1000 : 0);
        } else if (c.waitSent && c.outLen > 0)
            w = 200;  // look again soon
        else if (c.rawHoldUntil != 0 && c.outLen > 0)
            w = (S64)(c.rawHoldUntil > now ? c.rawHoldUntil - now : 0);
        if (w >= 0 && (wait < 0 || w < wait))
            wait = w;
    }
    return wait;
}

// A decimal option value within [low, high]; false when it is not one.
bool optionValue(const char *text, unsigned long long low, unsigned long long high, unsigned long long *out)
{
    char *end;
    errno = 0;
    unsigned long long v = strtoull(text, &end, 10);
    if (text[0] < '0' || text[0] > '9' || *end != '\0' || errno != 0 || v < low || v > high)
        return false;
    *out = v;
    return true;
}

}  // namespace

extern const char kCanhubHelp[] =
    "  HOST:PORT: default $" SOCKETCAND_SERVER_ENV " or " SOCKETCAND_DEFAULT_SERVER "; port 0 takes a free one\n"
    "  -c CLIENTS: clients at once, 1 to 65536 (default 256); the hub raises its\n"
    "    open-file limit to the hard limit at start\n"
    "  -q BYTES: largest output queue of each client, 4096 to 67108864 (default 1048576);\n"
    "    a queue grows as it is needed\n"
    "  first line: \"canhub: listening on HOST:PORT\"; Ctrl-C or SIGTERM ends it\n"
    "examples (beside ./run.sh, whose hub holds " SOCKETCAND_DEFAULT_SERVER "):\n"
    "  unitsim canhub 127.0.0.1:29537\n"
    "  unitsim canhub -c 1024 127.0.0.1:0\n";

int cmd_canhub(int argc, char **argv)
{
    SOCKETCAND_ADDRESS_T where;
    int arg = 1;
    unsigned long long clients = kDefaultClients;
    while (arg < argc && argv[arg][0] == '-') {
        const char *opt = argv[arg];
        unsigned long long v;
        if (strcmp(opt, "-q") == 0 || strcmp(opt, "-c") == 0) {
            const bool isQueue = opt[1] == 'q';
            if (arg + 1 >= argc)
                return UnitsimRefuse("canhub", "%s needs a value", opt);
            if (isQueue ? !optionValue(argv[arg + 1], kMinOutBytes, kMaxOutBytes, &v)
                        : !optionValue(argv[arg + 1], 1, kMaxClients, &v)) {
                if (isQueue)
                    return UnitsimRefuse("canhub", "-q wants %zu to %zu bytes, not '%s'", kMinOutBytes, kMaxOutBytes,
                                         argv[arg + 1]);
                return UnitsimRefuse("canhub", "-c wants 1 to %d clients, not '%s'", kMaxClients, argv[arg + 1]);
            }
            if (isQueue)
                m_outBytes = (size_t)v;
            else
                clients = v;
            arg += 2;
            continue;
        }
        return UnitsimRefuse("canhub", "unknown option '%s'", opt);
    }
    if (argc - arg > 1)
        return UnitsimRefuse("canhub", "want [-c CLIENTS] [-q BYTES] [HOST:PORT]");
    const char *setting = getenv(SOCKETCAND_SERVER_ENV);
    const bool isSetting = argc - arg == 0 && setting != nullptr && setting[0] != '\0';
    const char *address = argc - arg == 1 ? argv[arg] : isSetting ? setting : SOCKETCAND_DEFAULT_SERVER;
    if (!SocketcandParseAddress(address, &where))
        return UnitsimRefuse("canhub", "not HOST:PORT: '%s'%s", address, isSetting ? " (" SOCKETCAND_SERVER_ENV ")" : "");
    m_clients.assign((size_t)clients, CLIENT_T{});
    m_buses.assign((size_t)clients, BUS_T{});
    for (CLIENT_T &c : m_clients) {
        c.fd = -1;
        c.bus = -1;
    }
    raiseFileLimit();
    UnitsimStopSignals(onSignal);
    signal(SIGPIPE, SIG_IGN);

    m_listenFd = listenOn(&where);
    if (m_listenFd < 0)
        return 1;
    m_spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);

    std::vector<struct pollfd> fds(m_clients.size() + 1);
    std::vector<int> owner(m_clients.size() + 1);  // client index of each pollfd, -1 the listener
    while (!m_stop) {
        U64 now = monotonicUs();
        servicePaced(now);
        for (CLIENT_T &c : m_clients)
            if (c.state != CLIENT_FREE && c.outLen > 0)
                flushClient(&c, now);

        nfds_t n = 0;
        fds[n] = {m_listenFd, POLLIN, 0};
        owner[n++] = -1;
        for (int i = 0; i < (int)m_clients.size(); i++) {
            CLIENT_T &c = m_clients[(size_t)i];
            if (c.state == CLIENT_FREE)
                continue;
            short events = 0;
            if (!c.eof && !c.holding)
                events |= POLLIN;
            if (!c.eof && c.outLen > 0 && !c.waitSent && c.rawHoldUntil == 0)
                events |= POLLOUT;
            // nothing wanted: leave it out, or a hang-up would wake us again and again
            fds[n] = {events ? c.fd : -1, events, 0};
            owner[n++] = i;
        }
        S64 w = waitUs(now);
        struct timespec ts = {(time_t)(w / 1000000), (long)(w % 1000000) * 1000};
        int ready = UnitsimWait(&m_stop, fds.data(), n, w < 0 ? nullptr : &ts);
        if (ready <= 0)
            continue;
        now = monotonicUs();
        for (nfds_t i = 0; i < n; i++) {
            if (fds[i].revents == 0)
                continue;
            if (owner[i] < 0) {
                acceptClient();
                continue;
            }
            CLIENT_T *c = &m_clients[(size_t)owner[i]];
            if (c->state == CLIENT_FREE)
                continue;  // closed meanwhile
            if (!c->holding && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                readClient(c, now);
            if (c->state != CLIENT_FREE && (fds[i].revents & POLLOUT))
                flushClient(c, now);
        }
    }
    for (const BUS_T &b : m_buses)
        if (b.name[0] != '\0')
            UnitsimLog(&m_stop, "canhub: %s carried %llu frames\n", b.name, (unsigned long long)b.frames);
    for (CLIENT_T &c : m_clients) {
        if (c.state != CLIENT_FREE) {
            c.bus = -1;  // counted above
            closeClient(&c);
        }
    }
    close(m_listenFd);
    if (m_spareFd >= 0)
        close(m_spareFd);
    return 0;
}
