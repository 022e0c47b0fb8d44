// The view server's sweeper of slow clients. libmicrohttpd's idle time-out
// restarts with every byte, so a client sending one byte a second would
// hold its connection for ever; nothing there bounds the time to a whole
// request head. So each connection's accept time is noted here, and it is
// marked once its head is in:
//   - a connection whose head has not come within kHeadWaitMs is shut down;
//   - beyond kMaxWaiting connections without a head, the oldest of them is
//     shut down as a new one comes;
//   - only connections with a head count as served (ViewSweepServed), so
//     slow clients take no place of a page.
// Shutting a socket down makes libmicrohttpd see its end and close it.
#include <microhttpd.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

#include "view.h"

namespace {

// ---- constants -------------------------------------------------------------------

// A browser sends its head at once; a few seconds are plenty on any network.
constexpr U64 kHeadWaitMs = 5000;
// Connections waiting for their head at once; a page opens a handful.
constexpr unsigned kMaxWaiting = 128;
// Every connection libmicrohttpd may hold (its connection limit).
constexpr size_t kMaxTracked = VIEW_MAX_CONNECTIONS;
constexpr auto kSweepPeriod = std::chrono::milliseconds(100);

// ---- types -----------------------------------------------------------------------

struct TRACKED_T {
    bool isUsed = false;
    bool isHeadIn = false;
    bool isShut = false;  // shut down, not yet closed by libmicrohttpd
    int fd = -1;
    U64 acceptMs = 0;
};

// ---- state -----------------------------------------------------------------------

// Guards the table. libmicrohttpd reports a connection closed before it
// closes its socket, so a socket in the table is never another one's.
std::mutex m_lock;
std::array<TRACKED_T, kMaxTracked> m_tracked;
unsigned m_waiting = 0;  // used, no head, not shut
std::atomic<unsigned> m_served{0};
std::atomic<bool> m_isStopping{false};
std::thread m_sweeper;

// ---- helpers ---------------------------------------------------------------------

U64 NowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (U64)ts.tv_sec * 1000ull + (U64)ts.tv_nsec / 1000000ull;
}

// Ends a waiting connection (under m_lock).
void Shut(TRACKED_T &t)
{
    t.isShut = true;
    --m_waiting;
    shutdown(t.fd, SHUT_RDWR);
}

// The waiting connection accepted first (under m_lock); nullptr when none.
TRACKED_T *OldestWaiting(void)
{
    TRACKED_T *oldest = nullptr;
    for (TRACKED_T &t : m_tracked)
        if (t.isUsed && !t.isHeadIn && !t.isShut && (oldest == nullptr || t.acceptMs < oldest->acceptMs))
            oldest = &t;
    return oldest;
}

void SweepLoop(void)
{
    while (!m_isStopping) {
        std::this_thread::sleep_for(kSweepPeriod);
        const U64 now = NowMs();
        std::lock_guard<std::mutex> hold(m_lock);
        for (TRACKED_T &t : m_tracked)
            if (t.isUsed && !t.isHeadIn && !t.isShut && now - t.acceptMs >= kHeadWaitMs)
                Shut(t);
    }
}

}  // namespace

void ViewSweepStart(void)
{
    m_isStopping = false;
    m_sweeper = std::thread(SweepLoop);
}

void ViewSweepStop(void)
{
    m_isStopping = true;
    if (m_sweeper.joinable())
        m_sweeper.join();
}

void ViewSweepOpened(MHD_Connection *conn, void **socketContext)
{
    const MHD_ConnectionInfo *info = MHD_get_connection_info(conn, MHD_CONNECTION_INFO_CONNECTION_FD);
    std::lock_guard<std::mutex> hold(m_lock);
    TRACKED_T *free = nullptr;
    for (TRACKED_T &t : m_tracked)
        if (!t.isUsed && free == nullptr)
            free = &t;
    // none free cannot be: the table is as long as the connection limit
    if (free == nullptr || info == nullptr)
        return;
    TRACKED_T *oldest = m_waiting >= kMaxWaiting ? OldestWaiting() : nullptr;
    if (oldest != nullptr)
        Shut(*oldest);
    *free = TRACKED_T{true, false, false, info->connect_fd, NowMs()};
    ++m_waiting;
    *socketContext = free;
}

void ViewSweepClosed(void **socketContext)
{
    TRACKED_T *t = static_cast<TRACKED_T *>(*socketContext);
    if (t == nullptr)
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    if (t->isHeadIn)
        --m_served;
    else if (!t->isShut)
        --m_waiting;
    *t = TRACKED_T{};
    *socketContext = nullptr;
}

void ViewSweepHeadIn(MHD_Connection *conn)
{
    const MHD_ConnectionInfo *info = MHD_get_connection_info(conn, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    TRACKED_T *t = info != nullptr ? static_cast<TRACKED_T *>(info->socket_context) : nullptr;
    if (t == nullptr)
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    if (t->isHeadIn || t->isShut)
        return;
    t->isHeadIn = true;
    --m_waiting;
    ++m_served;
}

unsigned ViewSweepServed(void)
{
    return m_served;
}
