// Client side of socketcand.
#include "socketcand_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Waits for the next message that is not junk, at most until deadline.
bool waitMessage(int fd, SOCKETCAND_RX_T *rx, U64 deadline, SOCKETCAND_MSG_T *msg)
{
    // Buffered messages are tried before the clock, so one that has already arrived is returned
    // even when the deadline has passed. A wait that times out or is interrupted goes round again,
    // and the deadline check ends the loop.
    for (;;) {
        if (SocketcandRxNext(rx, msg))
            return true;
        U64 now = SocketcandNowMs();
        if (now >= deadline) {
            errno = ETIMEDOUT;
            return false;
        }
        // The difference is above 0 here, which matters because SocketcandRxFill takes a wait of 0
        // as "do not poll".
        ssize_t n = SocketcandRxFill(fd, rx, (int)(deadline - now));
        if (n == 0) {
            errno = ECONNRESET;
            return false;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
    }
}

}  // namespace

U64 SocketcandNowMs(void)
{
    struct timespec ts;
    // The monotonic clock keeps the deadlines built on this value right when the wall clock is
    // set.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (U64)ts.tv_sec * 1000 + (U64)ts.tv_nsec / 1000000;
}

BOOL SocketcandParseAddress(const char *text, SOCKETCAND_ADDRESS_T *address)
{
    // The split is at the last colon, so "a:b:80" gives the host "a:b" and the port 80.
    const char *colon = strrchr(text, ':');
    if (colon == nullptr)
        return FALSE;
    size_t hostLen = (size_t)(colon - text);
    // A host as long as the array is refused too, since the terminating NUL needs one byte.
    if (hostLen == 0 || hostLen >= sizeof address->host)
        return FALSE;
    const char *p = colon + 1;
    // Five digits keep the sum at 99999 or less, so it cannot overflow before the range check
    // below. "70000" gets through here and is refused there; "0" is accepted.
    if (*p == '\0' || strlen(p) > 5)
        return FALSE;
    U32 port = 0;
    for (; *p; p++) {
        if (*p < '0' || *p > '9')
            return FALSE;
        port = port * 10 + (U32)(*p - '0');
    }
    if (port > 65535)
        return FALSE;
    // The result is written after all checks have passed, so a refused text leaves *address as it
    // was.
    memcpy(address->host, text, hostLen);
    address->host[hostLen] = '\0';
    address->port = (U16)port;
    return TRUE;
}

BOOL SocketcandServerAddress(SOCKETCAND_ADDRESS_T *address)
{
    const char *setting = getenv(SOCKETCAND_SERVER_ENV);
    if (setting == nullptr || setting[0] == '\0')
        setting = SOCKETCAND_DEFAULT_SERVER;
    if (!SocketcandParseAddress(setting, address)) {
        fprintf(stderr, "%s: not HOST:PORT: \"%s\"\n", SOCKETCAND_SERVER_ENV, setting);
        return FALSE;
    }
    return TRUE;
}

void SocketcandFormatAddress(char *out, size_t size, const SOCKETCAND_ADDRESS_T *address)
{
    snprintf(out, size, "%s:%u", address->host, (unsigned)address->port);
}

// Returns 0 or a getaddrinfo error code, not -1 with errno; SocketcandDial turns a failure into
// EHOSTUNREACH.
int SocketcandLookup(const SOCKETCAND_ADDRESS_T *address, struct sockaddr_in *resolved)
{
    struct addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo *found = nullptr;
    int error = getaddrinfo(address->host, nullptr, &hints, &found);
    if (error == 0 && (found == nullptr || found->ai_addrlen != sizeof *resolved))
        error = EAI_FAMILY;
    if (error == 0) {
        // The first address found is taken. Its port is filled in here because the lookup was
        // given no service name.
        memcpy(resolved, found->ai_addr, sizeof *resolved);
        resolved->sin_port = htons(address->port);
    }
    if (found != nullptr)
        freeaddrinfo(found);
    return error;
}

int SocketcandDialStart(const struct sockaddr_in *resolved)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // A non-blocking connect normally reports EINPROGRESS; the connection then completes in the
    // background and SocketcandDialDone tells how it went.
    if (connect(fd, (const struct sockaddr *)resolved, sizeof *resolved) < 0 && errno != EINPROGRESS) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

// Polls without waiting: 0 while the connection is pending, 1 when it stands, -1 with errno when
// it failed. The descriptor stays open on failure, so closing it is up to the caller.
int SocketcandDialDone(int fd)
{
    struct pollfd p = {fd, POLLOUT, 0};
    int n = poll(&p, 1, 0);
    if (n == 0)
        return 0;
    if (n < 0)
        return errno == EINTR ? 0 : -1;
    int err = 0;
    socklen_t len = sizeof err;
    // A failed connect makes the socket writable as well, so the poll result alone does not mean
    // success; the pending socket error tells the two apart.
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err != 0) {
        errno = err;
        return -1;
    }
    // Nobody listening on a loopback port of the ephemeral range: the
    // kernel may pick that very port for us and connect us to ourselves.
    struct sockaddr_in self = {}, peer = {};
    socklen_t selfLen = sizeof self, peerLen = sizeof peer;
    if (getsockname(fd, (struct sockaddr *)&self, &selfLen) == 0 &&
        getpeername(fd, (struct sockaddr *)&peer, &peerLen) == 0 && self.sin_port == peer.sin_port &&
        self.sin_addr.s_addr == peer.sin_addr.s_addr) {
        errno = ECONNREFUSED;
        return -1;
    }
    int one = 1;
    // Without this, Nagle's algorithm could hold back a short message until earlier data is
    // acknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return 1;
}

int SocketcandDial(const SOCKETCAND_ADDRESS_T *address, U32 timeoutMs)
{
    struct sockaddr_in resolved;
    if (SocketcandLookup(address, &resolved) != 0) {
        errno = EHOSTUNREACH;
        return -1;
    }
    int fd = SocketcandDialStart(&resolved);
    if (fd < 0)
        return -1;
    // The time allowed starts after the name lookup, so a slow resolver adds to timeoutMs.
    U64 deadline = SocketcandNowMs() + timeoutMs;
    int done;
    while ((done = SocketcandDialDone(fd)) == 0) {
        U64 now = SocketcandNowMs();
        if (now >= deadline) {
            errno = ETIMEDOUT;
            done = -1;
            break;
        }
        struct pollfd p = {fd, POLLOUT, 0};
        // The result can be ignored: the loop condition asks SocketcandDialDone again, and the
        // deadline check handles a timeout.
        poll(&p, 1, (int)(deadline - now));
    }
    if (done < 0) {
        // close may change errno, so the reason for the failure is kept across it.
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    // The descriptor was non-blocking for the dial alone; the caller gets a blocking one.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void SocketcandRxReset(SOCKETCAND_RX_T *rx)
{
    rx->start = 0;
    rx->end = 0;
}

// Takes messages off the front of the buffer, stepping over junk. When the parser returns 0 the
// rest is an incomplete message; it stays in place until SocketcandRxFill has added more bytes.
BOOL SocketcandRxNext(SOCKETCAND_RX_T *rx, SOCKETCAND_MSG_T *msg)
{
    while (rx->start < rx->end) {
        size_t n = SocketcandParse(rx->data + rx->start, rx->end - rx->start, msg);
        if (n == 0)
            break;
        rx->start += n;
        if (msg->kind != SOCKETCAND_JUNK)
            return TRUE;
    }
    if (rx->start == rx->end)
        SocketcandRxReset(rx);
    return FALSE;
}

// Returns the bytes added, 0 when the peer has closed, or -1 with errno, where EAGAIN means that
// nothing came in time. A negative waitMs waits without limit.
ssize_t SocketcandRxFill(int fd, SOCKETCAND_RX_T *rx, int waitMs)
{
    // The unread rest moves to the front so that the free space is in one piece: with start 300
    // and end 500, 200 bytes move and end becomes 200.
    if (rx->start > 0) {
        memmove(rx->data, rx->data + rx->start, rx->end - rx->start);
        rx->end -= rx->start;
        rx->start = 0;
    }
    size_t room = sizeof rx->data - rx->end;
    if (room == 0) {  // cannot happen: a full buffer always yields junk or a message
        errno = ENOBUFS;
        return -1;
    }
    if (waitMs != 0) {
        struct pollfd p = {fd, POLLIN, 0};
        int n = poll(&p, 1, waitMs);
        if (n < 0)
            return -1;
        if (n == 0) {
            errno = EAGAIN;
            return -1;
        }
    }
    // MSG_DONTWAIT keeps a blocking descriptor from stalling here, in particular when waitMs is 0
    // and no poll came first.
    ssize_t n = recv(fd, rx->data + rx->end, room, MSG_DONTWAIT);
    if (n > 0)
        rx->end += (size_t)n;
    return n;
}

// Moves the greeting on as far as the received bytes allow: 1 when done, 0 when more input is
// needed, -1 with errno. *step must start at 0 and be kept between calls: 0 waits for the server's
// hi, 1 for the ok to the open, 2 for the ok to raw mode. Without rawmode the greeting ends at
// step 1.
int SocketcandGreetStep(int fd, SOCKETCAND_RX_T *rx, const char *bus, BOOL rawmode, int *step)
{
    char open[SOCKETCAND_MAX_MESSAGE];
    size_t openLen = SocketcandFormatOpen(open, sizeof open, bus);
    if (openLen == 0) {
        errno = EINVAL;
        return -1;
    }
    // A call reads from the socket at most once: it handles what is buffered, fills, handles that,
    // and returns 0 on the second pass.
    for (bool filled = false;; filled = true) {
        SOCKETCAND_MSG_T msg;
        while (SocketcandRxNext(rx, &msg)) {
            if (msg.kind == SOCKETCAND_ECHO)
                continue;
            SOCKETCAND_KIND_T wanted = *step == 0 ? SOCKETCAND_HI : SOCKETCAND_OK;
            if (msg.kind != wanted) {
                // An error message from the server, such as a refusal of the bus, becomes ENODEV;
                // other unexpected messages become EPROTO.
                errno = msg.kind == SOCKETCAND_ERROR ? ENODEV : EPROTO;
                return -1;
            }
            if (*step == 0) {
                if (!SocketcandWriteAll(fd, open, openLen))
                    return -1;
                *step = 1;
            } else if (*step == 1 && rawmode) {
                if (!SocketcandWriteAll(fd, SOCKETCAND_RAWMODE_TEXT, strlen(SOCKETCAND_RAWMODE_TEXT)))
                    return -1;
                *step = 2;
            } else {
                return 1;  // what follows the last "< ok >" stays in rx
            }
        }
        if (filled)
            return 0;
        ssize_t n = SocketcandRxFill(fd, rx, 0);
        if (n == 0) {
            errno = ECONNRESET;
            return -1;
        }
        if (n < 0)
            return errno == EAGAIN || errno == EINTR ? 0 : -1;
    }
}

BOOL SocketcandGreet(int fd, SOCKETCAND_RX_T *rx, const char *bus, BOOL rawmode, U32 timeoutMs)
{
    U64 deadline = SocketcandNowMs() + timeoutMs;
    int step = 0;
    for (;;) {
        // The step runs before the first poll because the server's hi may already be in rx, where
        // poll on the descriptor would not see it.
        int done = SocketcandGreetStep(fd, rx, bus, rawmode, &step);
        if (done != 0)
            return done > 0;
        U64 now = SocketcandNowMs();
        if (now >= deadline) {
            errno = ETIMEDOUT;
            return FALSE;
        }
        struct pollfd p = {fd, POLLIN, 0};
        poll(&p, 1, (int)(deadline - now));
    }
}

BOOL SocketcandWriteAll(int fd, const char *text, size_t length)
{
    while (length > 0) {
        // MSG_NOSIGNAL makes a closed connection return EPIPE; otherwise SIGPIPE would by default
        // end the process.
        ssize_t n = send(fd, text, length, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {  // a non-blocking descriptor: wait for room
                struct pollfd p = {fd, POLLOUT, 0};
                poll(&p, 1, -1);
                continue;
            }
            return FALSE;
        }
        // send may take just part of the text, so the loop goes on with the rest.
        text += n;
        length -= (size_t)n;
    }
    return TRUE;
}

// Dialling and greeting get timeoutMs apiece, so the call can last about twice that, plus the
// lookup. On success rx may already hold messages that followed the greeting; take those with
// SocketcandRxNext before waiting on the descriptor.
int SocketcandOpenBus(const char *bus, BOOL rawmode, SOCKETCAND_RX_T *rx, U32 timeoutMs)
{
    SOCKETCAND_ADDRESS_T server;
    if (!SocketcandServerAddress(&server)) {
        errno = EINVAL;
        return -1;
    }
    int fd = SocketcandDial(&server, timeoutMs);
    if (fd < 0)
        return -1;
    // Bytes left from an earlier connection would otherwise be parsed as the start of this
    // greeting.
    SocketcandRxReset(rx);
    if (!SocketcandGreet(fd, rx, bus, rawmode, timeoutMs)) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

void SocketcandFinish(int fd, U32 timeoutMs)
{
    // Closing the sending side first lets the peer read to the end of our data. The loop then
    // discards input until the peer closes or time runs out, because closing with unread input can
    // make TCP reset the connection and lose data still on its way to the peer.
    shutdown(fd, SHUT_WR);
    U64 deadline = SocketcandNowMs() + timeoutMs;
    char sink[512];
    for (;;) {
        U64 now = SocketcandNowMs();
        if (now >= deadline)
            break;
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, (int)(deadline - now)) <= 0)
            break;
        ssize_t n = recv(fd, sink, sizeof sink, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            break;
    }
    close(fd);
}

int SocketcandListenLoopback(SOCKETCAND_ADDRESS_T *bound)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The port stays 0, so the kernel picks a free one in bind; getsockname then reads it back for
    // *bound.
    struct sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(fd, (struct sockaddr *)&addr, sizeof addr) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, (struct sockaddr *)&addr, &len) != 0) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    snprintf(bound->host, sizeof bound->host, "127.0.0.1");
    bound->port = ntohs(addr.sin_port);
    return fd;
}

// Plays the server's side of the greeting for one connection. Waiting for the client and greeting
// it each get timeoutMs.
int SocketcandServeGreeting(int listenFd, BOOL refuseOpen, U32 timeoutMs)
{
    struct pollfd p = {listenFd, POLLIN, 0};
    if (poll(&p, 1, (int)timeoutMs) != 1)
        return -1;
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return -1;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    SOCKETCAND_RX_T *rx = new SOCKETCAND_RX_T;
    SocketcandRxReset(rx);
    U64 deadline = SocketcandNowMs() + timeoutMs;
    bool ok = SocketcandWriteAll(fd, SOCKETCAND_HI_TEXT, strlen(SOCKETCAND_HI_TEXT));
    // Two requests are answered, an open and a raw mode; other messages are skipped without
    // counting.
    for (int answered = 0; ok && answered < 2;) {
        SOCKETCAND_MSG_T msg;
        if (!waitMessage(fd, rx, deadline, &msg)) {
            ok = false;
            break;
        }
        if (msg.kind == SOCKETCAND_OPEN && refuseOpen) {
            const char *no = "< error no such bus >";
            SocketcandWriteAll(fd, no, strlen(no));
            // ok is still true here, so a refused client's descriptor is returned open and the
            // caller has to close it.
            break;
        }
        if (msg.kind == SOCKETCAND_OPEN || msg.kind == SOCKETCAND_RAWMODE) {
            ok = SocketcandWriteAll(fd, SOCKETCAND_OK_TEXT, strlen(SOCKETCAND_OK_TEXT));
            answered++;
        }
    }
    delete rx;
    if (!ok) {
        close(fd);
        return -1;
    }
    return fd;
}
