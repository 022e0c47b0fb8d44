// The unit's side of socketcand, end to end: arbitrary bytes from the
// server reach the CAN port driver through the stand-in. Every frame the
// driver reports is a sane CAN frame, nothing hangs, and the port keeps
// working after the garbage: a marker frame sent after each input arrives.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "can_drv.h"
#include "host/layer/socketcand_client.h"

namespace {

int m_server = -1;  // the server's end of the port's connection
U32 m_marker = 0;   // sequence number of the marker frame awaited
bool m_markerSeen = false;

void check(bool ok)
{
    if (!ok)
        abort();
}

void onFrame(CAN_PORTS_T port, CAN_MSG_T *msg)
{
    check(port == CAN_PORT1);
    check(msg->msg_length <= CAN_CONTENT_MAX_LENGTH);
    check(msg->extend <= 1 && msg->request_remote <= 1);
    check(msg->id <= (msg->extend ? 0x1FFFFFFFu : 0x7FFu));
    if (!msg->extend && !msg->request_remote && msg->id == 0x7FF && msg->msg_length == 4) {
        U32 seq;
        memcpy(&seq, msg->msg_content, 4);
        if (seq == m_marker)
            m_markerSeen = true;
    }
}

bool setUp(void)
{
    SOCKETCAND_ADDRESS_T bound;
    int listenFd = SocketcandListenLoopback(&bound);
    if (listenFd < 0)
        return false;
    char where[80];
    SocketcandFormatAddress(where, sizeof where, &bound);
    setenv(SOCKETCAND_SERVER_ENV, where, 1);
    std::atomic<bool> greeted{false};
    std::thread greeter([listenFd, &greeted] {
        m_server = SocketcandServeGreeting(listenFd, FALSE, 5000);
        greeted.store(true);
    });
    can_set_receive_callback(CAN_PORT1, onFrame);
    can_bitrate_set(CAN_PORT1, 1000000);  // the program's rate: the port takes frames as fast as that bus
    int opened = can_open(CAN_PORT1);
    fflush(stdout);  // its bit-timing line before the fuzzer's report
    CAN_MSG_T msg;
    while (opened == 0 && !greeted.load()) {  // a greeting slower than the open's wait ends in the reads
        can_receive_message(CAN_PORT1, &msg);
        usleep(1000);
    }
    greeter.join();
    close(listenFd);
    if (opened != 0 || m_server < 0)
        return false;
    fcntl(m_server, F_SETFL, O_NONBLOCK);
    return true;
}

void drain(void)
{
    CAN_MSG_T msg;
    while (can_receive_message(CAN_PORT1, &msg) == 0) {
    }
}

// Writes all of it, draining the port whenever the connection is full.
void feed(const char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = send(m_server, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            check(errno == EAGAIN || errno == EINTR);
            drain();
            continue;
        }
        data += n;
        size -= (size_t)n;
    }
}

U64 nowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (U64)ts.tv_sec * 1000 + (U64)ts.tv_nsec / 1000000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = setUp();
    check(ready);
    feed((const char *)data, size);
    // close whatever the input left open, then the marker
    m_marker++;
    m_markerSeen = false;
    char marker[80];
    int n = snprintf(marker, sizeof marker, " >< frame 7FF 1.000000 %02X%02X%02X%02X >", m_marker & 0xFF,
                     (m_marker >> 8) & 0xFF, (m_marker >> 16) & 0xFF, m_marker >> 24);
    feed(marker, (size_t)n);
    U64 deadline = nowMs() + 3000;
    while (!m_markerSeen) {
        check(nowMs() < deadline);  // the port stopped working
        drain();
        if (!m_markerSeen)
            usleep(100);
    }
    return 0;
}
