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

U64 nowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (U64)ts.tv_sec * 1000 + (U64)ts.tv_nsec / 1000000;
}

// Waits for the next message that is not junk, at most until deadline.
bool waitMessage(int fd, SOCKETCAND_RX_T *rx, U64 deadline, SOCKETCAND_MSG_T *msg)
{
    for (;;) {
        if (SocketcandRxNext(rx, msg))
            return true;
        U64 now = nowMs();
        if (now >= deadline) {
            errno = ETIMEDOUT;
            return false;
        }
        ssize_t n = SocketcandRxFill(fd, rx, (int)(deadline - now));
        if (n == 0) {
            errno = ECONNRESET;
            return false;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
    }
}

// Waits for "< ok >" (or another wanted kind); echoes are skipped.
bool expect(int fd, SOCKETCAND_RX_T *rx, U64 deadline, SOCKETCAND_KIND_T wanted)
{
    SOCKETCAND_MSG_T msg;
    for (;;) {
        if (!waitMessage(fd, rx, deadline, &msg))
            return false;
        if (msg.kind == wanted)
            return true;
        if (msg.kind == SOCKETCAND_ECHO)
            continue;
        errno = msg.kind == SOCKETCAND_ERROR ? ENODEV : EPROTO;
        return false;
    }
}

}  // namespace

BOOL SocketcandParseAddress(const char *text, SOCKETCAND_ADDRESS_T *address)
{
    const char *colon = strrchr(text, ':');
    if (colon == nullptr)
        return FALSE;
    size_t hostLen = (size_t)(colon - text);
    if (hostLen == 0 || hostLen >= sizeof address->host)
        return FALSE;
    const char *p = colon + 1;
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

int SocketcandDial(const SOCKETCAND_ADDRESS_T *address, U32 timeoutMs)
{
    char service[8];
    snprintf(service, sizeof service, "%u", (unsigned)address->port);
    struct addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo *found = nullptr;
    if (getaddrinfo(address->host, service, &hints, &found) != 0 || found == nullptr) {
        errno = EHOSTUNREACH;
        return -1;
    }
    int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    if (fd < 0) {
        int e = errno;
        freeaddrinfo(found);
        errno = e;
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = connect(fd, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    if (rc < 0 && errno == EINPROGRESS) {
        struct pollfd p = {fd, POLLOUT, 0};
        int n = poll(&p, 1, (int)timeoutMs);
        if (n == 0) {
            errno = ETIMEDOUT;
            rc = -1;
        } else if (n < 0) {
            rc = -1;
        } else {
            int err = 0;
            socklen_t len = sizeof err;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            errno = err;
            rc = err == 0 ? 0 : -1;
        }
    }
    if (rc < 0) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    fcntl(fd, F_SETFL, flags);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void SocketcandRxReset(SOCKETCAND_RX_T *rx)
{
    rx->start = 0;
    rx->end = 0;
}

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

ssize_t SocketcandRxFill(int fd, SOCKETCAND_RX_T *rx, int waitMs)
{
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
    ssize_t n = recv(fd, rx->data + rx->end, room, MSG_DONTWAIT);
    if (n > 0)
        rx->end += (size_t)n;
    return n;
}

BOOL SocketcandGreet(int fd, SOCKETCAND_RX_T *rx, const char *bus, BOOL rawmode, U32 timeoutMs)
{
    U64 deadline = nowMs() + timeoutMs;
    char open[SOCKETCAND_MAX_MESSAGE];
    size_t len = SocketcandFormatOpen(open, sizeof open, bus);
    if (len == 0) {
        errno = EINVAL;
        return FALSE;
    }
    if (!expect(fd, rx, deadline, SOCKETCAND_HI) || !SocketcandWriteAll(fd, open, len) ||
        !expect(fd, rx, deadline, SOCKETCAND_OK))
        return FALSE;
    if (!rawmode)
        return TRUE;
    return SocketcandWriteAll(fd, SOCKETCAND_RAWMODE_TEXT, strlen(SOCKETCAND_RAWMODE_TEXT)) &&
           expect(fd, rx, deadline, SOCKETCAND_OK);
}

BOOL SocketcandWriteAll(int fd, const char *text, size_t length)
{
    while (length > 0) {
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
        text += n;
        length -= (size_t)n;
    }
    return TRUE;
}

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
    shutdown(fd, SHUT_WR);
    U64 deadline = nowMs() + timeoutMs;
    char sink[512];
    for (;;) {
        U64 now = nowMs();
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
    U64 deadline = nowMs() + timeoutMs;
    bool ok = SocketcandWriteAll(fd, SOCKETCAND_HI_TEXT, strlen(SOCKETCAND_HI_TEXT));
    for (int answered = 0; ok && answered < 2;) {
        SOCKETCAND_MSG_T msg;
        if (!waitMessage(fd, rx, deadline, &msg)) {
            ok = false;
            break;
        }
        if (msg.kind == SOCKETCAND_OPEN && refuseOpen) {
            const char *no = "< error no such bus >";
            SocketcandWriteAll(fd, no, strlen(no));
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
