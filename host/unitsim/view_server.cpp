// The live view's web server, on libmicrohttpd (a pool of threads on epoll).
//
//   GET  /                 the page
//   GET  /favicon.ico      its icon
//   GET  /screen.png       the shown buffer as `unitsim screenshot` writes it
//                          (header X-Pans: the pan count it belongs to)
//   GET  /events           server-sent events: "picture" (data "SEQ PANS")
//                          when the picture changed, "status" (data the
//                          status JSON) when the status changed, a comment
//                          every 15 s so a closed page is found
//   POST /key/GPIO/down|up a key, as `unitsim key` presses it
//   POST /usb/insert|remove  the stick, by running `unitsim usb`
//
// Every request's Host must name this server (421 otherwise: no DNS
// rebinding); a POST needs an Origin that is this server's own (403), so
// no other page in the browser presses the unit's keys. No answer may be
// framed, and a browser's request from another site's page (Sec-Fetch-Site
// same-site or cross-site) gets 403 before it holds anything, but for a
// top-level navigation to the page: a link to it still opens it. A request
// with two Host or two Content-Length headers, or a %00 in its path, gets
// 400. An event stream holds no thread: it is suspended while it has
// nothing to say and resumed by news. Beyond kMaxStreams streams or
// kMaxConnections connections with a request head (view_sweep.cpp ends
// the slow ones) the answer is 503; libmicrohttpd answers malformed and
// over-long requests itself (4xx, without the common headers).
#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <poll.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <utility>

#include "host/layer/unit_root_layout.h"
#include "view.h"

extern char **environ;

namespace {

// ---- constants -------------------------------------------------------------------

constexpr unsigned kThreads = 4;
// Connections with a request head served; more get 503 (libmicrohttpd
// closes beyond VIEW_MAX_CONNECTIONS).
constexpr unsigned kMaxConnections = 256;
// Event streams open at once (pages, tabs); more get 503.
constexpr size_t kMaxStreams = 32;
// Bytes of one connection's request head; a longer one gets 431.
constexpr size_t kConnectionMemory = 32 * 1024;
constexpr unsigned kIdleTimeoutS = 15;
constexpr U64 kKeepAliveNs = 15ull * 1000000000ull;
constexpr int kKeeperPollMs = 100;
constexpr size_t kMaxToolOutput = 4096;
constexpr unsigned long long kMaxBody = 4096;  // skipped unread up to this

// ---- types -----------------------------------------------------------------------

struct STREAM_T {
    bool isUsed = false;
    bool isSuspended = false;
    bool isEnded = false;  // the page went: end the response
    MHD_Connection *conn = nullptr;
    int fd = -1;
    U64 pictureSeq = 0;  // last announced to this page
    U64 statusSeq = 0;
    U64 lastSendNs = 0;
    std::string out;  // text not yet sent
    size_t outAt = 0;
};

// ---- state -----------------------------------------------------------------------

VIEW_SERVER_CONFIG_T m_config;
std::string m_exe;  // this program, for `unitsim usb`
MHD_Daemon *m_daemon = nullptr;
std::atomic<bool> m_isStopping{false};
// What the raw URI told of a request, as its first request context: its
// path has a %00 or not.
char m_rawPathNul, m_rawPathFine;

// Guards the streams; libmicrohttpd's suspend and resume of a stream are
// called only under it, so a stream is never resumed unless suspended.
std::mutex m_streamLock;
std::array<STREAM_T, kMaxStreams> m_streams;
std::thread m_keeper;

std::mutex m_usbLock;  // one `unitsim usb` at a time

// ---- helpers ----------------------------------------------------------------------

U64 NowNs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (U64)ts.tv_sec * 1000000000ull + (U64)ts.tv_nsec;
}

std::string Lower(const char *text)
{
    std::string s = text;
    for (char &c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

const char *Header(MHD_Connection *conn, const char *name)
{
    return MHD_lookup_connection_value(conn, MHD_HEADER_KIND, name);
}

MHD_Result Queue(MHD_Connection *conn, unsigned status, MHD_Response *resp, const char *type)
{
    if (resp == nullptr)
        return MHD_NO;
    MHD_add_response_header(resp, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    ViewServerAddCommonHeaders(resp);
    const MHD_Result r = MHD_queue_response(conn, status, resp);
    MHD_destroy_response(resp);
    return r;
}

MHD_Result Text(MHD_Connection *conn, unsigned status, const std::string &text)
{
    const std::string body = text + "\n";
    MHD_Response *resp = MHD_create_response_from_buffer(body.size(), (void *)body.data(), MHD_RESPMEM_MUST_COPY);
    return Queue(conn, status, resp, "text/plain; charset=utf-8");
}

MHD_Result NotAllowed(MHD_Connection *conn, const char *allow)
{
    const std::string body = std::string("method not allowed here (allowed: ") + allow + ")\n";
    MHD_Response *resp = MHD_create_response_from_buffer(body.size(), (void *)body.data(), MHD_RESPMEM_MUST_COPY);
    if (resp != nullptr)
        MHD_add_response_header(resp, MHD_HTTP_HEADER_ALLOW, allow);
    return Queue(conn, MHD_HTTP_METHOD_NOT_ALLOWED, resp, "text/plain; charset=utf-8");
}

// The Host header names this server: one of its names (or, on a wildcard
// address, any IPv4 literal) and its port.
bool IsOwnHost(const char *host)
{
    if (host == nullptr)
        return false;
    const std::string h = Lower(host);
    std::string name = h;
    unsigned long port = 80;
    const size_t colon = h.rfind(':');
    if (colon != std::string::npos) {
        const std::string digits = h.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = strtoul(digits.c_str(), nullptr, 10);
        name = h.substr(0, colon);
    }
    if (port != m_config.port || name.empty())
        return false;
    for (const std::string &n : m_config.hostNames)
        if (n == name)
            return true;
    struct in_addr a;
    return m_config.anyIpHost && inet_pton(AF_INET, name.c_str(), &a) == 1;
}

// A request made by a page of another site (the browser says so): only a
// top-level navigation to the page itself is let through.
bool IsFromOtherSite(MHD_Connection *conn, const std::string &path)
{
    const char *site = Header(conn, "Sec-Fetch-Site");
    if (site == nullptr || Lower(site) == "same-origin" || Lower(site) == "none")
        return false;
    const char *mode = Header(conn, "Sec-Fetch-Mode");
    const char *dest = Header(conn, "Sec-Fetch-Dest");
    const bool isNavigation =
        mode != nullptr && dest != nullptr && Lower(mode) == "navigate" && Lower(dest) == "document";
    return !(path == "/" && isNavigation);
}

MHD_Result CountHeader(void *cls, MHD_ValueKind, const char *key, const char *)
{
    auto &[name, n] = *static_cast<std::pair<const char *, unsigned> *>(cls);
    n += strcasecmp(key, name) == 0;
    return MHD_YES;
}

// How many times the request has the header.
unsigned HeaderCount(MHD_Connection *conn, const char *name)
{
    std::pair<const char *, unsigned> count(name, 0);
    MHD_get_connection_values(conn, MHD_HEADER_KIND, CountHeader, &count);
    return count.second;
}

// The page's own origin: the scheme and the Host it was loaded from.
bool IsOwnOrigin(MHD_Connection *conn)
{
    const char *origin = Header(conn, "Origin");
    const char *host = Header(conn, MHD_HTTP_HEADER_HOST);
    return origin != nullptr && host != nullptr && Lower(origin) == "http://" + Lower(host);
}

// ---- event streams ----------------------------------------------------------------

// Fills a stream's text with what its page has not been told; "" when nothing.
void FillStream(STREAM_T &s, U64 now)
{
    s.out.clear();
    s.outAt = 0;
    if (s.lastSendNs == 0)
        s.out = "retry: 1000\n\n";  // a page that lost the stream comes back soon
    std::string status;
    const U64 statusSeq = ViewWatchStatus(&status);
    if (statusSeq != s.statusSeq) {
        s.statusSeq = statusSeq;
        s.out += "event: status\ndata: " + status + "\n\n";
    }
    U32 pans = 0;
    const U64 pictureSeq = ViewWatchPicture(&pans);
    if (pictureSeq != s.pictureSeq && pictureSeq != 0) {
        s.pictureSeq = pictureSeq;
        s.out += "event: picture\ndata: " + std::to_string(pictureSeq) + " " + std::to_string(pans) + "\n\n";
    }
    if (s.out.empty() && now - s.lastSendNs >= kKeepAliveNs)
        s.out = ": still here\n\n";
}

ssize_t ReadStream(void *cls, uint64_t, char *buf, size_t max)
{
    STREAM_T &s = *static_cast<STREAM_T *>(cls);
    std::lock_guard<std::mutex> hold(m_streamLock);
    if (m_isStopping || s.isEnded)
        return MHD_CONTENT_READER_END_OF_STREAM;
    const U64 now = NowNs();
    if (s.outAt >= s.out.size())
        FillStream(s, now);
    if (s.outAt >= s.out.size()) {
        // nothing to say: no thread waits, news resume it
        s.isSuspended = true;
        MHD_suspend_connection(s.conn);
        return 0;
    }
    const size_t n = std::min(max, s.out.size() - s.outAt);
    memcpy(buf, s.out.data() + s.outAt, n);
    s.outAt += n;
    s.lastSendNs = now;
    return (ssize_t)n;
}

void FreeStream(void *cls)
{
    STREAM_T &s = *static_cast<STREAM_T *>(cls);
    std::lock_guard<std::mutex> hold(m_streamLock);
    s = STREAM_T{};
}

// Resumes a suspended stream (under m_streamLock).
void Resume(STREAM_T &s)
{
    if (s.isUsed && s.isSuspended) {
        s.isSuspended = false;
        MHD_resume_connection(s.conn);
    }
}

MHD_Result OpenStream(MHD_Connection *conn)
{
    STREAM_T *s = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_streamLock);
        for (STREAM_T &c : m_streams)
            if (!c.isUsed && s == nullptr)
                s = &c;
        if (s != nullptr) {
            *s = STREAM_T{};
            s->isUsed = true;
            s->conn = conn;
            const MHD_ConnectionInfo *info = MHD_get_connection_info(conn, MHD_CONNECTION_INFO_CONNECTION_FD);
            s->fd = info != nullptr ? info->connect_fd : -1;
        }
    }
    if (s == nullptr)
        return Text(conn, MHD_HTTP_SERVICE_UNAVAILABLE,
                    "too many live views open (" + std::to_string(kMaxStreams) + "); close one");
    MHD_Response *resp = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, ReadStream, s, FreeStream);
    if (resp == nullptr) {
        FreeStream(s);
        return MHD_NO;
    }
    return Queue(conn, MHD_HTTP_OK, resp, "text/event-stream");
}

// Watches the suspended streams' sockets: a page that closed (or sends
// anything on its stream) ends its stream; a quiet one gets its keep-alive.
void KeeperLoop(void)
{
    while (!m_isStopping) {
        struct pollfd pfd[kMaxStreams];
        size_t index[kMaxStreams];
        nfds_t n = 0;
        {
            std::lock_guard<std::mutex> hold(m_streamLock);
            for (size_t i = 0; i < kMaxStreams; ++i)
                if (m_streams[i].isUsed && m_streams[i].isSuspended && m_streams[i].fd >= 0) {
                    pfd[n] = {m_streams[i].fd, POLLIN | POLLRDHUP, 0};
                    index[n++] = i;
                }
        }
        poll(pfd, n, kKeeperPollMs);
        const U64 now = NowNs();
        std::lock_guard<std::mutex> hold(m_streamLock);
        for (nfds_t k = 0; k < n; ++k) {
            STREAM_T &s = m_streams[index[k]];
            // still the same suspended stream: its socket cannot have been reused
            if (pfd[k].revents != 0 && s.isSuspended && s.fd == pfd[k].fd) {
                s.isEnded = true;
                Resume(s);
            }
        }
        for (STREAM_T &s : m_streams)
            if (s.isSuspended && now - s.lastSendNs >= kKeepAliveNs)
                Resume(s);
    }
}

// ---- changes to the unit -----------------------------------------------------------

// "/key/GPIO/down|up"
MHD_Result PressKey(MHD_Connection *conn, const char *rest)
{
    const char *slash = strchr(rest, '/');
    const std::string gpio = slash ? std::string(rest, slash - rest) : std::string(rest);
    int key = -1;
    for (int k : UNIT_KEY_GPIOS)
        if (gpio == std::to_string(k))
            key = k;
    if (key < 0)
        return Text(conn, MHD_HTTP_NOT_FOUND, "no key '" + gpio + "' (keys: 68 69 71 99 70)");
    const std::string action = slash ? slash + 1 : "";
    if (action != "down" && action != "up")
        return Text(conn, MHD_HTTP_BAD_REQUEST, "a key goes 'down' or 'up', not '" + action + "'");
    if (!UnitRootSetKey(m_config.root.c_str(), key, action == "down"))
        return Text(conn, MHD_HTTP_INTERNAL_SERVER_ERROR,
                    "cannot write the value of GPIO " + gpio + " under " + m_config.root);
    return Text(conn, MHD_HTTP_OK, "key " + gpio + " " + action);
}

// `unitsim usb ROOT insert|remove`: its exit status and what it printed.
int RunUsb(const char *what, std::string *output)
{
    int pipeFd[2];
    if (pipe2(pipeFd, O_CLOEXEC) != 0) {
        *output = std::string("pipe: ") + strerror(errno);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 2);
    const char *argv[] = {m_exe.c_str(), "usb", m_config.root.c_str(), what, nullptr};
    pid_t pid = -1;
    const int e = posix_spawn(&pid, m_exe.c_str(), &actions, nullptr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFd[1]);
    if (e != 0) {
        close(pipeFd[0]);
        *output = m_exe + ": " + strerror(e);
        return -1;
    }
    char buf[512];
    ssize_t n;
    // the mount service it leaves running keeps none of its descriptors
    while ((n = read(pipeFd[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0 && output->size() < kMaxToolOutput)
            output->append(buf, (size_t)n);
    close(pipeFd[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

MHD_Result UseStick(MHD_Connection *conn, const char *what)
{
    if (strcmp(what, "insert") != 0 && strcmp(what, "remove") != 0)
        return Text(conn, MHD_HTTP_NOT_FOUND, std::string("the stick can be 'insert'ed or 'remove'd, not '") + what + "'");
    std::string output;
    int status;
    {
        std::lock_guard<std::mutex> hold(m_usbLock);
        status = RunUsb(what, &output);
    }
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return Text(conn, status == 0 ? MHD_HTTP_OK : MHD_HTTP_CONFLICT, output);
}

// ---- requests ----------------------------------------------------------------------

MHD_Result OnRequest(void *, MHD_Connection *conn, const char *url, const char *method, const char *,
                     const char *, size_t *uploadSize, void **reqCls)
{
    // answered once the request is in; no route takes a body, one is skipped
    // (libmicrohttpd keeps the connection only for an answer given then);
    // the first call finds OnUri's mark in *reqCls, later ones conn
    if (*reqCls != conn) {
        const bool isRawPathNul = *reqCls == &m_rawPathNul;
        *reqCls = conn;
        ViewSweepHeadIn(conn);
        if (isRawPathNul)
            return Text(conn, MHD_HTTP_BAD_REQUEST, "no %00 in a path");
        if (HeaderCount(conn, MHD_HTTP_HEADER_HOST) > 1)
            return Text(conn, MHD_HTTP_BAD_REQUEST, "two Host headers");
        if (HeaderCount(conn, MHD_HTTP_HEADER_CONTENT_LENGTH) > 1)
            return Text(conn, MHD_HTTP_BAD_REQUEST, "two Content-Length headers");
        if (IsFromOtherSite(conn, url))
            return Text(conn, MHD_HTTP_FORBIDDEN, "only the view's own page asks for this (Sec-Fetch-Site)");
        const char *length = Header(conn, MHD_HTTP_HEADER_CONTENT_LENGTH);
        if (length != nullptr && strtoull(length, nullptr, 10) > kMaxBody)
            return Text(conn, MHD_HTTP_CONTENT_TOO_LARGE, "no request here takes a body");
        return MHD_YES;
    }
    if (*uploadSize != 0) {
        *uploadSize = 0;
        return MHD_YES;
    }
    if (Header(conn, MHD_HTTP_HEADER_HOST) == nullptr)
        return Text(conn, MHD_HTTP_BAD_REQUEST, "no Host header");
    if (!IsOwnHost(Header(conn, MHD_HTTP_HEADER_HOST)))
        return Text(conn, MHD_HTTP_MISDIRECTED_REQUEST, "the Host header must name this server");
    if (ViewSweepServed() > kMaxConnections)
        return Text(conn, MHD_HTTP_SERVICE_UNAVAILABLE, "busy: too many connections");
    const bool isGet = strcmp(method, "GET") == 0 || strcmp(method, "HEAD") == 0;
    const bool isPost = strcmp(method, "POST") == 0;
    const std::string path = url;
    if (path == "/" || path == "/screen.png" || path == "/events" || path == "/favicon.ico") {
        if (!isGet)
            return NotAllowed(conn, "GET, HEAD");
        if (path == "/events")
            return OpenStream(conn);
        if (path == "/") {
            const std::string &page = ViewPage();
            MHD_Response *resp =
                MHD_create_response_from_buffer(page.size(), (void *)page.data(), MHD_RESPMEM_PERSISTENT);
            if (resp != nullptr) {
                MHD_add_response_header(resp, "Content-Security-Policy",
                                        "default-src 'none'; img-src 'self' blob:; style-src 'unsafe-inline'; "
                                        "script-src 'unsafe-inline'; connect-src 'self'; frame-ancestors 'none'");
            }
            return Queue(conn, MHD_HTTP_OK, resp, "text/html; charset=utf-8");
        }
        if (path == "/favicon.ico") {
            const std::vector<U8> &icon = ViewIcon();
            MHD_Response *resp =
                MHD_create_response_from_buffer(icon.size(), (void *)icon.data(), MHD_RESPMEM_PERSISTENT);
            return Queue(conn, MHD_HTTP_OK, resp, "image/vnd.microsoft.icon");
        }
        std::shared_ptr<const std::vector<U8>> png;
        U32 pans = 0;
        std::string err;
        if (!ViewWatchScreenPng(&png, &pans, &err))
            return Text(conn, MHD_HTTP_SERVICE_UNAVAILABLE, "no picture: " + err);
        MHD_Response *resp = MHD_create_response_from_buffer(png->size(), (void *)png->data(), MHD_RESPMEM_MUST_COPY);
        if (resp != nullptr)
            MHD_add_response_header(resp, "X-Pans", std::to_string(pans).c_str());
        return Queue(conn, MHD_HTTP_OK, resp, "image/png");
    }
    const bool isKey = path.compare(0, 5, "/key/") == 0;
    const bool isUsb = path.compare(0, 5, "/usb/") == 0;
    if (!isKey && !isUsb)
        return Text(conn, MHD_HTTP_NOT_FOUND, "nothing at " + path + " (the page is at /)");
    if (!isPost)
        return NotAllowed(conn, "POST");
    if (!IsOwnOrigin(conn))
        return Text(conn, MHD_HTTP_FORBIDDEN, "only the view's own page changes the unit (Origin)");
    return isKey ? PressKey(conn, url + 5) : UseStick(conn, url + 5);
}

void OnConnection(void *, MHD_Connection *conn, void **socketContext, MHD_ConnectionNotificationCode code)
{
    if (code == MHD_CONNECTION_NOTIFY_STARTED)
        ViewSweepOpened(conn, socketContext);
    else
        ViewSweepClosed(socketContext);
}

// The raw URI, before libmicrohttpd unescapes it (its path would end at a
// %00): what it says becomes the request's first context.
void *OnUri(void *, const char *uri, MHD_Connection *)
{
    const char *query = strchr(uri, '?');
    const std::string path = query != nullptr ? std::string(uri, (size_t)(query - uri)) : std::string(uri);
    return path.find("%00") != std::string::npos ? &m_rawPathNul : &m_rawPathFine;
}

}  // namespace

void ViewServerAddCommonHeaders(MHD_Response *resp)
{
    if (resp == nullptr)
        return;
    MHD_add_response_header(resp, "X-Frame-Options", "DENY");
    if (MHD_get_response_header(resp, "Content-Security-Policy") == nullptr)
        MHD_add_response_header(resp, "Content-Security-Policy", "frame-ancestors 'none'");
    MHD_add_response_header(resp, "Cross-Origin-Resource-Policy", "same-origin");
    MHD_add_response_header(resp, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(resp, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
}

BOOL ViewServerStart(const VIEW_SERVER_CONFIG_T &config, std::string *err)
{
    m_config = config;
    for (std::string &name : m_config.hostNames)
        name = Lower(name.c_str());
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        *err = std::string("/proc/self/exe: ") + strerror(errno);
        return FALSE;
    }
    m_exe.assign(exe, (size_t)n);
    m_isStopping = false;
    m_daemon = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, OnRequest, nullptr,
        MHD_OPTION_LISTEN_SOCKET, config.listenFd, MHD_OPTION_THREAD_POOL_SIZE, kThreads,
        MHD_OPTION_CONNECTION_LIMIT, VIEW_MAX_CONNECTIONS, MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
        MHD_OPTION_CONNECTION_TIMEOUT, kIdleTimeoutS, MHD_OPTION_NOTIFY_CONNECTION, OnConnection, nullptr,
        MHD_OPTION_URI_LOG_CALLBACK, OnUri, nullptr, MHD_OPTION_END);
    if (m_daemon == nullptr) {
        *err = "libmicrohttpd would not start";
        return FALSE;
    }
    ViewSweepStart();
    m_keeper = std::thread(KeeperLoop);
    return TRUE;
}

void ViewServerNews(void)
{
    std::lock_guard<std::mutex> hold(m_streamLock);
    for (STREAM_T &s : m_streams)
        Resume(s);
}

void ViewServerStop(void)
{
    if (m_daemon == nullptr)
        return;
    m_isStopping = true;
    if (m_keeper.joinable())
        m_keeper.join();
    // no stream may stay suspended when the server stops
    for (int i = 0; i < 100; ++i) {
        bool isAnyOpen = false;
        {
            std::lock_guard<std::mutex> hold(m_streamLock);
            for (STREAM_T &s : m_streams) {
                Resume(s);
                isAnyOpen = isAnyOpen || s.isUsed;
            }
        }
        if (!isAnyOpen)
            break;
        usleep(10000);
    }
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
    ViewSweepStop();
}
