// Hostile clients for the web server tests.
#include "hostile_clients.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "can_hub_fixture.h"

namespace {

using namespace std::chrono_literals;

// Longest wait in one poll, and so how soon an idle loop notices isStopping.
constexpr int kPollMs = 100;
constexpr auto kByteEvery = 1000ms;
// Of an answer, enough to tell its status.
constexpr size_t kKeptBytes = 64;

struct sockaddr_in Loopback(unsigned port)
{
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Serves one connection at a time until stopped or until kHostileMaxMs has passed, so a forgotten
// stop still ends the thread.
void Serve(OtherSite *site, std::string page)
{
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                               std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
    const U64 end = CanTestNowMs() + kHostileMaxMs;
    while (!site->isStopping && CanTestNowMs() < end) {
        struct pollfd p = {site->listenFd, POLLIN, 0};
        if (poll(&p, 1, kPollMs) <= 0)
            continue;
        const int fd = accept4(site->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // the request's head, then the page
        std::string request;
        const U64 deadline = CanTestNowMs() + 1000;
        while (request.find("\r\n\r\n") == std::string::npos && CanTestNowMs() < deadline) {
            struct pollfd q = {fd, POLLIN, 0};
            char buf[4096];
            const ssize_t n = poll(&q, 1, kPollMs) > 0 ? recv(fd, buf, sizeof buf, 0) : 0;
            // No bytes with an event set means the peer closed; no bytes without an event is just
            // the timeout, and reading goes on until the one-second deadline.
            if (n < 0 || (n == 0 && q.revents != 0))
                break;
            request.append(buf, (size_t)(n > 0 ? n : 0));
        }
        // A connection that sends no GET gets no page and is not counted. MSG_NOSIGNAL turns a
        // write to a closed peer into an error instead of a SIGPIPE that would end the process.
        if (request.compare(0, 4, "GET ") == 0 &&
            send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) == (ssize_t)answer.size())
            ++site->served;
        close(fd);
    }
}

int ConnectNonBlocking(unsigned port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const struct sockaddr_in a = Loopback(port);
    // EINPROGRESS is the normal result of a non-blocking connect; the connection completes while
    // the caller carries on.
    if (fd >= 0 && connect(fd, reinterpret_cast<const struct sockaddr *>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

// The server ended the connection (what it sent is read: its first bytes
// are kept in *pGot, the rest dropped).
bool IsEnded(int fd, std::string *pGot)
{
    char buf[4096];
    for (;;) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n == 0)
            return true;
        // Nothing to read yet, or not connected yet, means still open; other errors, such as a
        // reset, count as ended.
        if (n < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN;
        // With 60 bytes held and 100 arriving, 4 are kept; from 64 on, nothing is added.
        pGot->append(buf, std::min((size_t)n, kKeptBytes - std::min(kKeptBytes, pGot->size())));
    }
}

// The status of an answer's first line, -1 for none.
int StatusOf(const std::string &answer)
{
    if (answer.compare(0, 5, "HTTP/") != 0 || answer.size() < 12)
        return -1;
    // In "HTTP/1.1 200" the status starts at offset 9 and ends at the twelfth character, the least
    // length accepted above.
    return atoi(answer.c_str() + 9);
}

// Keeps count connections open against the port from one thread, making one pass over them per
// second. Each pass first reads and judges a connection, reopens it if it ended, then sends its
// next piece. A head in clients selects the slow body; otherwise the request head itself is slow.
void Dribble(SlowClients *clients, unsigned port, unsigned count)
{
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::string whole = "GET / HTTP/1.1\r\n" + host + "\r\n";
    const std::string head = "GET / HTTP/1.1\r\n" + host + "X-Slow: ";
    const bool isBody = !clients->head.empty();
    // a connection's way: its whole request sent, its answer waited for,
    // then the slow head; or its head sent, then the slow body
    enum { WHOLE, ANSWER, SLOW, HEAD, BODY };
    std::vector<int> fds(count, -1);
    std::vector<int> phase(count, SLOW);
    // Counts slow bytes only; a request or head sent in one go does not add to it.
    std::vector<size_t> sent(count, 0);
    std::vector<std::string> got(count);        // its first answer's start
    std::vector<size_t> sentBeforeAnswer(count, 0);
    const U64 end = CanTestNowMs() + kHostileMaxMs;
    while (!clients->isStopping && CanTestNowMs() < end) {
        const auto tick = std::chrono::steady_clock::now() + kByteEvery;
        for (unsigned i = 0; i < count; ++i) {
            // Taken before IsEnded, which may add to got; the two flags together pick out the pass
            // in which the first answer bytes came.
            const bool wasAnswered = !got[i].empty();
            const bool isEnded = fds[i] >= 0 && IsEnded(fds[i], &got[i]);
            const bool isAnswered = !wasAnswered && !got[i].empty();
            if (isAnswered)
                sentBeforeAnswer[i] = sent[i];
            if (isEnded) {
                ++clients->ended;
                // At once means after at most one slow byte. A connection ended with an answer is
                // judged by the bytes sent when that answer was seen, one ended without by all
                // bytes sent.
                clients->answeredAtOnce += !got[i].empty() && sentBeforeAnswer[i] <= 1;
                clients->shutAtOnce += got[i].empty() && sent[i] <= 1;
                clients->answeredWithStatus += StatusOf(got[i]) == clients->status;
                close(fds[i]);
                fds[i] = -1;
            }
            if (fds[i] < 0) {
                fds[i] = ConnectNonBlocking(port);
                phase[i] = isBody ? HEAD : clients->isAfterAnswer ? WHOLE : SLOW;
                sent[i] = 0;
                got[i].clear();
                if (phase[i] == SLOW)
                    continue;  // its first byte on the next second
            }
            if (phase[i] == WHOLE || phase[i] == HEAD) {  // at once, as a browser sends it
                const std::string &request = phase[i] == HEAD ? clients->head : whole;
                // A send that fails, as it may while the connect is under way, leaves the phase as
                // it was, so the next pass tries again.
                if (send(fds[i], request.data(), request.size(), MSG_NOSIGNAL) == (ssize_t)request.size())
                    phase[i] = phase[i] == HEAD ? BODY : ANSWER;
                continue;
            }
            if (phase[i] == ANSWER) {
                if (isAnswered)
                    phase[i] = SLOW;
                continue;
            }
            const std::string &slow = phase[i] == BODY ? clients->body : head;
            // With an empty body the connection stays open and silent after its head.
            if (slow.empty())
                continue;
            // The body repeats: with 3 bytes, the eighth one sent is slow[7 % 3], its second. The
            // head is sent once and then followed by endless 'a's, so the X-Slow line never ends
            // and neither does the request.
            const char c = phase[i] == BODY ? slow[sent[i] % slow.size()] : sent[i] < slow.size() ? slow[sent[i]] : 'a';
            if (send(fds[i], &c, 1, MSG_NOSIGNAL) == 1)
                ++sent[i];
        }
        // Waits out the second in 50 ms naps, so a stop does not have to wait for the whole of it.
        while (!clients->isStopping && std::chrono::steady_clock::now() < tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs / 2));
    }
    for (int fd : fds)
        if (fd >= 0)
            close(fd);
}

}  // namespace

bool OtherSiteStart(OtherSite *site, const std::string &page)
{
    site->listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system pick a free port, which getsockname then reads back for site->port.
    struct sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    if (site->listenFd < 0 || bind(site->listenFd, reinterpret_cast<struct sockaddr *>(&a), sizeof a) != 0 ||
        listen(site->listenFd, 64) != 0 || getsockname(site->listenFd, reinterpret_cast<struct sockaddr *>(&a), &len) != 0)
        return false;
    site->port = ntohs(a.sin_port);
    site->isStopping = false;
    // The thread gets its own copy of the page but a plain pointer to site, which must outlive it
    // until OtherSiteStop. After a false return no thread runs, and OtherSiteStop still closes a
    // socket that was opened.
    site->thread = std::thread(Serve, site, page);
    return true;
}

void OtherSiteStop(OtherSite *site)
{
    site->isStopping = true;
    // Joined before the socket is closed, because Serve polls and accepts on it.
    if (site->thread.joinable())
        site->thread.join();
    if (site->listenFd >= 0)
        close(site->listenFd);
    site->listenFd = -1;
}

void SlowClientsStart(SlowClients *clients, unsigned port, unsigned count)
{
    clients->isStopping = false;
    clients->thread = std::thread(Dribble, clients, port, count);
}

void SlowClientsStop(SlowClients *clients)
{
    // Returning from the join means the connections are closed and the counters in clients no
    // longer change.
    clients->isStopping = true;
    if (clients->thread.joinable())
        clients->thread.join();
}
