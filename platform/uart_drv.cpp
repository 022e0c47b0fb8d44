// Serial port driver: termios raw mode, poll-based waits, a receive thread
// per port with a callback.
#include "uart_drv.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>

#include "unit_path.h"

namespace {

// "/dev/ttySP255" and a unit root in front of it
constexpr size_t kPathSize = 512;
// the receive thread's wait for readability
constexpr int kRxWaitMs = 50;
// control characters cleared by the open (VMIN and VTIME among them)
constexpr int kClearedControlChars = 17;

constexpr speed_t kSpeeds[] = {
    B110,    // 0
    B300,    // 1
    B1200,   // 2
    B2400,   // 3
    B4800,   // 4
    B9600,   // 5
    B19200,  // 6
    B38400,  // 7
    B57600,  // 8
    B115200, // 9
    B230400, // 10
    B460800, // 11
    B921600, // 12
};
constexpr speed_t kFallbackSpeed = B1200;  // above index 12

int m_portHandles[UART_MAX_PORTS] = {-1, -1, -1, -1};
UART_CALLBACK_T m_callbackFuncs[UART_MAX_PORTS] = {};
std::atomic<BOOL> m_bRunThread[UART_MAX_PORTS] = {};
pthread_t m_threadHandles[UART_MAX_PORTS] = {};

U64 nowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (U64)ts.tv_sec * 1000 + (U64)ts.tv_nsec / 1000000;
}

void sleepMs(U64 ms)
{
    struct timespec ts = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Waits up to ms for the descriptor to become readable (or hung up).
bool waitReadable(int fd, int ms)
{
    struct pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

void *receiveThread(void *arg)
{
    const U32 port = (U32)(uintptr_t)arg;
    U8 buffer[UART_RX_CHUNK];
    while (m_bRunThread[port]) {
        const U64 start = nowMs();
        if (!waitReadable(m_portHandles[port], kRxWaitMs))
            continue;
        const ssize_t n = read(m_portHandles[port], buffer, sizeof buffer);
        if (n > 0) {
            m_callbackFuncs[port](buffer, (U32)n);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // hung up: readable for ever, so sleep out the wait instead of spinning
            const U64 spent = nowMs() - start;
            if (spent < (U64)kRxWaitMs)
                sleepMs(kRxWaitMs - spent);
        }
    }
    return nullptr;
}

void stopThread(U32 port)
{
    if (m_bRunThread[port]) {
        m_bRunThread[port] = FALSE;
        pthread_join(m_threadHandles[port], nullptr);
        m_threadHandles[port] = pthread_t{};
        m_callbackFuncs[port] = nullptr;
    }
}

// Steps 1 to 4 of the open: the device in raw mode at `speed`.
bool openRaw(U32 port, speed_t speed, U32 dataBits, U32 stopBits, U32 parity)
{
    stopThread(port);
    if (m_portHandles[port] >= 0) {
        close(m_portHandles[port]);
        m_portHandles[port] = -1;
    }

    char name[32];
    snprintf(name, sizeof name, "/dev/ttySP%d", (int)(port & 0xFF));
    char path[kPathSize];
    if (UnitPath(name, path, sizeof path) == nullptr) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
    m_portHandles[port] = fd;
    if (fd < 0)
        return false;

    struct termios tio;
    if (tcgetattr(fd, &tio) != 0)
        tio = {};  // not a terminal: the set below fails as well and is not looked at
    tio.c_iflag = 0;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    tio.c_cflag = CREAD | (dataBits == 0 ? CS7 : CS8);
    if (stopBits == 1)
        tio.c_cflag |= CSTOPB;
    if (parity != 0)
        tio.c_cflag |= PARENB | (parity == 1 ? PARODD : 0);
    for (int i = 0; i < kClearedControlChars; i++)
        tio.c_cc[i] = 0;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    tcsetattr(fd, TCSANOW, &tio);
    tcflush(fd, TCIFLUSH);
    return true;
}

// Step 5: the receive thread when a callback is given.
BOOL startThread(U32 port, UART_CALLBACK_T callback)
{
    if (callback == nullptr)
        return TRUE;
    m_callbackFuncs[port] = callback;
    m_bRunThread[port] = TRUE;
    if (pthread_create(&m_threadHandles[port], nullptr, receiveThread, (void *)(uintptr_t)port) != 0) {
        // never ran: nothing for a later open or close to join
        m_bRunThread[port] = FALSE;
        m_threadHandles[port] = pthread_t{};
        m_callbackFuncs[port] = nullptr;
        return FALSE;
    }
    return TRUE;
}

bool readsRefused(U32 port)
{
    return m_callbackFuncs[port] != nullptr;
}

}  // namespace

BOOL uart_open(U32 port, U32 speedIndex, U32 dataBits, U32 stopBits, U32 parity, UART_CALLBACK_T callback)
{
    const speed_t speed = speedIndex < sizeof kSpeeds / sizeof kSpeeds[0] ? kSpeeds[speedIndex] : kFallbackSpeed;
    if (!openRaw(port, speed, dataBits, stopBits, parity))
        return FALSE;
    return startThread(port, callback);
}

BOOL uart_open_custom(U32 port, U32 baud, U32 dataBits, U32 stopBits, U32 parity, UART_CALLBACK_T callback)
{
    if (!openRaw(port, B38400, dataBits, stopBits, parity))
        return FALSE;
    const int fd = m_portHandles[port];
    struct serial_struct ss;
    // A pseudo-terminal has no serial line information: it keeps the 38400 code.
    if (baud != 0 && ioctl(fd, TIOCGSERIAL, &ss) == 0) {
        ss.flags = (ss.flags & ~ASYNC_SPD_MASK) | ASYNC_SPD_CUST;
        ss.custom_divisor = (int)(((U32)ss.baud_base + baud / 2) / baud);
        const U32 achieved = ss.custom_divisor > 0 ? (U32)ss.baud_base / (U32)ss.custom_divisor : 0;
        if (achieved < baud * 98 / 100 || achieved > baud * 102 / 100)
            printf("uart_drv: Cannot set serial port speed to %d. Closest possible is %d\n", (int)baud,
                   (int)achieved);
        ioctl(fd, TIOCSSERIAL, &ss);
    }
    return startThread(port, callback);
}

BOOL uart_close(U32 port)
{
    stopThread(port);
    if (m_portHandles[port] >= 0) {
        close(m_portHandles[port]);
        m_portHandles[port] = -1;
    }
    return TRUE;
}

BOOL uart_flush(U32 port, U32 rx, U32 tx)
{
    const int fd = m_portHandles[port];
    if (fd < 0)
        return TRUE;
    if (rx == 1 && tx == 1)
        tcflush(fd, TCIOFLUSH);
    else if (rx == 1)
        tcflush(fd, TCIFLUSH);
    else if (tx == 1)
        tcflush(fd, TCOFLUSH);
    return TRUE;
}

BOOL uart_read_byte(U32 port, U8 *byte)
{
    *byte = 0;
    if (readsRefused(port))
        return FALSE;
    return read(m_portHandles[port], byte, 1) == 1 ? TRUE : FALSE;
}

BOOL uart_read_buffer(U32 port, U8 *buffer, U32 length, U32 *count)
{
    *count = 0;
    if (readsRefused(port))
        return FALSE;
    const ssize_t n = read(m_portHandles[port], buffer, length);
    if (n <= 0)
        return FALSE;
    *count = (U32)n;
    return TRUE;
}

BOOL uart_read_buffer_wait(U32 port, U8 *buffer, U32 length, U32 timeoutMs, U32 *count)
{
    *count = 0;
    const int fd = m_portHandles[port];
    if (readsRefused(port) || fd < 0 || timeoutMs == 0)
        return FALSE;
    const U64 deadline = nowMs() + timeoutMs;
    for (U64 now = nowMs(); now < deadline; now = nowMs()) {
        // poll's time-out is an int: a longer wait is made of several
        const U64 left = deadline - now;
        if (!waitReadable(fd, left < (U64)INT_MAX ? (int)left : INT_MAX))
            continue;
        const ssize_t n = read(fd, buffer, length);
        if (n > 0) {
            *count = (U32)n;
            return TRUE;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // hung up: the line stays readable, so sleep out the rest
            now = nowMs();
            if (now < deadline)
                sleepMs(deadline - now);
        }
    }
    return FALSE;
}

BOOL uart_write_byte(U32 port, U8 byte)
{
    return write(m_portHandles[port], &byte, 1) == 1 ? TRUE : FALSE;
}

BOOL uart_write_buffer(U32 port, const U8 *buffer, U32 length)
{
    if (length == 0)
        return TRUE;
    return write(m_portHandles[port], buffer, length) == (ssize_t)length ? TRUE : FALSE;
}

S32 uart_get_porthandle(U32 port)
{
    return m_portHandles[port];
}
