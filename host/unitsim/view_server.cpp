// The live view's web server, on libmicrohttpd (a pool of threads on epoll).
//
//   GET  /                 the page
//   GET  /favicon.ico      its icon
//   GET  /screen.png       the shown buffer as `unitsim screenshot` writes it
//                          (header X-Pans: the pan count it belongs to)
//   GET  /socket           the page's WebSocket (view_socket.cpp): its
//                          pictures and status, its keys and the stick
//
// Every request's Host must name this server (421 otherwise: no DNS
// rebinding); the socket's handshake needs an Origin that is this
// server's own (403), so no other page in the browser presses the unit's
// keys. No answer may be framed, and a browser's request from another
// site's page (Sec-Fetch-Site same-site or cross-site) gets 403 before it
// holds anything, but for a top-level navigation to the page: a link to it
// still opens it. A request with two Host or two Content-Length headers, or
// a %00 in its path, gets 400; one with a body (none here takes one) gets
// 413 at its head, the body unread, and its connection is closed. Beyond
// kMaxConnections connections with a request under way (view_sweep.cpp
// ends those slow to send a head) the answer is 503;
// libmicrohttpd answers malformed and over-long requests itself (4xx,
// without the common headers).
#include <arpa/inet.h>
#include <microhttpd.h>
#include <strings.h>

#include <cstring>
#include <utility>

#include "view.h"

namespace {

// ---- constants -------------------------------------------------------------------

constexpr unsigned kThreads = 4;
// Connections with a request under way; more get 503 (libmicrohttpd
// closes beyond VIEW_MAX_CONNECTIONS).
constexpr unsigned kMaxConnections = 256;
// Bytes of one connection's request head; a longer one gets 431.
constexpr size_t kConnectionMemory = 32 * 1024;
constexpr unsigned kIdleTimeoutS = 15;

// ---- state -----------------------------------------------------------------------

VIEW_SERVER_CONFIG_T m_config;
MHD_Daemon *m_daemon = nullptr;
// What the raw URI told of a request, as its first request context: its
// path has a %00 or not.
char m_rawPathNul, m_rawPathFine;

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

// ---- requests ----------------------------------------------------------------------

MHD_Result OnRequest(void *, MHD_Connection *conn, const char *url, const char *method, const char *,
                     const char *, size_t *, void **reqCls)
{
    // the first call, on the head, finds OnUri's mark in *reqCls, later ones
    // conn. An answer given at the head ends the connection, its body (if
    // any) unread: no route takes one, so a request that has one is refused
    // then; the others are answered on the call after the head.
    if (*reqCls != conn) {
        const bool isRawPathNul = *reqCls == &m_rawPathNul;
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
        if ((length != nullptr && strtoull(length, nullptr, 10) > 0) ||
            Header(conn, MHD_HTTP_HEADER_TRANSFER_ENCODING) != nullptr)
            return Text(conn, MHD_HTTP_CONTENT_TOO_LARGE, "no request here takes a body");
        *reqCls = conn;
        return MHD_YES;
    }
    if (Header(conn, MHD_HTTP_HEADER_HOST) == nullptr)
        return Text(conn, MHD_HTTP_BAD_REQUEST, "no Host header");
    if (!IsOwnHost(Header(conn, MHD_HTTP_HEADER_HOST)))
        return Text(conn, MHD_HTTP_MISDIRECTED_REQUEST, "the Host header must name this server");
    if (ViewSweepServed() > kMaxConnections)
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
        const MHD_Result r = Queue(conn, status, resp, nullptr);
        if (r == MHD_YES)
            ViewSweepHandedOver(conn);
        return r;
    }
    if (path == "/" || path == "/screen.png" || path == "/favicon.ico") {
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
    return Text(conn, MHD_HTTP_NOT_FOUND, "nothing at " + path + " (the page is at /)");
}

// A request's answer went out: its connection waits for the next head (one
// answered at its head is closed right after).
void OnCompleted(void *, MHD_Connection *conn, void **, MHD_RequestTerminationCode code)
{
    if (code == MHD_REQUEST_TERMINATED_COMPLETED_OK)
        ViewSweepAnswered(conn);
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
    if (!ViewSocketStart(m_config.root, err))
        return FALSE;
    m_daemon = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_ALLOW_UPGRADE, 0, nullptr, nullptr, OnRequest, nullptr,
        MHD_OPTION_LISTEN_SOCKET, config.listenFd, MHD_OPTION_THREAD_POOL_SIZE, kThreads,
        MHD_OPTION_CONNECTION_LIMIT, VIEW_MAX_CONNECTIONS, MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
        MHD_OPTION_CONNECTION_TIMEOUT, kIdleTimeoutS, MHD_OPTION_NOTIFY_CONNECTION, OnConnection, nullptr,
        MHD_OPTION_NOTIFY_COMPLETED, OnCompleted, nullptr,
        MHD_OPTION_URI_LOG_CALLBACK, OnUri, nullptr, MHD_OPTION_END);
    if (m_daemon == nullptr) {
        ViewSocketStop();
        *err = "libmicrohttpd would not start";
        return FALSE;
    }
    ViewSweepStart();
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
    ViewSweepStop();
}
