// Hostile clients for the web server tests.
#include "hostile_clients.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "can_hub_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr int kPollMs = 100;
constexpr auto kByteEvery = 1000ms;

struct sockaddr_in Loopback(unsigned port)
{
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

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
            if (n < 0 || (n == 0 && q.revents != 0))
                break;
            request.append(buf, (size_t)(n > 0 ? n : 0));
        }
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
    if (fd >= 0 && connect(fd, reinterpret_cast<const struct sockaddr *>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

// The server ended the connection (anything it sent is read and dropped;
// *pGot is set when something came).
bool IsEnded(int fd, bool *pGot)
{
    char buf[4096];
    for (;;) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n == 0)
            return true;
        if (n < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN;
        *pGot = true;
    }
}

void Dribble(SlowClients *clients, unsigned port, unsigned count)
{
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::string whole = "GET / HTTP/1.1\r\n" + host + "\r\n";
    const std::string head = "GET / HTTP/1.1\r\n" + host + "X-Slow: ";
    // a connection's way: its whole request sent, its answer waited for,
    // then the slow head
    enum { WHOLE, ANSWER, SLOW };
    std::vector<int> fds(count, -1);
    std::vector<int> phase(count, SLOW);
    std::vector<size_t> sent(count, 0);
    const U64 end = CanTestNowMs() + kHostileMaxMs;
    while (!clients->isStopping && CanTestNowMs() < end) {
        const auto tick = std::chrono::steady_clock::now() + kByteEvery;
        for (unsigned i = 0; i < count; ++i) {
            bool isAnswered = false;
            if (fds[i] >= 0 && IsEnded(fds[i], &isAnswered)) {
                ++clients->ended;
                close(fds[i]);
                fds[i] = -1;
            }
            if (fds[i] < 0) {
                fds[i] = ConnectNonBlocking(port);
                phase[i] = clients->isAfterAnswer ? WHOLE : SLOW;
                sent[i] = 0;
                if (phase[i] == SLOW)
                    continue;  // its first byte on the next second
            }
            if (phase[i] == WHOLE) {  // at once, as a browser sends it
                if (send(fds[i], whole.data(), whole.size(), MSG_NOSIGNAL) == (ssize_t)whole.size())
                    phase[i] = ANSWER;
                continue;
            }
            if (phase[i] == ANSWER) {
                if (isAnswered)
                    phase[i] = SLOW;
                continue;
            }
            const char c = sent[i] < head.size() ? head[sent[i]] : 'a';
            if (send(fds[i], &c, 1, MSG_NOSIGNAL) == 1)
                ++sent[i];
        }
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
    struct sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    if (site->listenFd < 0 || bind(site->listenFd, reinterpret_cast<struct sockaddr *>(&a), sizeof a) != 0 ||
        listen(site->listenFd, 64) != 0 || getsockname(site->listenFd, reinterpret_cast<struct sockaddr *>(&a), &len) != 0)
        return false;
    site->port = ntohs(a.sin_port);
    site->isStopping = false;
    site->thread = std::thread(Serve, site, page);
    return true;
}

void OtherSiteStop(OtherSite *site)
{
    site->isStopping = true;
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
    clients->isStopping = true;
    if (clients->thread.joinable())
        clients->thread.join();
}
