// `unitsim view` test support.
#include "view_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kStartMs = 5000;
constexpr const char *kPrefix = "view: http://";

}  // namespace

bool ViewStart(const std::string &root, ViewServer *view)
{
    if (!StartUnitsim({"view", root, "127.0.0.1:0"}, &view->child))
        return false;
    const U64 deadline = CanTestNowMs() + kStartMs;
    while (view->child.text.find('\n') == std::string::npos && CanTestNowMs() < deadline)
        ReadChild(&view->child, 100);
    const std::string &t = view->child.text;
    const size_t end = t.find("/\n");
    if (t.compare(0, strlen(kPrefix), kPrefix) != 0 || end == std::string::npos) {
        ViewStop(view);
        return false;
    }
    view->host = t.substr(strlen(kPrefix), end - strlen(kPrefix));
    view->url = "http://" + view->host + "/";
    view->port = (unsigned)atoi(view->host.substr(view->host.rfind(':') + 1).c_str());
    return view->port != 0;
}

void ViewStop(ViewServer *view)
{
    StopChild(&view->child);
}

int HttpConnect(unsigned port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<struct sockaddr *>(&a), sizeof a) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

std::string HttpExchange(unsigned port, const std::string &request, int timeoutMs)
{
    const int fd = HttpConnect(port);
    if (fd < 0)
        return "";
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;  // the server may answer and close before it has read all
        sent += (size_t)n;
    }
    std::string answer;
    const U64 deadline = CanTestNowMs() + (U64)timeoutMs;
    for (;;) {
        const U64 now = CanTestNowMs();
        struct pollfd p = {fd, POLLIN, 0};
        if (now >= deadline || poll(&p, 1, (int)(deadline - now)) <= 0)
            break;
        char buf[65536];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        answer.append(buf, (size_t)n);
        // one whole answer is all: the connection may stay open
        const size_t head = answer.find("\r\n\r\n");
        const size_t length = answer.find("\r\nContent-Length: ");
        if (head != std::string::npos && length != std::string::npos && length < head &&
            answer.size() >= head + 4 + strtoul(answer.c_str() + length + 18, nullptr, 10))
            break;
    }
    close(fd);
    return answer;
}

std::string HttpGet(const ViewServer &view, const std::string &path)
{
    return HttpExchange(view.port, "GET " + path + " HTTP/1.1\r\nHost: " + view.host + "\r\nConnection: close\r\n\r\n");
}

std::string HttpPost(const ViewServer &view, const std::string &path, const std::string &origin)
{
    return HttpExchange(view.port, "POST " + path + " HTTP/1.1\r\nHost: " + view.host + "\r\nOrigin: " +
                                       (origin.empty() ? "http://" + view.host : origin) +
                                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

int HttpStatus(const std::string &response)
{
    int code = -1;
    return sscanf(response.c_str(), "HTTP/1.%*d %d", &code) == 1 ? code : -1;
}

std::string HttpBody(const std::string &response)
{
    const size_t at = response.find("\r\n\r\n");
    return at == std::string::npos ? "" : response.substr(at + 4);
}
