// `unitsim view` in the tests: the server started on a root with a free
// port, and plain HTTP exchanges with it over a socket of the test's own.
//
//   ViewServer view;
//   ASSERT_TRUE(ViewStart(root.Path(), &view));
//   const std::string r = HttpExchange(view.port, "GET / HTTP/1.1\r\nHost: " + view.host + "\r\n\r\n");
//   EXPECT_EQ(HttpStatus(r), 200);
//   ViewStop(&view);
#pragma once

#include <sys/types.h>

#include <string>

#include "can_hub_fixture.h"

struct ViewServer {
    CanChild child;
    std::string host;  // "127.0.0.1:PORT", as a Host header names it
    std::string url;   // "http://127.0.0.1:PORT/"
    unsigned port = 0;
};
// `unitsim view ROOT ADDRESS`, waited for until it printed its address.
bool ViewStart(const std::string &root, ViewServer *view, const std::string &address = "127.0.0.1:0");
// SIGTERM, then waits for it.
void ViewStop(ViewServer *view);

// Sends request as it stands to 127.0.0.1:port and returns what came back:
// one whole answer (by its Content-Length), or all until the server closed
// or timeoutMs passed ("" when no connection or no answer).
std::string HttpExchange(unsigned port, const std::string &request, int timeoutMs = 5000);
// The same for an answer on a connection of the caller's, which stays open.
std::string HttpReadAnswer(int fd, int timeoutMs = 5000);
// A GET with Connection: close, its whole answer.
std::string HttpGet(const ViewServer &view, const std::string &path);
// A POST from the page's own origin (or the one given).
std::string HttpPost(const ViewServer &view, const std::string &path, const std::string &origin = "");
// The status code of an answer, -1 when it has no status line.
int HttpStatus(const std::string &response);
// The body of an answer (after the blank line).
std::string HttpBody(const std::string &response);
// A TCP connection to 127.0.0.1:port, -1 on failure.
int HttpConnect(unsigned port);

// The page's WebSocket from the test: the handshake, then frames.
//
//   WsClient ws;
//   ASSERT_EQ(WsOpen(view, &ws), 101);
//   WsSendText(&ws, "key 68 down");
//   WsMessage m;
//   while (WsRead(&ws, &m, 1000) && m.opcode != WS_BINARY) {}
constexpr int WS_TEXT = 1, WS_BINARY = 2, WS_CLOSE = 8, WS_PING = 9, WS_PONG = 10;
struct WsClient {
    int fd = -1;
    std::string rx;  // bytes not yet a whole frame
    std::string head;  // the handshake's answer
    WsClient() = default;
    WsClient(const WsClient &) = delete;
    WsClient &operator=(const WsClient &) = delete;
    WsClient(WsClient &&o) noexcept : fd(o.fd), rx(std::move(o.rx)), head(std::move(o.head)) { o.fd = -1; }
    ~WsClient();
};
struct WsMessage {
    int opcode = 0;
    std::string data;  // of a close: its code (2 bytes) and reason
    unsigned CloseCode() const { return data.size() >= 2 ? (unsigned)(U8)data[0] << 8 | (U8)data[1] : 0; }
    std::string CloseReason() const { return data.size() > 2 ? data.substr(2) : ""; }
};
// The handshake (with the page's own Origin, or the one given, and extra
// header lines); the answer's status (101 for a socket), -1 for none.
int WsOpen(const ViewServer &view, WsClient *ws, const std::string &origin = "", const std::string &extra = "",
           const std::string &key = "dGhlIHNhbXBsZSBub25jZQ==");
// A frame as a browser sends it (masked), or as given: its bytes, or sent.
std::string WsFrame(int opcode, const std::string &payload, bool fin = true, bool mask = true);
bool WsSend(WsClient *ws, int opcode, const std::string &payload, bool fin = true, bool mask = true);
bool WsSendText(WsClient *ws, const std::string &text);
// The next whole message within timeoutMs; false on time-out or when the
// connection ended. Pings are answered, as a browser does, and not returned.
bool WsRead(WsClient *ws, WsMessage *m, int timeoutMs);
// A picture message: its number, pan count and PNG.
bool WsPicture(const WsMessage &m, U32 *pSeq, U32 *pPans, std::string *pPng);
// Closes the TCP connection (no close frame).
void WsDrop(WsClient *ws);

// CPU seconds (user and system) a process has used, -1 when unknown.
double ProcessCpuSeconds(pid_t pid);
// A process's resident memory in bytes (its VmRSS), 0 when unknown.
unsigned long long ProcessRssBytes(pid_t pid);
// Bytes a process has read with read() and pread() (its rchar).
unsigned long long ProcessReadBytes(pid_t pid);
