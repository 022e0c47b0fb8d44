// `unitsim view` test support.
#include "view_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr int kStartMs = 5000;
constexpr const char *kPrefix = "view: http://";

}  // namespace

bool ViewStart(const std::string &root, ViewServer *view, const std::string &address)
{
    // A fresh child clears the text of an earlier run, so its address line can't be taken for this
    // server's when the same ViewServer is started again.
    view->child = CanChild{};
    if (!StartUnitsim({"view", root, address}, &view->child))
        return false;
    const U64 deadline = CanTestNowMs() + kStartMs;
    // Waits for a whole first line, up to kStartMs: output may arrive in pieces, and a port cut
    // short would still parse as a number.
    while (view->child.text.find('\n') == std::string::npos && CanTestNowMs() < deadline)
        ReadChild(&view->child, 100);
    const std::string &t = view->child.text;
    const size_t end = t.find("/\n");
    // The line must begin with kPrefix and the address end in a slash; other output, such as an
    // error message, stops the child and fails the start.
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
    // Close-on-exec keeps a program started later from inheriting the socket, which would hold the
    // connection open after the test closed it.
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
        // send may take only part of a long request, hence the loop. MSG_NOSIGNAL turns a write to
        // a closed connection into an error instead of a SIGPIPE that would end the test program.
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;  // the server may answer and close before it has read all
        sent += (size_t)n;
    }
    const std::string answer = HttpReadAnswer(fd, timeoutMs);
    close(fd);
    return answer;
}

std::string HttpReadAnswer(int fd, int timeoutMs)
{
    std::string answer;
    // One deadline for the whole answer: each poll gets only the time left, so a server that
    // trickles bytes can't stretch the wait.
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
        // The name is matched in exactly this spelling; an answer without it is read until the
        // server closes or time runs out.
        const size_t length = answer.find("\r\nContent-Length: ");
        // The header counts only if it stands before the blank line, not in the body. 18 is the
        // length of the text searched for. With the blank line at 40 and a length of 5, the answer
        // is whole at 40 + 4 + 5 = 49 bytes.
        if (head != std::string::npos && length != std::string::npos && length < head &&
            answer.size() >= head + 4 + strtoul(answer.c_str() + length + 18, nullptr, 10))
            break;
    }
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
    // The minor version is skipped and not counted, so one conversion means a code was found:
    // "HTTP/1.1 404 Not Found" gives 404.
    return sscanf(response.c_str(), "HTTP/1.%*d %d", &code) == 1 ? code : -1;
}

std::string HttpBody(const std::string &response)
{
    const size_t at = response.find("\r\n\r\n");
    return at == std::string::npos ? "" : response.substr(at + 4);
}

WsClient::~WsClient()
{
    // A moved-from client has fd -1, so the descriptor is closed by its last holder alone.
    WsDrop(this);
}

int WsOpen(const ViewServer &view, WsClient *ws, const std::string &origin, const std::string &extra,
           const std::string &key)
{
    // A client may be opened again: the old connection is closed and its leftover bytes cleared,
    // or they would be read as part of the new answer.
    WsDrop(ws);
    ws->rx.clear();
    ws->head.clear();
    ws->fd = HttpConnect(view.port);
    if (ws->fd < 0)
        return -1;
    // The final line break ends the header block, so each line in extra must bring its own "\r\n".
    const std::string req = "GET /socket HTTP/1.1\r\nHost: " + view.host + "\r\nOrigin: " +
                            (origin.empty() ? "http://" + view.host : origin) +
                            "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                            "Sec-WebSocket-Key: " + key + "\r\n" + extra + "\r\n";
    if (send(ws->fd, req.data(), req.size(), MSG_NOSIGNAL) != (ssize_t)req.size())
        return -1;
    const U64 deadline = CanTestNowMs() + 5000;
    size_t end = std::string::npos;
    while ((end = ws->rx.find("\r\n\r\n")) == std::string::npos) {
        const U64 now = CanTestNowMs();
        struct pollfd p = {ws->fd, POLLIN, 0};
        if (now >= deadline || poll(&p, 1, (int)(deadline - now)) <= 0)
            return -1;
        char buf[4096];
        const ssize_t n = recv(ws->fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        ws->rx.append(buf, (size_t)n);
    }
    // The server closed before a blank line: what did come is kept as head, and its status, if
    // any, is still returned.
    if (end == std::string::npos) {
        ws->head = ws->rx;
        ws->rx.clear();
    } else {
        // Frames may arrive together with the handshake's answer. Bytes after the blank line stay
        // in rx, where WsRead looks first.
        ws->head = ws->rx.substr(0, end + 4);
        ws->rx.erase(0, end + 4);
    }
    return HttpStatus(ws->head);
}

std::string WsFrame(int opcode, const std::string &payload, bool fin, bool mask)
{
    std::string f;
    // The top bit marks the final fragment, the low four the opcode: a whole text message starts
    // with 0x81. The opcode isn't checked, so a test can build frames a browser would not send.
    f += (char)((fin ? 0x80 : 0) | opcode);
    const char bit = mask ? (char)0x80 : 0;
    // Lengths below 126 fit the second byte; 126 and 127 there announce 2 or 8 length bytes, high
    // byte first. A masked payload of 300 bytes gives 0xFE 0x01 0x2C.
    if (payload.size() < 126) {
        f += (char)(bit | (char)payload.size());
    } else if (payload.size() < 65536) {
        f += (char)(bit | 126);
        f += (char)(payload.size() >> 8);
        f += (char)payload.size();
    } else {
        f += (char)(bit | 127);
        for (int i = 7; i >= 0; --i)
            f += (char)((U64)payload.size() >> (i * 8));
    }
    // The key is fixed, so equal arguments give equal bytes. It goes before the payload, whose
    // bytes are XORed with its four in turn: 'A' (0x41) in first place becomes 0x53.
    const char key[4] = {0x12, 0x34, 0x56, 0x78};
    if (mask)
        f.append(key, 4);
    for (size_t i = 0; i < payload.size(); ++i)
        f += mask ? (char)(payload[i] ^ key[i & 3]) : payload[i];
    return f;
}

bool WsSend(WsClient *ws, int opcode, const std::string &payload, bool fin, bool mask)
{
    const std::string f = WsFrame(opcode, payload, fin, mask);
    return send(ws->fd, f.data(), f.size(), MSG_NOSIGNAL) == (ssize_t)f.size();
}

bool WsSendText(WsClient *ws, const std::string &text)
{
    return WsSend(ws, WS_TEXT, text);
}

bool WsRead(WsClient *ws, WsMessage *m, int timeoutMs)
{
    const U64 deadline = CanTestNowMs() + (U64)timeoutMs;
    for (;;) {
        // Buffered bytes are tried before the clock and the socket, so a frame already received is
        // returned even with a timeout of 0.
        const std::string &b = ws->rx;
        if (b.size() >= 2) {
            size_t head = 2;
            U64 n = (U8)b[1] & 0x7F;
            if (n == 126 && b.size() >= 4) {
                n = (U64)(U8)b[2] << 8 | (U8)b[3];
                head = 4;
            } else if (n == 127 && b.size() >= 10) {
                n = 0;
                for (int i = 0; i < 8; ++i)
                    n = n << 8 | (U8)b[2 + (size_t)i];
                head = 10;
            }
            // A length still at 126 or 127 with head 2 means the extended length hasn't fully
            // arrived, so more is read. Only a whole frame is taken out of rx; the bytes after it
            // wait for the next call.
            if ((n < 126 || head > 2) && b.size() >= head + n) {
                m->opcode = (U8)b[0] & 0x0F;
                m->data = b.substr(head, (size_t)n);
                ws->rx.erase(0, head + (size_t)n);
                if (m->opcode != WS_PING)
                    return true;
                WsSend(ws, WS_PONG, m->data);  // as a browser does, unseen by the page
                continue;
            }
        }
        const U64 now = CanTestNowMs();
        struct pollfd p = {ws->fd, POLLIN, 0};
        if (ws->fd < 0 || now >= deadline || poll(&p, 1, (int)(deadline - now)) <= 0)
            return false;
        char buf[65536];
        const ssize_t got = recv(ws->fd, buf, sizeof buf, 0);
        if (got <= 0)
            return false;
        ws->rx.append(buf, (size_t)got);
    }
}

bool WsPicture(const WsMessage &m, U32 *pSeq, U32 *pPans, std::string *pPng)
{
    if (m.opcode != WS_BINARY || m.data.size() < 8)
        return false;
    // Reads four bytes, high byte first: 00 00 01 02 gives 258. The cast to U8 keeps a byte of
    // 0x80 or more from being sign-extended over the higher ones.
    auto be = [&](size_t at) {
        return (U32)(U8)m.data[at] << 24 | (U32)(U8)m.data[at + 1] << 16 | (U32)(U8)m.data[at + 2] << 8 |
               (U32)(U8)m.data[at + 3];
    };
    *pSeq = be(0);
    *pPans = be(4);
    *pPng = m.data.substr(8);
    return true;
}

void WsDrop(WsClient *ws)
{
    if (ws->fd >= 0)
        close(ws->fd);
    // Resetting fd makes a second drop harmless; otherwise it could close an unrelated file that
    // had been given the same number.
    ws->fd = -1;
}

double ProcessCpuSeconds(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may itself hold spaces or ')', so fields are
    // counted from the last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    unsigned long utime = 0, stime = 0;
    // after the name: state (3) ... utime (14) stime (15)
    if (sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    // The times are in clock ticks: at 100 a second, 150 user and 50 system ticks make 2.0
    // seconds.
    return (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

unsigned long long ProcessReadBytes(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    unsigned long long n = 0;
    // Each line is a name and a number. A file that can't be opened fails the first read and gives
    // 0.
    while (f >> name >> n)
        if (name == "rchar:")
            return n;
    return 0;
}

unsigned long long ProcessRssBytes(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string name;
    // Goes word by word because the lines differ in shape; a number is read only after "VmRSS:",
    // in units of 1024 bytes.
    while (f >> name) {
        unsigned long long kb = 0;
        if (name == "VmRSS:" && f >> kb)
            return kb * 1024;
    }
    return 0;
}
