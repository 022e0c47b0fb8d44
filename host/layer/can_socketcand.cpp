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

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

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
constexpr U32 kDialTimeoutMs = 2000;
constexpr U32 kGreetTimeoutMs = 2000;
// A port whose server went away dials it again this often, as a controller
// restarts after bus-off; an attempt not greeted within kGreetTimeoutMs is
// dropped.
constexpr U64 kRedialMs = 500;
// A port takes frames no faster than its bus carries them: each frame
// costs its bus time at the port's bit rate, and the time the port did not
// read counts up to kBusBacklogNs: 50 ms, three passes of a 60 Hz main
// loop, about 450 frames of 8 bytes at 1 Mbit/s. What a faster server sends
// waits in the connection (TCP holds the server back), as a real bus never
// brings more.
constexpr S64 kBusBacklogNs = 50000000;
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

struct CONNECTION_T {
    std::atomic<int> fd{-1};  // -1: free
    std::mutex lock;          // transmits come from two threads
    SOCKETCAND_ADDRESS_T server;
    struct sockaddr_in serverAt;  // its address, resolved when the socket opened
    int ifindex;              // bound interface, 0 before bind
    char bus[IFNAMSIZ];       // its name
    int rcvbuf;               // SO_RCVBUF as set, 0 when not
    can_err_mask_t errMask;   // CAN_RAW_ERR_FILTER
    BOOL stamped;
    struct timeval stamp;  // of the last frame read
    U32 bitrate;           // the controller's at bind
    S64 busCreditNs;       // bus time the port may still take
    U64 busStampNs;        // when it was counted
    BOOL floodTold;        // a server faster than the bus said once
    SOCKETCAND_RX_T rx;
    size_t txPending;
    char tx[kTxPendingBytes];
    // The server went away: the socket at fd is dead until a new connection
    // takes its place (its descriptor number, so the caller's stays good).
    BOOL lost;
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

// Bus time of a frame: its bits without stuffing (44 and 8 a data byte with
// an 11-bit identifier, 64 and 8 with a 29-bit one) and the 3 of the pause
// after it.
S64 frameNs(const struct can_frame &f, U32 bitrate)
{
    U32 bits = (f.can_id & CAN_EFF_FLAG) ? 67 : 47;
    if (!(f.can_id & CAN_RTR_FLAG))
        bits += 8u * (f.can_dlc > CAN_MAX_DLEN ? CAN_MAX_DLEN : f.can_dlc);
    return (S64)((U64)bits * 1000000000ULL / bitrate);
}

// The bus time since the last count added to what the port may take.
void countBusTime(CONNECTION_T *c)
{
    const U64 now = nowNs();
    const S64 credit = c->busCreditNs + (S64)(now - c->busStampNs);
    c->busCreditNs = credit < kBusBacklogNs ? credit : kBusBacklogNs;
    c->busStampNs = now;
}

// The port took all its bus carried: when more waits, says once that the
// server sends faster than the bus. The caller holds c->lock.
void tellFlood(CONNECTION_T *c, int fd)
{
    if (c->floodTold)
        return;
    struct pollfd p = {fd, POLLIN, 0};
    if (c->rx.start == c->rx.end && poll(&p, 1, 0) != 1)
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

void dropRedial(CONNECTION_T *c)
{
    close(c->redial);
    c->redial = -1;
}

// A step of a lost port's way back, without waiting: a new connection
// dialled every kRedialMs, greeted, and put in the dead one's place. true
// when the port is connected again. The caller holds c->lock.
bool redial(CONNECTION_T *c)
{
    U64 now = SocketcandNowMs();
    if (c->redial < 0) {
        if (now < c->nextDialMs)
            return false;
        c->nextDialMs = now + kRedialMs;
        c->redial = SocketcandDialStart(&c->serverAt);
        if (c->redial < 0)
            return false;
        c->dialled = FALSE;
        c->greetStep = 0;
        c->giveUpMs = now + kGreetTimeoutMs;
        SocketcandRxReset(&c->rx);
    }
    if (!c->dialled) {
        int done = SocketcandDialDone(c->redial);
        if (done < 0 || (done == 0 && now >= c->giveUpMs)) {
            dropRedial(c);
            return false;
        }
        if (done == 0)
            return false;
        c->dialled = TRUE;
    }
    int greeted = SocketcandGreetStep(c->redial, &c->rx, c->bus, TRUE, &c->greetStep);
    if (greeted < 0 && errno == ENODEV && !c->refusalTold) {
        char where[80];
        SocketcandFormatAddress(where, sizeof where, &c->server);
        fprintf(stderr, "CAN stand-in: the socketcand server at %s refuses %s; trying again\n", where, c->bus);
        c->refusalTold = TRUE;
    }
    if (greeted < 0 || (greeted == 0 && now >= c->giveUpMs)) {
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
    char where[80];
    SocketcandFormatAddress(where, sizeof where, &c->server);
    fprintf(stderr, "CAN stand-in: %s is connected again to the socketcand server at %s\n", c->bus, where);
    return true;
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
    // the name looked up here only: a lost port dials this address again
    // from its reads, which must not wait for a resolver
    struct sockaddr_in serverAt;
    int fd = SocketcandResolve(&server, &serverAt) ? SocketcandDialAt(&serverAt, kDialTimeoutMs) : -1;
    if (fd < 0) {
        int e = errno;
        char where[80];
        SocketcandFormatAddress(where, sizeof where, &server);
        fprintf(stderr, "CAN stand-in: no socketcand server at %s (%s)\n", where, strerror(e));
        errno = e;
        return -1;
    }
    std::lock_guard<std::mutex> guard(m_tableLock);
    for (CONNECTION_T &c : m_connections) {
        if (c.fd.load() != -1)
            continue;
        std::lock_guard<std::mutex> own(c.lock);
        c.server = server;
        c.serverAt = serverAt;
        c.ifindex = 0;
        c.bus[0] = '\0';
        c.rcvbuf = 0;
        c.lost = FALSE;
        c.redial = -1;
        c.errMask = 0;
        c.stamped = FALSE;
        c.stamp = {};
        c.bitrate = kFastestBitrate;
        c.busCreditNs = kBusBacklogNs;
        c.busStampNs = nowNs();
        c.floodTold = FALSE;
        SocketcandRxReset(&c.rx);
        c.txPending = 0;
        c.fd.store(fd);
        return fd;
    }
    close(fd);
    errno = EMFILE;
    return -1;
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
    if (!SocketcandGreet(fd, &c->rx, name, TRUE, kGreetTimeoutMs))
        return -1;
    c->bitrate = bitrate != 0 ? bitrate : kFastestBitrate;
    c->busCreditNs = kBusBacklogNs;
    c->busStampNs = nowNs();
    c->ifindex = can->can_ifindex;
    snprintf(c->bus, sizeof c->bus, "%s", name);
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
            c->busCreditNs -= frameNs(msg.frame, c->bitrate);
            if ((msg.frame.can_id & CAN_ERR_FLAG) && !(msg.frame.can_id & c->errMask & CAN_ERR_MASK))
                continue;  // an error class the filter does not take
            memcpy(buf, &msg.frame, sizeof msg.frame);
            c->stamp.tv_sec = (time_t)msg.time.secs;
            c->stamp.tv_usec = (suseconds_t)msg.time.usecs;
            c->stamped = TRUE;
            return sizeof msg.frame;
        }
        if (c->busCreditNs <= 0) {
            tellFlood(c, fd);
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
