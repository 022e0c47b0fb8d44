// `unitsim view` in the tests: the server started on a root with a free
// port, and plain HTTP exchanges with it over a socket of the test's own.
//
//   ViewServer view;
//   ASSERT_TRUE(ViewStart(root.Path(), &view));
//   const std::string r = HttpExchange(view.port, "GET / HTTP/1.1\r\nHost: " + view.host + "\r\n\r\n");
//   EXPECT_EQ(HttpStatus(r), 200);
//   ViewStop(&view);
#pragma once

#include <string>

#include "can_hub_fixture.h"

struct ViewServer {
    CanChild child;
    std::string host;  // "127.0.0.1:PORT", as a Host header names it
    std::string url;   // "http://127.0.0.1:PORT/"
    unsigned port = 0;
};
// `unitsim view ROOT 127.0.0.1:0`, waited for until it printed its address.
bool ViewStart(const std::string &root, ViewServer *view);
// SIGTERM, then waits for it.
void ViewStop(ViewServer *view);

// Sends request as it stands to 127.0.0.1:port and returns what came back:
// one whole answer (by its Content-Length), or all until the server closed
// or timeoutMs passed ("" when no connection or no answer).
std::string HttpExchange(unsigned port, const std::string &request, int timeoutMs = 5000);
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
