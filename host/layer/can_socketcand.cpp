// CAN stand-in: SocketCAN calls played on a socketcand connection.
#include "can_socketcand.h"

#include <fcntl.h>
#include <linux/can.h>
#include <linux/can/raw.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netdb.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "can_bus_time.h"
#include "socketcand_client.h"

namespace {

// Controllers and interface indexes, one per interface name the program
// uses (can0, can1) and a few spare; a further name is refused (ENODEV).
constexpr int kMaxInterfaces = 4;
// Open stand-in sockets: two ports, and room for a socket that is closed
// while its successor opens. A further socket() fails with EMFILE.
constexpr int kMaxSockets = 8;
// Bytes of "< send ... >" that the server has not taken yet; about 23
// messages of 43 bytes. When full, write() fails with ENOBUFS and the frame
// is lost whole, as with a full transmit queue.
constexpr size_t kTxPendingBytes = 1024;
// Receives one read() may make before it gives up (a server sending only
// junk must not hold the caller).
constexpr int kMaxFillsPerRead = 16;
constexpr U32 kGreetTimeoutMs = 2000;
// A port whose server went away, or was not there when it opened, dials it
// again this often, as a controller restarts after bus-off; an attempt not
// greeted within kGreetTimeoutMs is dropped. A name that did not resolve is
// looked up again as often.
constexpr U64 kRedialMs = 500;
// socket() and bind() of a port wait at most this long in all for its name
// and its server, two ports well within the watchdog's 3 s: a port whose
// server is not there by then opens as a lost port and connects from its
// reads.
constexpr U32 kOpenWaitMs = 200;
// A port takes frames no faster than its bus carries them: each frame
// costs its bus time at the port's bit rate, and the time the port did not
// read counts up to kBusBacklogNs: 50 ms, three passes of a 60 Hz main
// loop, about 450 frames of 8 bytes at 1 Mbit/s. What a faster server sends
// waits in the connection (TCP holds the server back), as a real bus never
// brings more.
constexpr S64 kBusBacklogNs = 50000000;
// Bus time cut off so while frames waited (the port was held up) is made up
// afterwards, at most as fast again as the bus and up to this much: a port
// held up now and then does not stay behind a server at the bus's rate.
constexpr S64 kBusMakeUpNs = 1000000000;
// A port whose controller has no bit rate counts as the fastest bus.
constexpr U32 kFastestBitrate = 1000000;

// Made-up controller clock: 24 MHz, 8 time quanta a bit (sync 1, propagation
// 3, phase 1 2, phase 2 2: sample point 75.0 %), SJW 1.
constexpr U32 kClockHz = 24000000;
constexpr U32 kTqPerBit = 8;

struct CONTROLLER_T {
    char name[IFNAMSIZ];  // "" = free
    struct can_bittiming timing;
    U32 restartMs;
    int state;
};

// A name looked up by a thread of its own, off the caller's path. The
// thread may outlast the socket while the resolver hangs: its connection
// is not taken again until it ends.
struct LOOKUP_T {
    std::mutex lock;
    std::condition_variable ended;
    bool running;
    bool done;  // a result waits to be taken
    int error;  // getaddrinfo's, 0 found
    struct sockaddr_in found;
};

struct CONNECTION_T {
    std::atomic<int> fd{-1};  // -1: free
    std::mutex lock;          // transmits come from two threads
    SOCKETCAND_ADDRESS_T server;
    BOOL resolved;
    struct sockaddr_in serverAt;  // its address, once resolved (never looked up again)
    LOOKUP_T lookup;
    U64 nextLookupMs;
    int ifindex;              // bound interface, 0 before bind
    char bus[IFNAMSIZ];       // its name
    int rcvbuf;               // SO_RCVBUF as set, 0 when not
    can_err_mask_t errMask;   // CAN_RAW_ERR_FILTER
    BOOL stamped;
    struct timeval stamp;  // of the last frame read
    U32 bitrate;           // the controller's at bind
    S64 busCreditNs;       // bus time the port may still take
    U64 busStampNs;        // when it was counted
    S64 busCutNs;          // cut off at kBusBacklogNs since the port last kept up
    S64 busMissedNs;       // cut off while frames waited, to be made up
    BOOL floodTold;        // a server faster than the bus said once
    SOCKETCAND_RX_T rx;
    size_t txPending;
    char tx[kTxPendingBytes];
    // The server went away, or was not there yet when the socket opened:
    // the socket at fd is dead (or a stand-in never connected) until a new
    // connection takes its place (its descriptor number, so the caller's
    // stays good).
    BOOL lost;
    BOOL everConnected;
    BOOL told;         // the port's being without its server said (once until it is back)
    char untold[160];  // what to say once the bus is known, "" nothing
    BOOL opening;      // in socket() or bind(): a refusal fails bind() instead of being said
    BOOL refused;      // the last attempt's greeting was refused
    U64 openUntilMs;   // the end of socket()'s and bind()'s wait
    BOOL refusalTold;  // a refusal of the bus said once while lost
    int redial;        // the new connection, -1 between attempts
    BOOL dialled;      // its connect done
    int greetStep;     // SocketcandGreetStep's
    U64 nextDialMs;
    U64 giveUpMs;  // of the attempt under way
};

std::mutex m_tableLock;  // the tables below, not the traffic
CONTROLLER_T m_controllers[kMaxInterfaces];
CONNECTION_T m_connections[kMaxSockets];

// Controller of name, created on first use; null (errno ENODEV) when full.
CONTROLLER_T *controller(const char *name)
{
    std::lock_guard<std::mutex> guard(m_tableLock);
    if (name == nullptr || strlen(name) >= IFNAMSIZ) {
        errno = ENODEV;
        return nullptr;
    }
    CONTROLLER_T *free = nullptr;
    for (CONTROLLER_T &c : m_controllers) {
        if (strcmp(c.name, name) == 0)
            return &c;
        if (c.name[0] == '\0' && free == nullptr)
            free = &c;
    }
    if (free == nullptr) {
        errno = ENODEV;
        return nullptr;
    }
    *free = CONTROLLER_T{};
    snprintf(free->name, sizeof free->name, "%s", name);
    free->state = CAN_STATE_STOPPED;
    return free;
}

// Interface index of a name: its controller's place + 1.
int indexOf(const char *name)
{
    CONTROLLER_T *c = controller(name);
    return c ? (int)(c - m_controllers) + 1 : 0;
}

const char *nameOf(int ifindex)
{
    std::lock_guard<std::mutex> guard(m_tableLock);
    if (ifindex < 1 || ifindex > kMaxInterfaces || m_controllers[ifindex - 1].name[0] == '\0')
        return nullptr;
    return m_controllers[ifindex - 1].name;
}

U64 nowNs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (U64)ts.tv_sec * 1000000000ULL + (U64)ts.tv_nsec;
}

// The bus time since the last count added to what the port may take, at
// most kBusBacklogNs; of bus time cut off before, as much again as passed.
void countBusTime(CONNECTION_T *c)
{
    const U64 now = nowNs();
    const S64 passed = (S64)(now - c->busStampNs);
    S64 credit = c->busCreditNs + passed;
    c->busStampNs = now;
    if (credit > kBusBacklogNs) {
        c->busCutNs += credit - kBusBacklogNs;  // missed only if frames turn out to wait
        credit = kBusBacklogNs;
    } else if (c->busMissedNs > 0) {
        S64 makeUp = c->busMissedNs < passed ? c->busMissedNs : passed;
        if (makeUp > kBusBacklogNs - credit)
            makeUp = kBusBacklogNs - credit;
        credit += makeUp;
        c->busMissedNs -= makeUp;
    }
    c->busCreditNs = credit;
}

// Frames wait: buffered, or in the connection.
bool framesWait(CONNECTION_T *c, int fd)
{
    struct pollfd p = {fd, POLLIN, 0};
    return c->rx.start != c->rx.end || poll(&p, 1, 0) == 1;
}

// The port took all its bus carried and more waits: bus time cut off while
// it did not read is made up from now on; with none, says once that the
// server sends faster than the bus. The caller holds c->lock.
void busFull(CONNECTION_T *c, int fd)
{
    if (c->busCutNs == 0 && (c->floodTold || c->busMissedNs > 0))
        return;  // nothing to decide: no poll
    if (!framesWait(c, fd))
        return;
    if (c->busCutNs > 0) {
        const S64 missed = c->busMissedNs + c->busCutNs;
        c->busMissedNs = missed < kBusMakeUpNs ? missed : kBusMakeUpNs;
        c->busCutNs = 0;
    }
    if (c->floodTold || c->busMissedNs > 0)
        return;
    c->floodTold = TRUE;
    char where[80];
    SocketcandFormatAddress(where, sizeof where, &c->server);
    fprintf(stderr,
            "CAN stand-in: the socketcand server at %s sends %s frames faster than the bus carries them at %u bit/s;"
            " the rest wait in the connection\n",
            where, c->bus, (unsigned)c->bitrate);
}

CONNECTION_T *connection(int fd)
{
    if (fd < 0)
        return nullptr;
    for (CONNECTION_T &c : m_connections)
        if (c.fd.load() == fd)
            return &c;
    return nullptr;
}

// The bound port's server went away (error: why, 0 when it closed): said
// once, what was buffered either way dropped, and the server dialled again
// from the next read on. errno is kept. The caller holds c->lock.
void lose(CONNECTION_T *c, int error)
{
    if (c->lost || c->ifindex == 0)
        return;
    const int e = errno;
    c->lost = TRUE;
    c->told = TRUE;
    c->refusalTold = FALSE;
    c->redial = -1;
    c->nextDialMs = 0;
    SocketcandRxReset(&c->rx);
    c->txPending = 0;
    char where[80];
    SocketcandFormatAddress(where, sizeof where, &c->server);
    fprintf(stderr, "CAN stand-in: %s lost its socketcand server at %s (%s); connecting again\n", c->bus, where,
            error ? strerror(error) : "closed by the server");
    errno = e;
}

// Says once, until the port is connected, why it is without its server
// (what: "finds no ...", "cannot resolve ..."); before bind() names the bus,
// the first reason is kept to be said then. errno is kept.
void tellAway(CONNECTION_T *c, const char *what)
{
    if (c->told)
        return;
    if (c->ifindex == 0) {
        if (c->untold[0] == '\0')
            snprintf(c->untold, sizeof c->untold, "%s", what);
        return;
    }
    const int e = errno;
    fprintf(stderr, "CAN stand-in: %s %s\n", c->bus, what);
    c->told = TRUE;
    c->untold[0] = '\0';
    errno = e;
}

// An attempt that failed (error: why), told as the port's first.
void tellNoServer(CONNECTION_T *c, int error)
{
    char where[80], what[160];
    SocketcandFormatAddress(where, sizeof where, &c->server);
    snprintf(what, sizeof what, "finds no socketcand server at %s (%s); connecting again", where, strerror(error));
    tellAway(c, what);
}

void lookupRun(LOOKUP_T *l, SOCKETCAND_ADDRESS_T server)
{
    struct sockaddr_in found = {};
    const int error = SocketcandLookup(&server, &found);
    std::lock_guard<std::mutex> guard(l->lock);
    l->error = error;
    l->found = found;
    l->done = true;
    l->running = false;
    l->ended.notify_all();
}

bool lookupRunning(CONNECTION_T *c)
{
    std::lock_guard<std::mutex> guard(c->lookup.lock);
    return c->lookup.running;
}

// A step of the name's lookup, without waiting: its result taken, or a
// lookup started (again every kRedialMs after a failure). true once the
// name is resolved. The caller holds c->lock.
bool lookupStep(CONNECTION_T *c, U64 now)
{
    LOOKUP_T &l = c->lookup;
    std::unique_lock<std::mutex> guard(l.lock);
    if (l.done) {
        l.done = false;
        if (l.error == 0) {
            c->serverAt = l.found;
            c->resolved = TRUE;
            return true;
        }
        const int error = l.error;
        guard.unlock();
        c->nextLookupMs = now + kRedialMs;
        char what[160];
        snprintf(what, sizeof what, "cannot resolve %s: %s; looking it up again", c->server.host, gai_strerror(error));
        tellAway(c, what);
        return false;
    }
    if (l.running || now < c->nextLookupMs)
        return false;
    l.running = true;
    try {
        std::thread(lookupRun, &l, c->server).detach();
    } catch (const std::system_error &) {
        l.running = false;  // no thread now: tried again at the next step
    }
    return false;
}

void dropRedial(CONNECTION_T *c)
{
    close(c->redial);
    c->redial = -1;
}

// A step of an unconnected port's way to its server, without waiting: the
// name looked up, a new connection dialled every kRedialMs, greeted once the
// port is bound, and put in the place of the dead one. true when the port
// is connected. The caller holds c->lock.
bool redial(CONNECTION_T *c)
{
    U64 now = SocketcandNowMs();
    if (!c->resolved && !lookupStep(c, now))
        return false;
    if (c->redial < 0) {
        if (now < c->nextDialMs)
            return false;
        c->nextDialMs = now + kRedialMs;
        c->redial = SocketcandDialStart(&c->serverAt);
        if (c->redial < 0) {
            tellNoServer(c, errno);
            return false;
        }
        c->dialled = FALSE;
        c->greetStep = 0;
        c->giveUpMs = now + kGreetTimeoutMs;
        SocketcandRxReset(&c->rx);
    }
    if (!c->dialled) {
        int done = SocketcandDialDone(c->redial);
        if (done < 0 || (done == 0 && now >= c->giveUpMs)) {
            tellNoServer(c, done < 0 ? errno : ETIMEDOUT);
            dropRedial(c);
            return false;
        }
        if (done == 0)
            return false;
        c->dialled = TRUE;
    }
    if (c->ifindex == 0)
        return false;  // greeted once bind() names the bus
    int greeted = SocketcandGreetStep(c->redial, &c->rx, c->bus, TRUE, &c->greetStep);
    c->refused = greeted < 0 && errno == ENODEV;
    if (c->refused && !c->refusalTold && !c->opening) {
        char where[80];
        SocketcandFormatAddress(where, sizeof where, &c->server);
        fprintf(stderr, "CAN stand-in: the socketcand server at %s refuses %s; trying again\n", where, c->bus);
        c->refusalTold = TRUE;
        c->told = TRUE;
    }
    if (greeted < 0 || (greeted == 0 && now >= c->giveUpMs)) {
        if (!c->refused)
            tellNoServer(c, greeted < 0 ? errno : ETIMEDOUT);
        dropRedial(c);
        return false;
    }
    if (greeted == 0)
        return false;

    // the new socket's receive buffer as the port set it (it is non-blocking
    // as the port's, and every call here is besides)
    int fd = c->fd.load();
    if (c->rcvbuf > 0)
        setsockopt(c->redial, SOL_SOCKET, SO_RCVBUF, &c->rcvbuf, sizeof c->rcvbuf);
    if (dup3(c->redial, fd, O_CLOEXEC) < 0) {
        dropRedial(c);
        return false;
    }
    dropRedial(c);
    c->lost = FALSE;
    // the new connection's bus time counts from now: the old one's frames
    // and the time away are nothing to make up
    c->busStampNs = nowNs();
    c->busCutNs = 0;
    c->busMissedNs = 0;
    if (c->told) {
        char where[80];
        SocketcandFormatAddress(where, sizeof where, &c->server);
        fprintf(stderr, "CAN stand-in: %s is connected %sto the socketcand server at %s\n", c->bus,
                c->everConnected ? "again " : "", where);
    }
    c->everConnected = TRUE;
    c->told = FALSE;
    c->untold[0] = '\0';
    return true;
}

// socket()'s and bind()'s wait, until c->openUntilMs at most: for the name,
// the connection, and once bound its greeting; it ends early when an
// attempt failed (the reads try again) or, before bind(), once connected.
// The caller holds c->lock.
void openWait(CONNECTION_T *c)
{
    c->opening = TRUE;
    while (!redial(c) && !c->refused) {
        const U64 now = SocketcandNowMs();
        if (now >= c->openUntilMs || (c->ifindex == 0 && c->dialled && c->redial >= 0))
            break;
        const int waitMs = (int)(c->openUntilMs - now);
        if (!c->resolved) {
            std::unique_lock<std::mutex> guard(c->lookup.lock);
            if (!c->lookup.running && !c->lookup.done)
                break;  // failed: looked up again from the reads
            c->lookup.ended.wait_for(guard, std::chrono::milliseconds(waitMs),
                                     [c] { return !c->lookup.running; });
            continue;
        }
        if (c->redial < 0)
            break;  // failed: dialled again from the reads
        struct pollfd p = {c->redial, (short)(c->dialled ? POLLIN : POLLOUT), 0};
        poll(&p, 1, waitMs);
    }
    c->opening = FALSE;
}

// Hands as much of the pending transmit bytes to the server as it takes.
// false when the connection failed.
bool flushPending(CONNECTION_T *c)
{
    while (c->txPending > 0) {
        ssize_t n = send(c->fd.load(), c->tx, c->txPending, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0)
            return errno == EAGAIN || errno == EINTR;
        memmove(c->tx, c->tx + n, c->txPending - (size_t)n);
        c->txPending -= (size_t)n;
    }
    return true;
}

// --- libsocketcan ---

int standinDoStop(const char *name)
{
    CONTROLLER_T *c = controller(name);
    if (c == nullptr)
        return -1;
    c->state = CAN_STATE_STOPPED;
    return 0;
}

int standinSetBittiming(const char *name, struct can_bittiming *bt)
{
    CONTROLLER_T *c = controller(name);
    if (c == nullptr)
        return -1;
    if (bt == nullptr || bt->bitrate == 0) {
        errno = EINVAL;
        return -1;
    }
    c->timing = *bt;
    return 0;
}

int standinSetBitrate(const char *name, __u32 bitrate)
{
    CONTROLLER_T *c = controller(name);
    if (c == nullptr)
        return -1;
    if (bitrate == 0 || bitrate > kClockHz / kTqPerBit) {
        errno = EINVAL;
        return -1;
    }
    U32 brp = (kClockHz / kTqPerBit + bitrate / 2) / bitrate;
    struct can_bittiming bt = {};
    bt.bitrate = kClockHz / (brp * kTqPerBit);
    bt.sample_point = 750;
    bt.tq = (U32)((U64)brp * 1000000000ULL / kClockHz);
    bt.prop_seg = 3;
    bt.phase_seg1 = 2;
    bt.phase_seg2 = 2;
    bt.sjw = 1;
    bt.brp = brp;
    c->timing = bt;
    return 0;
}

int standinGetBittiming(const char *name, struct can_bittiming *bt)
{
    CONTROLLER_T *c = controller(name);
    if (c == nullptr)
        return -1;
    *bt = c->timing;
    return 0;
}

int standinSetRestartMs(const char *name, __u32 restartMs)
{
    CONTROLLER_T *c = controller(name);
    if (c == nullptr)
        return -1;
    c->restartMs = restartMs;
    return 0;
}

int standinDoStart(const char *name)
{
    CONTROLLER_T *c = controller(name);
    if (c == nullptr)
        return -1;
    if (c->timing.bitrate == 0) {  // as the kernel: no start without a bit timing
        errno = EINVAL;
        return -1;
    }
    c->state = CAN_STATE_ERROR_ACTIVE;
    return 0;
}

int standinDoRestart(const char *name)
{
    CONTROLLER_T *c = controller(name);
    if (c == nullptr)
        return -1;
    if (c->state != CAN_STATE_BUS_OFF) {  // as the kernel: only a bus-off controller restarts
        errno = EBUSY;
        return -1;
    }
    c->state = CAN_STATE_ERROR_ACTIVE;
    return 0;
}

int standinGetState(const char *name, int *state)
{
    CONTROLLER_T *c = controller(name);
    if (c == nullptr)
        return -1;
    *state = c->state;
    return 0;
}

// --- the socket ---

int standinSocket(int domain, int type, int protocol)
{
    if (domain != PF_CAN || (type & ~(SOCK_NONBLOCK | SOCK_CLOEXEC)) != SOCK_RAW || protocol != CAN_RAW) {
        errno = EPROTONOSUPPORT;
        return -1;
    }
    SOCKETCAND_ADDRESS_T server;
    if (!SocketcandServerAddress(&server)) {
        errno = EINVAL;
        return -1;
    }
    // the port's descriptor until a connection greeted takes its number
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    CONNECTION_T *c = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_tableLock);
        for (CONNECTION_T &free : m_connections) {
            if (free.fd.load() == -1 && !lookupRunning(&free)) {
                c = &free;
                c->fd.store(fd);
                break;
            }
        }
    }
    if (c == nullptr) {
        close(fd);
        errno = EMFILE;
        return -1;
    }
    std::lock_guard<std::mutex> own(c->lock);
    c->server = server;
    c->serverAt = {};
    c->serverAt.sin_family = AF_INET;
    c->serverAt.sin_port = htons(server.port);
    // a dotted address needs no lookup; a name is looked up once it resolves
    c->resolved = inet_pton(AF_INET, server.host, &c->serverAt.sin_addr) == 1;
    {
        std::lock_guard<std::mutex> guard(c->lookup.lock);
        c->lookup.done = false;
    }
    c->nextLookupMs = 0;
    c->ifindex = 0;
    c->bus[0] = '\0';
    c->rcvbuf = 0;
    c->lost = TRUE;
    c->everConnected = FALSE;
    c->told = FALSE;
    c->untold[0] = '\0';
    c->refused = FALSE;
    c->refusalTold = FALSE;
    c->redial = -1;
    c->nextDialMs = 0;
    c->errMask = 0;
    c->stamped = FALSE;
    c->stamp = {};
    c->bitrate = kFastestBitrate;
    c->busCreditNs = kBusBacklogNs;
    c->busStampNs = nowNs();
    c->busCutNs = 0;
    c->busMissedNs = 0;
    c->floodTold = FALSE;
    SocketcandRxReset(&c->rx);
    c->txPending = 0;
    c->openUntilMs = SocketcandNowMs() + kOpenWaitMs;
    openWait(c);
    if (!c->resolved && lookupRunning(c)) {
        char what[160];
        snprintf(what, sizeof what, "cannot resolve %s: no answer within %u ms; connecting once it resolves",
                 server.host, (unsigned)kOpenWaitMs);
        tellAway(c, what);
    }
    return fd;
}

int standinSetsockopt(int fd, int level, int option, const void *value, socklen_t length)
{
    CONNECTION_T *c = connection(fd);
    if (c == nullptr) {
        errno = EBADF;
        return -1;
    }
    if (level == SOL_SOCKET) {  // SO_RCVBUF acts on the TCP socket
        std::lock_guard<std::mutex> guard(c->lock);
        int rc = setsockopt(fd, level, option, value, length);
        if (rc == 0 && option == SO_RCVBUF && length == sizeof(int))
            memcpy(&c->rcvbuf, value, sizeof c->rcvbuf);
        return rc;
    }
    if (level != SOL_CAN_RAW) {
        errno = ENOPROTOOPT;
        return -1;
    }
    if (option == CAN_RAW_ERR_FILTER && length == sizeof(can_err_mask_t)) {
        memcpy(&c->errMask, value, sizeof c->errMask);
        return 0;
    }
    if (option == CAN_RAW_LOOPBACK && length == sizeof(int))
        return 0;  // the server never returns a client's own frames
    errno = EINVAL;
    return -1;
}

int standinIoctl(int fd, unsigned long request, void *arg)
{
    CONNECTION_T *c = connection(fd);
    if (c == nullptr) {
        errno = EBADF;
        return -1;
    }
    struct ifreq *ifr = (struct ifreq *)arg;
    switch (request) {
    case SIOCSIFTXQLEN:  // the server queues for us
        return indexOf(ifr->ifr_name) ? 0 : -1;
    case SIOCGIFINDEX:
        ifr->ifr_ifindex = indexOf(ifr->ifr_name);
        return ifr->ifr_ifindex ? 0 : -1;
    case SIOCGSTAMP: {
        std::lock_guard<std::mutex> guard(c->lock);
        if (!c->stamped) {
            errno = ENOENT;
            return -1;
        }
        *(struct timeval *)arg = c->stamp;
        return 0;
    }
    default:
        errno = ENOTTY;
        return -1;
    }
}

int standinBind(int fd, const struct sockaddr *address, socklen_t length)
{
    CONNECTION_T *c = connection(fd);
    if (c == nullptr) {
        errno = EBADF;
        return -1;
    }
    const struct sockaddr_can *can = (const struct sockaddr_can *)address;
    if (length < sizeof(struct sockaddr_can) || can->can_family != AF_CAN) {
        errno = EINVAL;
        return -1;
    }
    const char *name = nameOf(can->can_ifindex);
    if (name == nullptr) {
        errno = ENODEV;
        return -1;
    }
    U32 bitrate;
    {
        std::lock_guard<std::mutex> table(m_tableLock);
        bitrate = m_controllers[can->can_ifindex - 1].timing.bitrate;
    }
    std::lock_guard<std::mutex> guard(c->lock);
    c->bitrate = bitrate != 0 ? bitrate : kFastestBitrate;
    c->busCreditNs = kBusBacklogNs;
    c->busStampNs = nowNs();
    c->ifindex = can->can_ifindex;
    snprintf(c->bus, sizeof c->bus, "%s", name);
    if (c->untold[0] != '\0') {
        char what[sizeof c->untold];
        memcpy(what, c->untold, sizeof what);
        tellAway(c, what);
    }
    c->refused = FALSE;
    if (c->lost)
        openWait(c);
    if (c->refused) {  // a bus the server does not have, as a missing interface
        c->ifindex = 0;
        c->bus[0] = '\0';
        errno = ENODEV;
        return -1;
    }
    return 0;
}

int standinFcntlSetfl(int fd, int flags)
{
    if (connection(fd) == nullptr) {
        errno = EBADF;
        return -1;
    }
    return fcntl(fd, F_SETFL, flags);
}

ssize_t standinRead(int fd, void *buf, size_t count)
{
    CONNECTION_T *c = connection(fd);
    if (c == nullptr) {
        errno = EBADF;
        return -1;
    }
    if (count < sizeof(struct can_frame)) {
        errno = EINVAL;
        return -1;
    }
    std::lock_guard<std::mutex> guard(c->lock);
    if (c->lost && !redial(c)) {
        errno = EAGAIN;  // nothing comes on a bus that is off
        return -1;
    }
    if (!flushPending(c))
        lose(c, errno);
    countBusTime(c);
    for (int fills = 0;; fills++) {
        SOCKETCAND_MSG_T msg;
        while (c->busCreditNs > 0 && SocketcandRxNext(&c->rx, &msg)) {
            if (msg.kind != SOCKETCAND_FRAME)
                continue;  // "< ok >", "< error ... >", bad messages: not frames
            c->busCreditNs -= (S64)CanFrameNs(msg.frame, c->bitrate);
            if ((msg.frame.can_id & CAN_ERR_FLAG) && !(msg.frame.can_id & c->errMask & CAN_ERR_MASK))
                continue;  // an error class the filter does not take
            memcpy(buf, &msg.frame, sizeof msg.frame);
            c->stamp.tv_sec = (time_t)msg.time.secs;
            c->stamp.tv_usec = (suseconds_t)msg.time.usecs;
            c->stamped = TRUE;
            return sizeof msg.frame;
        }
        if (c->busCreditNs <= 0) {
            busFull(c, fd);
            errno = EAGAIN;  // the rest comes as the bus would bring it
            return -1;
        }
        if (fills == kMaxFillsPerRead) {
            errno = EAGAIN;
            return -1;
        }
        ssize_t n = SocketcandRxFill(fd, &c->rx, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            lose(c, n == 0 ? 0 : errno);
        else if (n < 0 && errno == EAGAIN)
            c->busCutNs = 0;  // the port keeps up: what was cut off was an idle bus
        if (n <= 0)
            return n;  // 0: the server closed; -1: nothing waiting, or the error
    }
}

ssize_t standinWrite(int fd, const void *buf, size_t count)
{
    CONNECTION_T *c = connection(fd);
    if (c == nullptr) {
        errno = EBADF;
        return -1;
    }
    struct can_frame cf;
    if (count != sizeof cf) {
        errno = EINVAL;
        return -1;
    }
    memcpy(&cf, buf, sizeof cf);
    if (cf.can_dlc > CAN_MAX_DLEN || (cf.can_id & CAN_ERR_FLAG)) {
        errno = EINVAL;
        return -1;
    }
    char text[SOCKETCAND_MAX_MESSAGE];
    size_t len = SocketcandFormatSend(text, sizeof text, &cf);
    std::lock_guard<std::mutex> guard(c->lock);
    if (c->ifindex == 0) {
        errno = EDESTADDRREQ;
        return -1;
    }
    if (c->lost) {
        errno = ENETDOWN;  // lost, as on a bus that is off
        return -1;
    }
    if (!flushPending(c)) {
        lose(c, errno);
        return -1;
    }
    size_t sent = 0;
    if (c->txPending == 0) {
        ssize_t n = send(fd, text, len, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            lose(c, errno);
            return -1;
        }
        sent = n > 0 ? (size_t)n : 0;
    }
    if (sent < len) {
        if (len - sent > sizeof c->tx - c->txPending) {
            errno = ENOBUFS;  // nothing of this frame was taken when this happens
            return -1;
        }
        memcpy(c->tx + c->txPending, text + sent, len - sent);
        c->txPending += len - sent;
    }
    return (ssize_t)count;
}

int standinClose(int fd)
{
    CONNECTION_T *c = connection(fd);
    if (c != nullptr) {
        std::lock_guard<std::mutex> guard(c->lock);
        flushPending(c);
        if (c->redial >= 0)
            dropRedial(c);
        c->lost = FALSE;
        c->fd.store(-1);
    }
    return close(fd);
}

}  // namespace

const CAN_DEVICE_T g_canDeviceSocketcand = {
    .do_stop = standinDoStop,
    .set_bittiming = standinSetBittiming,
    .set_bitrate = standinSetBitrate,
    .get_bittiming = standinGetBittiming,
    .set_restart_ms = standinSetRestartMs,
    .do_start = standinDoStart,
    .do_restart = standinDoRestart,
    .get_state = standinGetState,
    .socket = standinSocket,
    .setsockopt = standinSetsockopt,
    .ioctl = standinIoctl,
    .bind = standinBind,
    .fcntl_setfl = standinFcntlSetfl,
    .read = standinRead,
    .write = standinWrite,
    .close = standinClose,
};
