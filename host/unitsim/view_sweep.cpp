// The view server's sweeper of slow clients. libmicrohttpd's idle time-out
// restarts with every byte, so a client sending one byte a second would
// hold its connection for ever; nothing there bounds the time to a whole
// request head. So each connection is noted here as waiting from its
// accept, served from its head, and waiting again from the end of each
// answer, until its next head:
//   - a connection whose head has not come within kHeadWaitMs of its accept
//     or of the end of its last answer is shut down;
//   - beyond kMaxWaiting connections waiting for a head, the oldest of them
//     is shut down as another one comes to wait;
//   - only connections with a request under way count as served
//     (ViewSweepServed), so slow clients take no place of a page;
//   - a connection handed to the page's socket is no longer the sweeper's.
// Shutting a socket down makes libmicrohttpd see its end and close it.
#include <microhttpd.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <initializer_list>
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

enum class STATE_T {
    FREE,
    WAITING,  // for a request head
    SERVED,   // a request under way
    SHUT,     // shut down, not yet closed by libmicrohttpd
    HANDED,   // a page's socket now
};

struct TRACKED_T {
    STATE_T state = STATE_T::FREE;
    int fd = -1;
    U64 waitingMs = 0;  // since its accept or its last answer
};

// ---- state -----------------------------------------------------------------------

// Guards the table. libmicrohttpd reports a connection closed before it
// closes its socket, so a socket in the table is never another one's.
std::mutex m_lock;
std::array<TRACKED_T, kMaxTracked> m_tracked;
unsigned m_waiting = 0;  // in WAITING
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
    t.state = STATE_T::SHUT;
    --m_waiting;
    shutdown(t.fd, SHUT_RDWR);
}

// The connection starts to wait for a head (under m_lock); beyond the bound
// the one waiting longest goes.
void StartWaiting(TRACKED_T &t)
{
    if (m_waiting >= kMaxWaiting) {
        TRACKED_T *oldest = nullptr;
        for (TRACKED_T &o : m_tracked)
            if (o.state == STATE_T::WAITING && (oldest == nullptr || o.waitingMs < oldest->waitingMs))
                oldest = &o;
        if (oldest != nullptr)
            Shut(*oldest);
    }
    t.state = STATE_T::WAITING;
    t.waitingMs = NowMs();
    ++m_waiting;
}

// Takes a connection out of the count of its state (under m_lock).
void Uncount(const TRACKED_T &t)
{
    if (t.state == STATE_T::SERVED)
        --m_served;
    else if (t.state == STATE_T::WAITING)
        --m_waiting;
}

// A connection in one of the states `from` goes to state `to` (one that
// waits does so from now); in any other state it stays.
void Change(MHD_Connection *conn, std::initializer_list<STATE_T> from, STATE_T to)
{
    const MHD_ConnectionInfo *info = MHD_get_connection_info(conn, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    TRACKED_T *t = info != nullptr ? static_cast<TRACKED_T *>(info->socket_context) : nullptr;
    if (t == nullptr)
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    if (std::find(from.begin(), from.end(), t->state) == from.end())
        return;
    Uncount(*t);
    if (to == STATE_T::WAITING) {
        StartWaiting(*t);
    } else {
        t->state = to;
        m_served += to == STATE_T::SERVED;
    }
}

void SweepLoop(void)
{
    while (!m_isStopping) {
        std::this_thread::sleep_for(kSweepPeriod);
        const U64 now = NowMs();
        std::lock_guard<std::mutex> hold(m_lock);
        for (TRACKED_T &t : m_tracked)
            if (t.state == STATE_T::WAITING && now - t.waitingMs >= kHeadWaitMs)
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
        if (t.state == STATE_T::FREE && free == nullptr)
            free = &t;
    // none free cannot be: the table is as long as the connection limit
    if (free == nullptr || info == nullptr)
        return;
    free->fd = info->connect_fd;
    StartWaiting(*free);
    *socketContext = free;
}

void ViewSweepClosed(void **socketContext)
{
    TRACKED_T *t = static_cast<TRACKED_T *>(*socketContext);
    if (t == nullptr)
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    Uncount(*t);
    *t = TRACKED_T{};
    *socketContext = nullptr;
}

void ViewSweepHeadIn(MHD_Connection *conn)
{
    Change(conn, {STATE_T::WAITING}, STATE_T::SERVED);
}

void ViewSweepAnswered(MHD_Connection *conn)
{
    Change(conn, {STATE_T::SERVED}, STATE_T::WAITING);
}

void ViewSweepHandedOver(MHD_Connection *conn)
{
    Change(conn, {STATE_T::WAITING, STATE_T::SERVED}, STATE_T::HANDED);
}

unsigned ViewSweepServed(void)
{
    return m_served;
}
