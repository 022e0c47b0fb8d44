// The live view's web server, on libmicrohttpd (a pool of threads on epoll).
//
//   GET  /                 the page
//   GET  /screen.png       the shown buffer as `unitsim screenshot` writes it
//                          (header X-Pans: the pan count it belongs to)
//   GET  /socket           the page's WebSocket (view_socket.cpp): its
//                          pictures and status, its keys and the stick
//
// Every request's Host must name this server (421 otherwise: no DNS
// rebinding); the socket's handshake needs an Origin that is this
// server's own (403), so no other page in the browser presses the unit's
// keys. Beyond kMaxConnections connections the answer is 503;
// libmicrohttpd answers malformed and over-long requests itself (4xx).
#include <arpa/inet.h>
#include <microhttpd.h>

#include <atomic>
#include <cstring>

#include "view.h"

namespace {

// ---- constants -------------------------------------------------------------------

constexpr unsigned kThreads = 4;
// Open connections served; more get 503 (libmicrohttpd closes beyond kHardConnections).
constexpr unsigned kMaxConnections = 256;
constexpr unsigned kHardConnections = 512;
// Bytes of one connection's request head; a longer one gets 431.
constexpr size_t kConnectionMemory = 32 * 1024;
constexpr unsigned kIdleTimeoutS = 15;
constexpr unsigned long long kMaxBody = 4096;  // skipped unread up to this

// ---- state -----------------------------------------------------------------------

VIEW_SERVER_CONFIG_T m_config;
MHD_Daemon *m_daemon = nullptr;
std::atomic<unsigned> m_connections{0};

// ---- helpers ----------------------------------------------------------------------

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
    if (type != nullptr)
        MHD_add_response_header(resp, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    MHD_add_response_header(resp, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    MHD_add_response_header(resp, "X-Content-Type-Options", "nosniff");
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

// The page's own origin: the scheme and the Host it was loaded from.
bool IsOwnOrigin(MHD_Connection *conn)
{
    const char *origin = Header(conn, "Origin");
    const char *host = Header(conn, MHD_HTTP_HEADER_HOST);
    return origin != nullptr && host != nullptr && Lower(origin) == "http://" + Lower(host);
}

// ---- requests ----------------------------------------------------------------------

MHD_Result OnRequest(void *, MHD_Connection *conn, const char *url, const char *method, const char *,
                     const char *, size_t *uploadSize, void **reqCls)
{
    // answered once the request is in; no route takes a body, one is skipped
    // (libmicrohttpd keeps the connection only for an answer given then)
    if (*reqCls == nullptr) {
        *reqCls = conn;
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
    if (m_connections > kMaxConnections)
        return Text(conn, MHD_HTTP_SERVICE_UNAVAILABLE, "busy: too many connections");
    const bool isGet = strcmp(method, "GET") == 0 || strcmp(method, "HEAD") == 0;
    const std::string path = url;
    if (path == "/socket") {
        if (strcmp(method, "GET") != 0)
            return NotAllowed(conn, "GET");
        if (!IsOwnOrigin(conn))
            return Text(conn, MHD_HTTP_FORBIDDEN, "only the view's own page opens its socket (Origin)");
        unsigned status = 0;
        std::string error;
        MHD_Response *resp = ViewSocketHandshake(conn, &status, &error);
        if (resp == nullptr)
            return Text(conn, status, error);
        return Queue(conn, status, resp, nullptr);
    }
    if (path == "/" || path == "/screen.png") {
        if (!isGet)
            return NotAllowed(conn, "GET, HEAD");
        if (path == "/") {
            const std::string &page = ViewPage();
            MHD_Response *resp =
                MHD_create_response_from_buffer(page.size(), (void *)page.data(), MHD_RESPMEM_PERSISTENT);
            if (resp != nullptr) {
                MHD_add_response_header(resp, "Content-Security-Policy",
                                        "default-src 'none'; img-src 'self' blob:; style-src 'unsafe-inline'; "
                                        "script-src 'unsafe-inline'; connect-src 'self'; frame-ancestors 'none'");
                MHD_add_response_header(resp, "X-Frame-Options", "DENY");
            }
            return Queue(conn, MHD_HTTP_OK, resp, "text/html; charset=utf-8");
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
    return Text(conn, MHD_HTTP_NOT_FOUND, "nothing at " + path + " (the page is at /)");
}

void OnConnection(void *, MHD_Connection *, void **, MHD_ConnectionNotificationCode code)
{
    if (code == MHD_CONNECTION_NOTIFY_STARTED)
        ++m_connections;
    else
        --m_connections;
}

}  // namespace

BOOL ViewServerStart(const VIEW_SERVER_CONFIG_T &config, std::string *err)
{
    m_config = config;
    for (std::string &name : m_config.hostNames)
        name = Lower(name.c_str());
    if (!ViewSocketStart(m_config.root, err))
        return FALSE;
    m_daemon = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_ALLOW_UPGRADE, 0, nullptr, nullptr, OnRequest, nullptr,
        MHD_OPTION_LISTEN_SOCKET, config.listenFd, MHD_OPTION_THREAD_POOL_SIZE, kThreads,
        MHD_OPTION_CONNECTION_LIMIT, kHardConnections, MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
        MHD_OPTION_CONNECTION_TIMEOUT, kIdleTimeoutS, MHD_OPTION_NOTIFY_CONNECTION, OnConnection, nullptr,
        MHD_OPTION_END);
    if (m_daemon == nullptr) {
        ViewSocketStop();
        *err = "libmicrohttpd would not start";
        return FALSE;
    }
    return TRUE;
}

void ViewServerStop(void)
{
    if (m_daemon == nullptr)
        return;
    // no upgraded socket may stay open when the server stops
    ViewSocketStop();
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
}
