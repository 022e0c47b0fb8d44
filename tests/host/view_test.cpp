// `unitsim view` over plain HTTP and the page's WebSocket, on a root whose
// framebuffer stand-in the test paints and pans itself: which pictures the
// socket sends, the PNG it serves, the status, the keys and the stick, the
// requests and frames it refuses, the headers every answer carries, its
// icon, clients slow to send their first or their next request or a body,
// pages silent, mute or on a slow link, many clients at once, and two views
// of one root, a view killed at each step of a press, stray entries among
// the records.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <strings.h>
#include <poll.h>
#include <sys/resource.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <linux/sockios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/layer/fb_standin.h"
#include "host/layer/png_file.h"
#include "hostile_clients.h"
#include "unit_root_fixture.h"
#include "view_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr unsigned kW = 320, kH = 240;
// Freed memory AddressSanitizer keeps from reuse (its quarantine) and so in
// the view's resident memory, whatever the view holds.
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned long long kQuarantine = 256ull << 20;
#else
constexpr unsigned long long kQuarantine = 0;
#endif

class View : public UnitRootTest {
  protected:
    void SetUp() override
    {
        m_panFd = open(root.File("/dev/fb0.pan").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(m_panFd, 0);
        ASSERT_TRUE(ViewStart(root.Path(), &view)) << view.child.text;
    }
    void TearDown() override
    {
        ViewStop(&view);
        close(m_panFd);
    }

    // Fills buffer b (0..2) with one colour.
    void Paint(unsigned b, U16 colour)
    {
        std::vector<U16> px((size_t)kW * kH, colour);
        const int fd = open(root.File("/dev/fb0").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_EQ(pwrite(fd, px.data(), px.size() * 2, (off_t)b * kH * kW * 2), (ssize_t)(px.size() * 2));
        close(fd);
    }
    // ... and shows it, as the LCD driver does.
    void Show(unsigned b, U16 colour)
    {
        Paint(b, colour);
        Pan(b);
    }
    void Pan(unsigned b) { ASSERT_TRUE(FbStandInWritePan(m_panFd, b * kH, ++m_pans)); }

    // The page's socket, opened once; what came within ms, a line each:
    // "picture SEQ PANS", "status {...}", "answer {...}". Every picture is
    // acknowledged as the page does once it shows it.
    std::string Events(int ms)
    {
        if (m_socket.fd < 0) {
            EXPECT_EQ(WsOpen(view, &m_socket), 101) << m_socket.head;
        }
        std::string text;
        const U64 deadline = CanTestNowMs() + (U64)ms;
        WsMessage m;
        for (U64 now = CanTestNowMs(); now < deadline; now = CanTestNowMs()) {
            if (!WsRead(&m_socket, &m, (int)(deadline - now)))
                continue;
            U32 seq = 0, pans = 0;
            if (WsPicture(m, &seq, &pans, &m_png)) {
                text += "picture " + std::to_string(seq) + " " + std::to_string(pans) + "\n";
                WsSendText(&m_socket, "shown " + std::to_string(seq));
            } else if (m.opcode == WS_TEXT) {
                const size_t kind = m.data.find("\"kind\":\"") + 8;
                text += m.data.substr(kind, m.data.find('"', kind) - kind) + " " + m.data + "\n";
            }
        }
        return text;
    }
    // A header's value in an answer's head (its name in any case); "-" when it has none.
    static std::string HeaderOf(const std::string &head, const std::string &name)
    {
        std::istringstream lines(head);
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.size() > name.size() && line[name.size()] == ':' &&
                strncasecmp(line.c_str(), name.c_str(), name.size()) == 0)
                return line.substr(line.find_first_not_of(' ', name.size() + 1));
        }
        return "-";
    }
    // Shows a new picture every 50 ms for ms while page takes what comes and
    // says it showed each picture, as the page does; each() runs between
    // pictures. The pictures shown, and how many came to page.
    void ShowWhileReading(WsClient *page, int ms, int *pShown, int *pGot, const std::function<void()> &each)
    {
        *pShown = *pGot = 0;
        const U64 end = CanTestNowMs() + (U64)ms;
        for (U64 now = CanTestNowMs(); now < end; now = CanTestNowMs()) {
            Show((unsigned)*pShown % 3, (U16)(*pShown * 97 + 1));
            ++*pShown;
            WsMessage m;
            U32 seq = 0, pans = 0;
            std::string png;
            for (U64 t = now; t < now + 50; t = CanTestNowMs())
                if (WsRead(page, &m, (int)(now + 50 - t)) && WsPicture(m, &seq, &pans, &png)) {
                    ++*pGot;
                    WsSendText(page, "shown " + std::to_string(seq));
                }
            each();
        }
    }
    // A file of the unit once it reads want, or what it reads after ms.
    // The value it saw last: the one wanted once seen (a key still changing
    // may be read otherwise just after).
    std::string WaitFor(const std::string &path, const std::string &want, int ms = 3000)
    {
        std::string seen;
        for (const U64 until = CanTestNowMs() + (U64)ms; (seen = root.Read(path)) != want && CanTestNowMs() < until;)
            std::this_thread::sleep_for(10ms);
        return seen;
    }
    static int Count(const std::string &text, const std::string &what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    // Room for clients connections at once besides the view's own
    // descriptors: the view inherits the limit, so it is started again with
    // the limit raised. Skips the test where the limit cannot be raised
    // (the test then sees IsSkipped()).
    void MakeRoomForClients(unsigned clients)
    {
        const rlim_t files = 2 * clients + 100;
        struct rlimit limit;
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
        if (limit.rlim_cur >= files)
            return;
        if (limit.rlim_max < files)
            GTEST_SKIP() << "an open-file limit of " << limit.rlim_max << " is too low for " << clients << " clients";
        limit.rlim_cur = files;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
        ViewStop(&view);
        ASSERT_TRUE(ViewStart(root.Path(), &view)) << view.child.text;
    }

    // The head of the answer to request (up to its blank line), for
    // answers whose connection goes on too (the socket's); "" when none came
    // within ms.
    std::string Head(const std::string &request, int ms = 3000)
    {
        const int fd = HttpConnect(view.port);
        if (fd < 0)
            return "";
        EXPECT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), (ssize_t)request.size());
        std::string text;
        const U64 deadline = CanTestNowMs() + (U64)ms;
        for (U64 now = CanTestNowMs(); now < deadline && text.find("\r\n\r\n") == std::string::npos;
             now = CanTestNowMs()) {
            struct pollfd p = {fd, POLLIN, 0};
            char buf[4096];
            const ssize_t n = poll(&p, 1, (int)(deadline - now)) > 0 ? recv(fd, buf, sizeof buf, 0) : 0;
            if (n <= 0)
                break;
            text.append(buf, (size_t)n);
        }
        close(fd);
        return text.substr(0, text.find("\r\n\r\n"));
    }

    ViewServer view;
    int m_panFd = -1;
    U32 m_pans = 0;
    WsClient m_socket;
    std::string m_png;  // the last picture's PNG
};

// Sends frames on fd over and over, never reading, until stop or until the
// server ends the socket (a send may stop inside a frame; the next goes on
// from there); the bytes sent are counted in *pSent when given.
void Flood(int fd, const std::string &frames, const std::atomic<bool> &stop, std::atomic<size_t> *pSent)
{
    size_t at = 0;
    while (!stop) {
        const ssize_t n = send(fd, frames.data() + at, frames.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            at = (at + (size_t)n) % frames.size();
            if (pSent != nullptr)
                *pSent += (size_t)n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return;
        struct pollfd p = {fd, POLLOUT, 0};
        poll(&p, 1, 10);
    }
}

// Reads fd until the server ends the connection; false when it does not
// within ms.
bool ReadsToTheEnd(int fd, int ms)
{
    const U64 deadline = CanTestNowMs() + (U64)ms;
    for (U64 now = CanTestNowMs(); now < deadline; now = CanTestNowMs()) {
        struct pollfd p = {fd, POLLIN, 0};
        char buf[65536];
        if (poll(&p, 1, (int)(deadline - now)) > 0 && recv(fd, buf, sizeof buf, 0) <= 0)
            return true;
    }
    return false;
}

// Bytes of the loopback connection from port `from` to port `to` that the
// kernel holds for the socket at `from`, unread; -1 when there is none.
long long UnreadBytes(unsigned from, unsigned to)
{
    std::ifstream table("/proc/net/tcp");
    char want[64];
    snprintf(want, sizeof want, "0100007F:%04X 0100007F:%04X ", from, to);
    for (std::string line; std::getline(table, line);) {
        const size_t at = line.find(want);
        unsigned long long unsent = 0, unread = 0;
        if (at != std::string::npos && sscanf(line.c_str() + at + strlen(want), "%*x %llx:%llx", &unsent, &unread) == 2)
            return (long long)unread;
    }
    return -1;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
}

}  // namespace

TEST_F(View, AnnouncesAPictureOnlyWhenThePannedPixelsChangeAtMostThirtyASecond)
{
    Show(0, 0xF800);
    const std::string first = Events(500);
    EXPECT_EQ(Count(first, "picture "), 1) << first;
    EXPECT_EQ(Count(first, "status "), 1) << first;

    // the unit pans every frame, the same picture: nothing to announce
    Paint(1, 0xF800);
    Paint(2, 0xF800);
    std::string same;
    for (int i = 0; i < 40; ++i) {
        Pan((unsigned)i % 3);
        same += Events(16);
    }
    EXPECT_EQ(Count(same, "picture "), 0) << same;

    // a new colour in the shown buffer is one picture, as the screenshot shows it
    Show(1, 0x07E0);
    const std::string green = Events(300);
    EXPECT_EQ(Count(green, "picture "), 1) << green;
    const std::string answer = HttpGet(view, "/screen.png");
    ASSERT_EQ(HttpStatus(answer), 200) << answer.substr(0, 300);
    EXPECT_NE(answer.find("Content-Type: image/png"), std::string::npos);
    ASSERT_EQ(RunUnitsim({"screenshot", root.Path(), root.Path() + "/shot.png"}), 0);
    const std::string shot = ReadFile(root.Path() + "/shot.png");
    EXPECT_TRUE(HttpBody(answer) == shot) << "/screen.png is not the PNG of unitsim screenshot";
    EXPECT_TRUE(m_png == shot) << "the socket's picture is not the PNG of unitsim screenshot";

    // a new picture every 5 ms for 2 s: at most 30 a second reach the page
    std::string fast;
    const U64 start = CanTestNowMs();
    for (int i = 0; i < 400; ++i) {
        Show((unsigned)i % 3, (U16)(i * 97));
        fast += Events(5);
    }
    const double seconds = (double)(CanTestNowMs() - start) / 1000.0;
    fast += Events(100);
    const int pictures = Count(fast, "picture ");
    EXPECT_LE(pictures, 30 * seconds + 2) << "pictures announced in " << seconds << " s";
    EXPECT_GE(pictures, 10 * seconds) << "pictures announced in " << seconds << " s";
}

TEST_F(View, StatusSaysNotRunningOnceThePansStopAndShowsLedsWatchdogAndBuses)
{
    root.Write("/sys/class/leds/keyled-pwm/brightness", "128");
    root.Write("/sys/class/leds/buzzer-pwm/brightness", "255");
    std::string text;
    for (int i = 0; i < 60 && text.find("\"running\":true") == std::string::npos; ++i) {
        Pan((unsigned)i % 3);
        text += Events(20);
    }
    EXPECT_NE(text.find("\"running\":true"), std::string::npos) << text;
    EXPECT_NE(text.find("\"keyled\":128"), std::string::npos) << text;
    EXPECT_NE(text.find("\"buzzer\":255"), std::string::npos) << text;
    EXPECT_NE(text.find("\"watchdog\":{\"found\":true"), std::string::npos) << text;
    EXPECT_NE(text.find("{\"bus\":\"can0\",\"connected\":false"), std::string::npos) << "no hub runs here: " << text;
    // no pan for 1 s: not running, said within a status period after that
    const U64 stopped = CanTestNowMs();
    std::string after;
    while (after.find("\"running\":false") == std::string::npos && CanTestNowMs() < stopped + 3000)
        after += Events(50);
    EXPECT_NE(after.find("\"running\":false"), std::string::npos) << after;
    EXPECT_GE(CanTestNowMs() - stopped, 900u);
    EXPECT_LE(CanTestNowMs() - stopped, 2500u);
}

TEST_F(View, KeysAndTheStickChangeTheUnitAsUnitsimKeyAndUsbDo)
{
    const std::string value = "/sys/class/gpio/gpio71/value";
    EXPECT_EQ(root.Read(value), "1\n");
    Events(100);
    // the socket's commands are taken in order, each before the next
    auto waitValue = [&](const char *want) {
        for (int i = 0; i < 100 && root.Read(value) != want; ++i)
            std::this_thread::sleep_for(10ms);
        return root.Read(value);
    };
    ASSERT_TRUE(WsSendText(&m_socket, "key 71 down"));
    EXPECT_EQ(waitValue("0\n"), "0\n");
    ASSERT_TRUE(WsSendText(&m_socket, "key 71 up"));
    EXPECT_EQ(waitValue("1\n"), "1\n");

    // the stick's outcome comes back as an answer
    auto answer = [&](const std::string &command) {
        WsSendText(&m_socket, command);
        std::string text;
        for (int i = 0; i < 50 && text.find("answer ") == std::string::npos; ++i)
            text += Events(200);
        return text.substr(text.find("answer "));
    };
    EXPECT_NE(answer("usb insert").find("\"ok\":true"), std::string::npos);
    EXPECT_TRUE(root.Exists("/media/disk_sda1"));
    EXPECT_EQ(root.Read("/media/usbinfo.txt"), "disk_sda1");
    std::string text;
    const U64 until = CanTestNowMs() + 5000;
    while (text.find("\"usb\":\"disk_sda1\"") == std::string::npos && text.size() < 100000 &&
           Count(text, "status") < 4 && CanTestNowMs() < until)
        text += Events(200);
    EXPECT_NE(text.find("\"usb\":\"disk_sda1\""), std::string::npos) << text;
    const std::string again = answer("usb insert");
    EXPECT_NE(again.find("\"ok\":false"), std::string::npos) << again;
    EXPECT_NE(again.find("in already"), std::string::npos) << again;
    EXPECT_NE(answer("usb remove").find("\"ok\":true"), std::string::npos);
    EXPECT_FALSE(root.Exists("/media/disk_sda1"));
    EXPECT_TRUE(root.Exists("/usb-sticks/disk_sda1"));
}

TEST_F(View, TheStatusNamesAStickWithBlanksWhole)
{
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert", "a b"}), 0);
    std::string text;
    const U64 until = CanTestNowMs() + 5000;
    while (text.find("\"usb\":\"a b\"") == std::string::npos && Count(text, "status") < 4 && CanTestNowMs() < until)
        text += Events(200);
    EXPECT_NE(text.find("\"usb\":\"a b\""), std::string::npos) << text;
    EXPECT_EQ(RunUnitsim({"usb", root.Path(), "remove"}), 0);
}

TEST_F(View, BadRequestsGetTheirAnswersAndTheServerGoesOn)
{
    const std::string host = "Host: " + view.host + "\r\n";
    const std::string own = "Origin: http://" + view.host + "\r\n";
    const std::string ws = "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    struct Case {
        const char *what;
        std::string request;
        int status;
    } cases[] = {
        {"unknown path", "GET /nothing HTTP/1.1\r\n" + host + "\r\n", 404},
        {"the socket from another origin", "GET /socket HTTP/1.1\r\n" + host + ws + "Origin: http://evil.example\r\n\r\n", 403},
        {"the socket from the right host on another port",
         "GET /socket HTTP/1.1\r\n" + host + ws + "Origin: http://127.0.0.1:1\r\n\r\n", 403},
        {"the socket without Origin", "GET /socket HTTP/1.1\r\n" + host + ws + "\r\n", 403},
        {"the socket by plain GET", "GET /socket HTTP/1.1\r\n" + host + own + "\r\n", 426},
        {"the socket in another version",
         "GET /socket HTTP/1.1\r\n" + host + own + "Upgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Version: 8\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n", 426},
        {"the socket with a short key",
         "GET /socket HTTP/1.1\r\n" + host + own + "Upgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: c2hvcnQ=\r\n\r\n", 400},
        {"the socket by POST", "POST /socket HTTP/1.1\r\n" + host + own + ws + "\r\n", 405},
        {"the keys' old address", "POST /key/68/down HTTP/1.1\r\n" + host + own + "\r\n", 404},
        {"the page by POST", "POST / HTTP/1.1\r\n" + host + own + "\r\n", 405},
        {"another Host (DNS rebinding)", "GET / HTTP/1.1\r\nHost: evil.example:" + std::to_string(view.port) + "\r\n\r\n", 421},
        {"Host on another port", "GET / HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n", 421},
        {"no Host", "GET / HTTP/1.0\r\n\r\n", 400},
        {"no Host in HTTP/1.1", "GET / HTTP/1.1\r\n\r\n", 400},
        {"another protocol", "GET / FOO/1.1\r\n" + host + "\r\n", 400},
        {"a header line without a colon", "GET / HTTP/1.1\r\n" + host + "Bad header line\r\n\r\n", 400},
        {"100 kB of headers", "GET / HTTP/1.1\r\n" + host + "X-Big: " + std::string(100000, 'a') + "\r\n\r\n", 431},
        {"a 100 kB path", "GET /" + std::string(100000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 414},
        {"a body no request takes", "POST / HTTP/1.1\r\n" + host + own + "Content-Length: 1000000\r\n\r\n", 413},
        {"a small body", "POST / HTTP/1.1\r\n" + host + own + "Content-Length: 4\r\n\r\nabcd", 413},
        {"a chunked body", "GET / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n0\r\n\r\n", 413},
        {"an empty body, which is none", "GET / HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n", 200},
        {"two Host headers alike", "GET / HTTP/1.1\r\n" + host + host + "\r\n", 400},
        {"two Host headers, the second another", "GET / HTTP/1.1\r\n" + host + "Host: evil.example\r\n\r\n", 400},
        {"two Content-Length headers alike",
         "POST / HTTP/1.1\r\n" + host + own + "Content-Length: 0\r\nContent-Length: 0\r\n\r\n", 400},
        {"two Content-Length headers that differ",
         "POST / HTTP/1.1\r\n" + host + own + "Content-Length: 0\r\nContent-Length: 4\r\n\r\nabcd", 400},
        {"%00 in the path", "GET /%00 HTTP/1.1\r\n" + host + "\r\n", 400},
        {"%00 inside a known path", "GET /favicon.ico%00.html HTTP/1.1\r\n" + host + "\r\n", 400},
        {"%00 after the socket's path", "GET /socket%00 HTTP/1.1\r\n" + host + own + ws + "\r\n", 400},
        {"%00 in the query, not the path", "GET /?a=%00 HTTP/1.1\r\n" + host + "\r\n", 200},
        // a request line without a version is HTTP/0.9, whose answers have no
        // status line: the connection is closed at once
        {"no HTTP at all", "hello\r\n\r\n", -1},
        {"a request line without a version", "GET\r\n\r\n", -1},
    };
    for (const Case &c : cases) {
        const std::string answer = HttpExchange(view.port, c.request, 3000);
        EXPECT_EQ(HttpStatus(answer), c.status) << c.what << ":\n" << answer.substr(0, 300);
    }
    EXPECT_EQ(root.Read("/sys/class/gpio/gpio68/value"), "1\n") << "no refused request pressed a key";
    EXPECT_EQ(HttpStatus(HttpGet(view, "/")), 200) << "the server goes on";
    EXPECT_TRUE(view.child.pid > 0 && kill(view.child.pid, 0) == 0);
}

TEST_F(View, EveryAnswerCarriesTheHeadersThatKeepOtherPagesFromFramingOrReadingIt)
{
    Show(0, 0x07E0);
    const std::string host = "Host: " + view.host + "\r\n";
    const std::string own = "Origin: http://" + view.host + "\r\n";
    struct Case {
        const char *what;
        std::string request;
        int status;        // -1: whatever answers it
        const char *type;  // "" when any
    } cases[] = {
        {"the page", "GET / HTTP/1.1\r\n" + host + "\r\n", 200, "text/html; charset=utf-8"},
        {"the picture", "GET /screen.png HTTP/1.1\r\n" + host + "\r\n", 200, "image/png"},
        {"the icon", "GET /favicon.ico HTTP/1.1\r\n" + host + "\r\n", 200, "image/vnd.microsoft.icon"},
        {"the socket's handshake",
         "GET /socket HTTP/1.1\r\n" + host + own +
             "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
             "Sec-WebSocket-Version: 13\r\n\r\n",
         101, ""},
        {"the socket refused", "GET /socket HTTP/1.1\r\n" + host + own + "\r\n", 426, ""},
        {"nothing there", "GET /nothing HTTP/1.1\r\n" + host + "\r\n", 404, "text/plain; charset=utf-8"},
        {"the socket by POST", "POST /socket HTTP/1.1\r\n" + host + own + "\r\n", 405, ""},
        {"the socket from another origin",
         "GET /socket HTTP/1.1\r\n" + host + "Origin: http://evil.example\r\n\r\n", 403, ""},
        {"another site's page", "GET /screen.png HTTP/1.1\r\n" + host + "Sec-Fetch-Site: cross-site\r\n\r\n", 403, ""},
        {"another Host", "GET / HTTP/1.1\r\nHost: evil.example:" + std::to_string(view.port) + "\r\n\r\n", 421, ""},
        {"two Host headers", "GET / HTTP/1.1\r\n" + host + host + "\r\n", 400, ""},
        {"%00 in the path", "GET /%00 HTTP/1.1\r\n" + host + "\r\n", 400, ""},
    };
    for (const Case &c : cases) {
        const std::string head = Head(c.request);
        if (c.status >= 0) {
            EXPECT_EQ(HttpStatus(head), c.status) << c.what << ":\n" << head;
        }
        EXPECT_EQ(HeaderOf(head, "X-Frame-Options"), "DENY") << c.what << ":\n" << head;
        EXPECT_NE(HeaderOf(head, "Content-Security-Policy").find("frame-ancestors 'none'"), std::string::npos)
            << c.what << ":\n" << head;
        EXPECT_EQ(HeaderOf(head, "Cross-Origin-Resource-Policy"), "same-origin") << c.what << ":\n" << head;
        if (c.type[0] != '\0') {
            EXPECT_EQ(HeaderOf(head, "Content-Type"), c.type) << c.what << ":\n" << head;
        }
    }
}

TEST_F(View, RequestsFromOtherSitesPagesAreRefusedBeforeTheyHoldASocketButALinkOpensThePage)
{
    Show(0, 0x07E0);
    const std::string host = "Host: " + view.host + "\r\n";
    // what a browser says of a request: Sec-Fetch-Site, -Mode and -Dest ("" for none)
    struct Case {
        const char *site, *mode, *dest;
        const char *method, *path;
        int status;
    } cases[] = {
        {"", "", "", "GET", "/", 200},  // a client that says nothing
        {"none", "navigate", "document", "GET", "/", 200},          // typed into the address bar
        {"same-origin", "cors", "empty", "GET", "/screen.png", 200},  // the page's own fetch
        {"same-origin", "no-cors", "image", "GET", "/favicon.ico", 200},
        {"same-site", "navigate", "document", "GET", "/", 200},   // a link on another local page
        {"cross-site", "navigate", "document", "GET", "/", 200},  // a link on any page
        {"same-site", "navigate", "iframe", "GET", "/", 403},     // the page in a frame
        {"same-site", "navigate", "iframe", "GET", "/socket", 403},
        {"cross-site", "navigate", "document", "GET", "/screen.png", 403},  // only the page opens so
        {"same-site", "no-cors", "image", "GET", "/screen.png", 403},
        {"cross-site", "cors", "empty", "GET", "/screen.png", 403},
        {"same-site", "websocket", "websocket", "GET", "/socket", 403},
        {"same-site", "no-cors", "empty", "POST", "/", 403},  // a beacon
        {"cross-site", "navigate", "document", "POST", "/socket", 403},  // a form
        {"Same-Site", "navigate", "iframe", "GET", "/", 403},
    };
    for (const Case &c : cases) {
        std::string req = std::string(c.method) + " " + c.path + " HTTP/1.1\r\n" + host;
        if (c.site[0] != '\0')
            req += std::string("Sec-Fetch-Site: ") + c.site + "\r\nSec-Fetch-Mode: " + c.mode +
                   "\r\nSec-Fetch-Dest: " + c.dest + "\r\n";
        const std::string head = Head(req + "\r\n");
        EXPECT_EQ(HttpStatus(head), c.status) << c.site << " " << c.mode << " " << c.dest << " " << c.path << ":\n"
                                              << head;
    }

    // 40 sockets opened by another local page (even with the view's Origin),
    // kept open and told to press a key: refused before any takes a page's
    // place, so the view's own page still gets its socket
    std::vector<WsClient> frames(40);
    for (WsClient &ws : frames) {
        EXPECT_EQ(WsOpen(view, &ws, "", "Sec-Fetch-Site: same-site\r\nSec-Fetch-Mode: websocket\r\nSec-Fetch-Dest: websocket\r\n"),
                  403) << ws.head;
        WsSendText(&ws, "key 68 down");
    }
    WsClient page;
    ASSERT_EQ(WsOpen(view, &page, "", "Sec-Fetch-Site: same-origin\r\nSec-Fetch-Mode: websocket\r\nSec-Fetch-Dest: websocket\r\n"),
              101) << page.head;
    WsMessage m;
    ASSERT_TRUE(WsRead(&page, &m, 3000));
    EXPECT_EQ(m.opcode, WS_TEXT) << m.CloseCode() << " " << m.CloseReason();
    EXPECT_NE(m.data.find("\"kind\":\"status\""), std::string::npos) << m.data;
    EXPECT_EQ(root.Read("/sys/class/gpio/gpio68/value"), "1\n") << "no refused request pressed a key";
}

TEST_F(View, TheIconIsTwoSquaresDrawnOnATransparentGround)
{
    const std::string answer = HttpGet(view, "/favicon.ico");
    ASSERT_EQ(HttpStatus(answer), 200) << answer.substr(0, 300);
    const std::string ico = HttpBody(answer);
    auto u16 = [&](size_t at) { return at + 2 <= ico.size() ? (unsigned)(U8)ico[at] | (unsigned)(U8)ico[at + 1] << 8 : 0u; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    ASSERT_EQ(u16(0), 0u);
    ASSERT_EQ(u16(2), 1u) << "an icon, not a cursor";
    ASSERT_EQ(u16(4), 2u) << "images in it";
    size_t end = 6 + 2 * 16;
    for (unsigned i = 0; i < 2; ++i) {
        const size_t entry = 6 + 16 * i;
        const unsigned n = (U8)ico[entry];
        EXPECT_EQ(n, 16u << i);
        EXPECT_EQ((U8)ico[entry + 1], n);
        EXPECT_EQ(u16(entry + 6), 32u) << "bits a pixel";
        const size_t size = u32(entry + 8), at = u32(entry + 12);
        ASSERT_EQ(at, end) << "the images follow each other";
        ASSERT_LE(at + size, ico.size());
        end = at + size;
        // BITMAPINFOHEADER: the height counts the mask rows too
        EXPECT_EQ(u32(at), 40u);
        EXPECT_EQ(u32(at + 4), n);
        EXPECT_EQ(u32(at + 8), 2 * n);
        EXPECT_EQ(u16(at + 14), 32u);
        EXPECT_EQ(size, 40 + n * n * 4 + (n + 31) / 32 * 4 * n);
        // BGRA rows from the bottom up: corners clear, the middle opaque, and
        // more than two colours (a drawing, not a blank square)
        auto alpha = [&](unsigned x, unsigned y) { return (U8)ico[at + 40 + ((n - 1 - y) * n + x) * 4 + 3]; };
        EXPECT_EQ(alpha(0, 0), 0) << n;
        EXPECT_EQ(alpha(n - 1, n - 1), 0) << n;
        EXPECT_EQ(alpha(n / 2, n / 2), 255) << n;
        std::set<U32> colours;
        for (size_t p = at + 40; p < at + 40 + n * n * 4; p += 4)
            if (ico[p + 3] != 0)
                colours.insert(u32(p) & 0xFFFFFF);
        EXPECT_GT(colours.size(), 4u) << n;
    }
    EXPECT_EQ(end, ico.size());
}

TEST_F(View, ClientsSlowToSendTheirRequestHeadAreShutAndHoldNoPlaceOfAPage)
{
    Show(0, 0x07E0);
    // 300 connections, nothing sent: more than the 256 served at once, but
    // waiting for a head they count for none, and past 128 waiting the
    // oldest go first
    std::vector<int> quiet;
    for (int i = 0; i < 300; ++i) {
        quiet.push_back(HttpConnect(view.port));
        ASSERT_GE(quiet.back(), 0);
    }
    const std::string answer = HttpGet(view, "/screen.png");
    EXPECT_EQ(HttpStatus(answer), 200) << answer.substr(0, 300);
    auto isShut = [](int fd, int ms) {
        struct pollfd p = {fd, POLLIN, 0};
        char c;
        return poll(&p, 1, ms) > 0 && recv(fd, &c, 1, 0) <= 0;
    };
    EXPECT_TRUE(isShut(quiet.front(), 2000)) << "the oldest waiting connection";
    EXPECT_FALSE(isShut(quiet.back(), 0)) << "the newest waiting connection";
    for (int fd : quiet)
        close(fd);

    // one byte every 200 ms, of the first head or of the one after an
    // answer: shut within a few seconds of the accept or of the answer's
    // end, though it is never idle
    for (const bool isAfterAnswer : {false, true}) {
        const int slow = HttpConnect(view.port);
        if (isAfterAnswer) {
            const std::string get = "GET / HTTP/1.1\r\nHost: " + view.host + "\r\n\r\n";
            ASSERT_EQ(send(slow, get.data(), get.size(), MSG_NOSIGNAL), (ssize_t)get.size());
            ASSERT_EQ(HttpStatus(HttpReadAnswer(slow)), 200);
        }
        const std::string req = "GET / HTTP/1.1\r\nHost: " + view.host + "\r\nX-Padding: " + std::string(200, 'a');
        const U64 start = CanTestNowMs();
        bool shut = false;
        for (size_t i = 0; i < req.size() && !shut && CanTestNowMs() < start + 10000; ++i)
            shut = send(slow, &req[i], 1, MSG_NOSIGNAL) != 1 || isShut(slow, 200);
        const U64 took = CanTestNowMs() - start;
        EXPECT_TRUE(shut) << (isAfterAnswer ? "after an answer: " : "") << "still open after " << took << " ms";
        EXPECT_GE(took, 4000u) << (isAfterAnswer ? "after an answer" : "");
        EXPECT_LE(took, 8000u) << (isAfterAnswer ? "after an answer" : "");
        close(slow);
    }
}

TEST_F(View, ClientsSlowToSendTheirNextRequestAreShutFromTheEndOfTheirAnswerAndHoldNoPlace)
{
    Show(0, 0x07E0);
    constexpr unsigned kClients = 300;
    ASSERT_NO_FATAL_FAILURE(MakeRoomForClients(kClients));
    if (IsSkipped())
        return;
    // a page's socket all along: it is no connection between requests
    WsClient page;
    ASSERT_EQ(WsOpen(view, &page), 101) << page.head;
    WsMessage m;
    auto readPage = [&](int ms) {
        for (const U64 end = CanTestNowMs() + (U64)ms; CanTestNowMs() < end;)
            WsRead(&page, &m, 50);
    };

    // each: a whole GET / and its answer, then the next head a byte a second
    SlowClients slow;
    slow.isAfterAnswer = true;
    const U64 start = CanTestNowMs();
    SlowClientsStart(&slow, view.port, kClients);
    readPage(2500);  // answered and dribbling
    int status = -1;
    while (status != 200 && CanTestNowMs() < start + 10000) {
        status = HttpStatus(HttpGet(view, "/screen.png"));
        if (status != 200)
            readPage(500);
    }
    EXPECT_EQ(status, 200) << "still no picture " << CanTestNowMs() - start << " ms after the clients started";
    // none of them keeps its connection: the waiting beyond the bound and
    // those past their time are shut
    while (slow.ended < kClients && CanTestNowMs() < start + 12000)
        readPage(200);
    EXPECT_GE(slow.ended.load(), kClients) << "connections ended in " << CanTestNowMs() - start << " ms";
    SlowClientsStop(&slow);

    // the page's socket outlives the time of a head
    readPage((int)(start + 7000 - std::min(CanTestNowMs(), start + 7000)));
    ASSERT_TRUE(WsSendText(&page, "key 12 down"));
    bool isAnswered = false;
    while (!isAnswered && WsRead(&page, &m, 3000))
        isAnswered = m.data.find("\"kind\":\"answer\"") != std::string::npos;
    EXPECT_TRUE(isAnswered) << "the page's socket was ended: " << m.opcode << " " << m.data;
}

TEST_F(View, ClientsSlowToSendARequestBodyAreRefusedAtTheirHeadAndHoldNoPlace)
{
    Show(0, 0x07E0);
    constexpr unsigned kClients = 300;
    ASSERT_NO_FATAL_FAILURE(MakeRoomForClients(kClients));
    if (IsSkipped())
        return;
    const std::string host = "Host: " + view.host + "\r\n";
    struct Row {
        const char *what;
        std::string head, body;
    } rows[] = {
        {"a POST with a length", "POST / HTTP/1.1\r\n" + host + "Content-Length: 4000\r\n\r\n", "a"},
        {"a chunked POST", "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n", "1\r\na\r\n"},
        {"a GET with a body", "GET /screen.png HTTP/1.1\r\n" + host + "Content-Length: 4000\r\n\r\n", "a"},
    };
    for (const Row &row : rows) {
        // each: its head at once, then its body a byte a second
        SlowClients slow;
        slow.head = row.head;
        slow.body = row.body;
        slow.status = 413;
        const U64 start = CanTestNowMs();
        SlowClientsStart(&slow, view.port, kClients);
        std::this_thread::sleep_for(2500ms);  // every head sent
        int status = -1;
        while (status != 200 && CanTestNowMs() < start + 10000) {
            status = HttpStatus(HttpGet(view, "/screen.png"));
            if (status != 200)
                std::this_thread::sleep_for(500ms);
        }
        EXPECT_EQ(status, 200) << row.what << ": still no picture " << CanTestNowMs() - start
                               << " ms after the clients started";
        while (slow.ended < kClients && CanTestNowMs() < start + 12000)
            std::this_thread::sleep_for(100ms);
        SlowClientsStop(&slow);
        // every one ended before its body: answered 413, or shut as one of
        // more than the 128 that may wait for their head at once (a burst
        // of connections the busy view has not read yet); at least those
        // 128 answered
        EXPECT_GE(slow.ended.load(), kClients) << row.what << ": connections ended";
        EXPECT_EQ(slow.answeredAtOnce.load() + slow.shutAtOnce.load(), slow.ended.load())
            << row.what << ": answered or shut at once (" << slow.shutAtOnce.load() << " shut)";
        EXPECT_EQ(slow.answeredWithStatus.load(), slow.answeredAtOnce.load()) << row.what << ": answered 413";
        EXPECT_GE(slow.answeredWithStatus.load(), 128u) << row.what << ": answered 413";
    }
}

TEST_F(View, AHundredClientsAtOnceAreServedOrRefusedAndSocketsBeyondTheBoundAreClosedWithTheReason)
{
    Show(0, 0x001F);
    // 100 connections open together, each then asks for the picture
    std::vector<int> fds;
    for (int i = 0; i < 100; ++i)
        fds.push_back(HttpConnect(view.port));
    const std::string req = "GET /screen.png HTTP/1.1\r\nHost: " + view.host + "\r\nConnection: close\r\n\r\n";
    for (int fd : fds) {
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, req.data(), req.size(), MSG_NOSIGNAL), (ssize_t)req.size());
    }
    int ok = 0, busy = 0, other = 0;
    const U64 deadline = CanTestNowMs() + 10000;
    for (int fd : fds) {
        std::string answer;
        for (;;) {
            struct pollfd p = {fd, POLLIN, 0};
            const U64 now = CanTestNowMs();
            if (now >= deadline || poll(&p, 1, (int)(deadline - now)) <= 0)
                break;
            char buf[65536];
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            answer.append(buf, (size_t)n);
        }
        close(fd);
        const int status = HttpStatus(answer);
        ok += status == 200;
        busy += status == 503;
        other += status != 200 && status != 503;
    }
    EXPECT_EQ(ok + busy, 100) << other << " answered neither 200 nor 503 in time";
    EXPECT_GT(ok, 0);

    // sockets hold no thread: 40 open, the bound (32) is served, the rest
    // is accepted and closed with the reason
    std::vector<WsClient> sockets(40);
    int served = 0, refused = 0;
    std::string reason;
    for (WsClient &ws : sockets) {
        ASSERT_EQ(WsOpen(view, &ws), 101) << ws.head;
        WsMessage m;
        ASSERT_TRUE(WsRead(&ws, &m, 3000));
        served += m.opcode == WS_TEXT && m.data.find("\"kind\":\"status\"") != std::string::npos;
        if (m.opcode == WS_CLOSE && m.CloseCode() == 1013) {
            ++refused;
            reason = m.CloseReason();
        }
    }
    EXPECT_EQ(served, 32);
    EXPECT_EQ(refused, 8);
    EXPECT_EQ(reason, "too many live views open (32)");
    // with all sockets open the page and the picture still come
    EXPECT_EQ(HttpStatus(HttpGet(view, "/")), 200);
    EXPECT_EQ(HttpStatus(HttpGet(view, "/screen.png")), 200);
    // pages that went free their places
    for (WsClient &ws : sockets)
        WsDrop(&ws);
    std::this_thread::sleep_for(500ms);
    WsClient again;
    ASSERT_EQ(WsOpen(view, &again), 101);
    WsMessage m;
    EXPECT_TRUE(WsRead(&again, &m, 3000) && m.opcode == WS_TEXT) << m.opcode << " " << m.data;
}

TEST_F(View, TheSocketAnswersItsHandshakeCommandsPingsAndBadFrames)
{
    WsClient ws;
    ASSERT_EQ(WsOpen(view, &ws), 101) << ws.head;
    // the accept of the sample key the protocol gives
    EXPECT_NE(ws.head.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos) << ws.head;
    EXPECT_NE(ws.head.find("Upgrade: websocket\r\n"), std::string::npos) << ws.head;
    WsMessage m;
    ASSERT_TRUE(WsRead(&ws, &m, 3000));
    EXPECT_NE(m.data.find("{\"kind\":\"status\",\"status\":{\"running\":"), std::string::npos) << m.data;

    // commands that are wrong get an answer and change nothing
    struct Answer {
        const char *command;
        const char *text;
    } answers[] = {
        {"key 12 down", "no key '12' (keys: 68 69 71 99 70)"},
        {"key 6x down", "no key '6x'"},
        {"key 68 dwn", "a key goes 'down' or 'up', not 'dwn'"},
        {"key 68", "a key goes 'down' or 'up', not ''"},
        {"usb eject", "the stick can be 'insert'ed or 'remove'd, not 'eject'"},
        {"press \"68\"", "unknown command 'press \\\"68\\\"'"},
    };
    for (const Answer &a : answers) {
        ASSERT_TRUE(WsSendText(&ws, a.command));
        bool isAnswered = false;
        while (!isAnswered && WsRead(&ws, &m, 3000))
            isAnswered = m.data.find("\"kind\":\"answer\"") != std::string::npos;
        EXPECT_NE(m.data.find("\"ok\":false"), std::string::npos) << a.command << ": " << m.data;
        EXPECT_NE(m.data.find(a.text), std::string::npos) << a.command << ": " << m.data;
    }
    EXPECT_EQ(root.Read("/sys/class/gpio/gpio68/value"), "1\n");

    // a command in two fragments, a ping between them answered with its payload
    ASSERT_TRUE(WsSend(&ws, WS_TEXT, "key 6", false));
    ASSERT_TRUE(WsSend(&ws, WS_PING, "are you there"));
    ASSERT_TRUE(WsSend(&ws, 0, "8 down"));
    while (WsRead(&ws, &m, 3000) && m.opcode != WS_PONG) {
    }
    EXPECT_EQ(m.opcode, WS_PONG);
    EXPECT_EQ(m.data, "are you there");
    for (int i = 0; i < 100 && root.Read("/sys/class/gpio/gpio68/value") != "0\n"; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(root.Read("/sys/class/gpio/gpio68/value"), "0\n");

    // the page's close is answered with its code
    ASSERT_TRUE(WsSend(&ws, WS_CLOSE, std::string("\x03\xe8", 2) + "bye"));
    while (WsRead(&ws, &m, 3000) && m.opcode != WS_CLOSE) {
    }
    EXPECT_EQ(m.opcode, WS_CLOSE);
    EXPECT_EQ(m.CloseCode(), 1000u);
    EXPECT_FALSE(WsRead(&ws, &m, 3000)) << "the connection ends after the close";

    // frames no page sends end the socket with the code that says why
    struct Bad {
        const char *what;
        int opcode;
        std::string payload;
        bool mask;
        unsigned code;
    } bad[] = {
        {"an unmasked frame", WS_TEXT, "key 68 up", false, 1002},
        {"a binary message", WS_BINARY, "\x01\x02", true, 1003},
        {"a message of 2000 bytes", WS_TEXT, std::string(2000, 'k'), true, 1009},
        {"a frame of an unknown kind", 3, "x", true, 1002},
        {"a continuation without a start", 0, "x", true, 1002},
    };
    for (const Bad &c : bad) {
        WsClient b;
        ASSERT_EQ(WsOpen(view, &b), 101);
        ASSERT_TRUE(WsSend(&b, c.opcode, c.payload, true, c.mask));
        while (WsRead(&b, &m, 3000) && m.opcode != WS_CLOSE) {
        }
        EXPECT_EQ(m.opcode, WS_CLOSE) << c.what;
        EXPECT_EQ(m.CloseCode(), c.code) << c.what << ": " << m.CloseReason();
    }
    EXPECT_EQ(HttpStatus(HttpGet(view, "/")), 200) << "the server goes on";
}

TEST_F(View, EveryTextFrameIsUtf8ThoughAStickNameOrACommandIsNotOrIsCutInsideACharacter)
{
    // a stick named with a byte that is not UTF-8
    const std::string stick = "st\xffick", shown = "st\xef\xbf\xbdick";
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert", stick}), 0);
    WsClient ws;
    ASSERT_EQ(WsOpen(view, &ws), 101) << ws.head;
    // the next message of a kind (an empty object once the test's time is
    // up); every text frame on the way is JSON, which is UTF-8 only
    std::string notJson;
    const U64 deadline = CanTestNowMs() + 20000;
    auto next = [&](const std::string &kind) {
        WsMessage m;
        for (U64 now = CanTestNowMs(); now < deadline && WsRead(&ws, &m, (int)(deadline - now));
             now = CanTestNowMs()) {
            if (m.opcode != WS_TEXT)
                continue;
            const nlohmann::json j = nlohmann::json::parse(m.data, nullptr, false);
            if (j.is_discarded())
                notJson += m.data + "\n";
            else if (j.value("kind", "") == kind)
                return j;
        }
        return nlohmann::json::object();
    };
    // the status has it within a status period or two
    nlohmann::json usb;
    for (int i = 0; i < 4 && usb.is_null(); ++i)
        usb = next("status")["status"]["usb"];
    EXPECT_EQ(usb, shown);

    // echoes cut inside a character, or of bytes that are not UTF-8
    const std::string x39 = std::string(39, 'x'), six30 = std::string(30, '6'), d14 = std::string(14, 'd');
    struct Answer {
        std::string command;
        std::string text;
    } answers[] = {
        {x39 + "\xc3\xa9", "unknown command '" + x39 + "' (key GPIO down|up, usb insert|remove)"},
        {"key " + six30 + "\xc3\xa9 down", "no key '" + six30 + "' (keys: 68 69 71 99 70)"},
        {"key 68 " + d14 + "\xe2\x82\xac", "a key goes 'down' or 'up', not '" + d14 + "'"},
        {"key \xff down", "no key '\xef\xbf\xbd' (keys: 68 69 71 99 70)"},
        {"usb insert", "unitsim usb: stick " + shown + " is in already"},
        {"usb remove", "stick " + shown + " out"},
    };
    for (const Answer &a : answers) {
        ASSERT_TRUE(WsSendText(&ws, a.command));
        const nlohmann::json answer = next("answer");
        EXPECT_EQ(answer.value("text", "").substr(0, a.text.size()), a.text) << a.command << ": " << answer.dump();
    }
    EXPECT_EQ(notJson, "") << "text frames that are not JSON";
    EXPECT_TRUE(root.Exists("/usb-sticks/" + stick)) << "the page's socket took the stick out";
}

TEST_F(View, APageHasOnePictureInFlightAndGetsTheNewestWhenItHasShownIt)
{
    Show(0, 0x001F);
    WsClient slow, quick;
    ASSERT_EQ(WsOpen(view, &slow), 101);
    ASSERT_EQ(WsOpen(view, &quick), 101);
    U32 seq = 0, pans = 0, firstSeq = 0;
    std::string png;
    WsMessage m;
    while (WsRead(&slow, &m, 3000) && !WsPicture(m, &firstSeq, &pans, &png)) {
    }
    ASSERT_NE(firstSeq, 0u) << "the page's first picture";
    // 40 new pictures while the slow page says nothing: no second reaches
    // it, and the quick page (which shows each) is not held back: it gets
    // each one, the newest, within seconds
    int slowPictures = 0, quickNewest = 0;
    for (int i = 0; i < 40 && quickNewest == i; ++i) {
        Show((unsigned)(i + 1) % 3, (U16)(0x0800 * (i + 1)));
        for (const U64 until = CanTestNowMs() + 5000; quickNewest == i && CanTestNowMs() < until;) {
            if (WsRead(&quick, &m, 5) && WsPicture(m, &seq, &pans, &png)) {
                quickNewest += pans == m_pans;
                WsSendText(&quick, "shown " + std::to_string(seq));
            }
            slowPictures += WsRead(&slow, &m, 1) && m.opcode == WS_BINARY;
        }
    }
    EXPECT_EQ(slowPictures, 0);
    EXPECT_EQ(quickNewest, 40) << "pictures of the newest pan the quick page got";
    // the slow page shows its picture: the next is the newest, not the one after its first
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(WsSendText(&slow, "shown " + std::to_string(firstSeq)));
    while (WsRead(&slow, &m, 3000) && !WsPicture(m, &seq, &pans, &png)) {
    }
    EXPECT_EQ(pans, m_pans) << "picture " << seq << " after " << firstSeq;
    EXPECT_GE(seq, firstSeq + 30);
}

TEST_F(View, TheKeysAPagePressedGoUpWhenItsSocketEndsUnlessAnotherPageHoldsThem)
{
    const std::string value = "/sys/class/gpio/gpio99/value";
    auto waitValue = [&](const char *want) {
        for (int i = 0; i < 100 && root.Read(value) != want; ++i)
            std::this_thread::sleep_for(10ms);
        return root.Read(value);
    };
    WsClient a, b;
    ASSERT_EQ(WsOpen(view, &a), 101);
    ASSERT_EQ(WsOpen(view, &b), 101);
    ASSERT_TRUE(WsSendText(&a, "key 99 down"));
    EXPECT_EQ(waitValue("0\n"), "0\n");
    // the page goes mid-press, without a word: the key goes up
    WsDrop(&a);
    EXPECT_EQ(waitValue("1\n"), "1\n");

    // both press it; the first lets go or goes: it stays down for the other
    ASSERT_EQ(WsOpen(view, &a), 101);
    ASSERT_TRUE(WsSendText(&a, "key 99 down"));
    ASSERT_TRUE(WsSendText(&b, "key 99 down"));
    EXPECT_EQ(waitValue("0\n"), "0\n");
    ASSERT_TRUE(WsSendText(&a, "key 99 up"));
    WsDrop(&a);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(root.Read(value), "0\n") << "another page still holds it";
    WsDrop(&b);
    EXPECT_EQ(waitValue("1\n"), "1\n");
    // the server stopping lets go too
    ASSERT_EQ(WsOpen(view, &a), 101);
    ASSERT_TRUE(WsSendText(&a, "key 99 down"));
    EXPECT_EQ(waitValue("0\n"), "0\n");
    ViewStop(&view);
    EXPECT_EQ(root.Read(value), "1\n");
}

// Two views of one root, as ./run.sh's and a second one beside it: a key
// held by a page of each stays down until both let go, a page of one that
// goes or goes mute leaves it down for the other, and a view killed
// mid-press has its keys let go by the other, but for those the other
// holds, or by the next view started on the root.
TEST_F(View, AKeyHeldInTwoViewsOfOneRootGoesUpOnlyWhenNoPageOfEitherHoldsIt)
{
    ViewServer second;
    ASSERT_TRUE(ViewStart(root.Path(), &second)) << second.child.text;
    auto value = [](const char *gpio) { return std::string("/sys/class/gpio/gpio") + gpio + "/value"; };
    WsClient a, b;
    WsMessage m;
    // the first view's page says it runs, as the page's script does, and
    // answers pings
    U64 nextAlive = 0;
    bool isAnswered = false;  // it got the answer to "key 12 down"
    auto keepAlive = [&] {
        if (CanTestNowMs() >= nextAlive) {
            WsSendText(&a, "alive");
            nextAlive = CanTestNowMs() + 500;
        }
        WsMessage got;
        if (WsRead(&a, &got, 10) && got.data.find("no key '12'") != std::string::npos)
            isAnswered = true;
    };
    // a page's commands before this are taken once its answer comes
    auto taken = [&](WsClient *ws) {
        isAnswered = false;
        WsSendText(ws, "key 12 down");
        for (const U64 until = CanTestNowMs() + 5000; CanTestNowMs() < until;) {
            keepAlive();
            if (ws == &a ? isAnswered : WsRead(ws, &m, 10) && m.data.find("no key '12'") != std::string::npos)
                return true;
        }
        return false;
    };
    auto waitFor = [&](const std::string &path, const std::string &want, int ms) {
        std::string seen;
        for (const U64 until = CanTestNowMs() + (U64)ms; (seen = root.Read(path)) != want && CanTestNowMs() < until;)
            keepAlive();
        return seen;
    };
    auto stays = [&](const std::string &path, const std::string &want, int ms) {
        bool isSame = true;
        for (const U64 until = CanTestNowMs() + (U64)ms; isSame && CanTestNowMs() < until;) {
            keepAlive();
            isSame = root.Read(path) == want;
        }
        return isSame;
    };

    // both press; either lets go (or its page goes) first: down until the other does
    for (const bool isSecondFirst : {true, false}) {
        SCOPED_TRACE(isSecondFirst ? "the second view's page first" : "the first view's page first");
        ASSERT_EQ(WsOpen(view, &a), 101);
        ASSERT_EQ(WsOpen(second, &b), 101);
        ASSERT_TRUE(WsSendText(&a, "key 99 down"));
        ASSERT_TRUE(WsSendText(&b, "key 99 down"));
        ASSERT_TRUE(taken(&a) && taken(&b));
        EXPECT_EQ(root.Read(value("99")), "0\n");
        WsClient &first = isSecondFirst ? b : a, &last = isSecondFirst ? a : b;
        ASSERT_TRUE(WsSendText(&first, "key 99 up"));
        ASSERT_TRUE(taken(&first));
        EXPECT_TRUE(stays(value("99"), "0\n", 300)) << "a page of the other view holds it";
        WsDrop(&first);
        EXPECT_TRUE(stays(value("99"), "0\n", 300)) << "a page of the other view holds it";
        ASSERT_TRUE(WsSendText(&last, "key 99 up"));
        EXPECT_EQ(waitFor(value("99"), "1\n", 3000), "1\n");
        WsDrop(&a);
        WsDrop(&b);
    }

    // the second view's page goes mute mid-press: its view lets go, the
    // key stays down for the first view's page
    ASSERT_EQ(WsOpen(view, &a), 101);
    ASSERT_EQ(WsOpen(second, &b), 101);
    ASSERT_TRUE(WsSendText(&a, "key 70 down"));
    ASSERT_TRUE(WsSendText(&b, "key 70 down"));
    ASSERT_TRUE(taken(&a) && taken(&b));
    std::string mutesAnswer;
    for (const U64 until = CanTestNowMs() + 6000; mutesAnswer.empty() && CanTestNowMs() < until;) {
        keepAlive();
        if (WsRead(&b, &m, 10) && m.data.find("its keys were let go") != std::string::npos)
            mutesAnswer = m.data;
    }
    EXPECT_NE(mutesAnswer, "") << "the mute page's keys were not let go";
    EXPECT_TRUE(stays(value("70"), "0\n", 300)) << "the live page of the other view holds it";
    ASSERT_TRUE(WsSendText(&a, "key 70 up"));
    EXPECT_EQ(waitFor(value("70"), "1\n", 3000), "1\n");

    // the second view killed while its page holds two keys, one of them
    // held in the first view too: that one stays down, the other goes up
    ASSERT_TRUE(WsSendText(&a, "key 71 down"));
    ASSERT_TRUE(WsSendText(&b, "key 71 down"));
    ASSERT_TRUE(WsSendText(&b, "key 68 down"));
    ASSERT_TRUE(taken(&a) && taken(&b));
    EXPECT_EQ(root.Read(value("68")), "0\n");
    ASSERT_EQ(kill(second.child.pid, SIGKILL), 0);
    EXPECT_EQ(waitFor(value("68"), "1\n", 5000), "1\n") << "the killed view's key";
    EXPECT_TRUE(stays(value("71"), "0\n", 300)) << "the live page of the other view holds it";
    ASSERT_TRUE(WsSendText(&a, "key 71 up"));
    EXPECT_EQ(waitFor(value("71"), "1\n", 3000), "1\n");
    ViewStop(&second);

    // the last view killed mid-press: the next one started on the root lets go
    ASSERT_TRUE(WsSendText(&a, "key 69 down"));
    ASSERT_TRUE(taken(&a));
    ASSERT_EQ(kill(view.child.pid, SIGKILL), 0);
    ViewStop(&view);
    EXPECT_EQ(root.Read(value("69")), "0\n");
    ASSERT_TRUE(ViewStart(root.Path(), &view)) << view.child.text;
    EXPECT_EQ(WaitFor(value("69"), "1\n"), "1\n") << "the killed view's key";
}

// Another view of the root as the test's own process (its stderr apart),
// with env ("NAME=value") added; its address in *pView.
bool StartOtherView(const std::string &root, UnitProcess *p, ViewServer *pView,
                    const std::vector<std::string> &env = {})
{
    if (!p->Start({UNITSIM_BIN, "view", root, "127.0.0.1:0"}, env) || !p->WaitForOutput("/\n", 10000))
        return false;
    const std::string &t = p->Out();
    const size_t at = t.find("view: http://"), end = t.find("/\n");
    if (at != 0 || end == std::string::npos)
        return false;
    pView->host = t.substr(13, end - 13);
    pView->port = (unsigned)atoi(pView->host.substr(pView->host.rfind(':') + 1).c_str());
    return pView->port != 0;
}

// A page that says it runs (as the page's script does) while the test
// waits, and whose commands are known taken once the answer to a key that
// is none comes.
struct LivePage {
    WsClient ws;
    U64 nextAlive = 0;
    bool isAnswered = false;
    void Tick()
    {
        if (CanTestNowMs() >= nextAlive) {
            WsSendText(&ws, "alive");
            nextAlive = CanTestNowMs() + 500;
        }
        WsMessage m;
        if (WsRead(&ws, &m, 5) && m.data.find("no key '12'") != std::string::npos)
            isAnswered = true;
    }
    bool Taken()
    {
        isAnswered = false;
        WsSendText(&ws, "key 12 down");
        for (const U64 until = CanTestNowMs() + 5000; !isAnswered && CanTestNowMs() < until;)
            Tick();
        return isAnswered;
    }
};

// A second view killed at either step of a press: as it writes its record
// (the record then holds the keys it held before), or with the press in its
// record and the value file not yet written. The first view's page presses
// that key at once and holds another: no key is left down that no page
// holds, none up that a page holds, and the killed view's record goes.
TEST_F(View, AViewKilledAsItRecordsAPressOrBeforeItsValueFileLeavesNoKeyWrong)
{
    auto value = [](int gpio) { return "/sys/class/gpio/gpio" + std::to_string(gpio) + "/value"; };
    for (const char *step : {"record", "value"}) {
        SCOPED_TRACE(step);
        LivePage a;
        ASSERT_EQ(WsOpen(view, &a.ws), 101);
        auto waitFor = [&](int gpio, const char *want) {
            std::string seen;
            const U64 until = CanTestNowMs() + 5000;
            while ((seen = root.Read(value(gpio))) != want && CanTestNowMs() < until)
                a.Tick();
            return seen;
        };
        UnitProcess other;
        ViewServer second;
        const std::string kill = std::string("UNITSIM_TEST_VIEW_KILL=") + step + " 99";
        ASSERT_TRUE(StartOtherView(root.Path(), &other, &second, {kill})) << other.Out() << other.Err();
        const std::string record = "/run/view-keys/" + std::to_string(other.Pid());
        WsClient b;
        ASSERT_EQ(WsOpen(second, &b), 101);
        ASSERT_TRUE(WsSendText(&a.ws, "key 70 down"));
        ASSERT_TRUE(WsSendText(&b, "key 68 down"));
        ASSERT_TRUE(a.Taken());
        ASSERT_EQ(waitFor(68, "0\n"), "0\n");
        ASSERT_EQ(waitFor(70, "0\n"), "0\n");
        ASSERT_TRUE(WsSendText(&b, "key 99 down"));
        ASSERT_TRUE(other.WaitExit(5000));
        ASSERT_EQ(other.TermSignal(), SIGKILL);
        ASSERT_TRUE(WsSendText(&a.ws, "key 99 down"));
        ASSERT_TRUE(a.Taken());
        EXPECT_EQ(root.Read(value(99)), "0\n") << "the first view's page holds it";
        EXPECT_EQ(waitFor(68, "1\n"), "1\n") << "no page holds it";
        for (const U64 until = CanTestNowMs() + 5000; root.Exists(record) && CanTestNowMs() < until;)
            a.Tick();
        EXPECT_FALSE(root.Exists(record)) << "the killed view's record";
        EXPECT_EQ(root.Read(value(99)), "0\n") << "the first view's page holds it";
        EXPECT_EQ(root.Read(value(70)), "0\n") << "the first view's page holds it";
        ASSERT_TRUE(WsSendText(&a.ws, "key 99 up"));
        ASSERT_TRUE(WsSendText(&a.ws, "key 70 up"));
        EXPECT_EQ(waitFor(99, "1\n"), "1\n");
        EXPECT_EQ(waitFor(70, "1\n"), "1\n");
    }
}

// What one view reads of another's record is what that one holds now: a
// record rewritten to hold fewer keys names none of the ones let go. And a
// change of a key waits for the root's lock while another view holds it,
// but not for ever: a view stopped inside it (here the test holding it)
// holds a change up a moment only.
TEST_F(View, TwoViewsOfOneRootReadEachOthersRecordsAsTheyAreNowAndWaitForTheLockAMomentOnly)
{
    LivePage a;
    ASSERT_EQ(WsOpen(view, &a.ws), 101);
    UnitProcess other;
    ViewServer second;
    ASSERT_TRUE(StartOtherView(root.Path(), &other, &second)) << other.Out() << other.Err();
    WsClient b;
    ASSERT_EQ(WsOpen(second, &b), 101);
    const std::string value = "/sys/class/gpio/gpio99/value";
    auto waitFor = [&](const char *want) {
        std::string seen;
        for (const U64 until = CanTestNowMs() + 5000; (seen = root.Read(value)) != want && CanTestNowMs() < until;)
            a.Tick();
        return seen;
    };
    ASSERT_TRUE(WsSendText(&b, "key 68 down"));
    ASSERT_TRUE(WsSendText(&b, "key 99 down"));
    ASSERT_EQ(waitFor("0\n"), "0\n");
    ASSERT_TRUE(WsSendText(&b, "key 99 up"));
    ASSERT_EQ(waitFor("1\n"), "1\n");
    ASSERT_TRUE(WsSendText(&a.ws, "key 99 down"));
    ASSERT_TRUE(a.Taken());
    EXPECT_EQ(root.Read(value), "0\n") << "read as held by the other view: "
                                        << root.Read("/run/view-keys/" + std::to_string(other.Pid()));
    ASSERT_TRUE(WsSendText(&a.ws, "key 99 up"));
    ASSERT_EQ(waitFor("1\n"), "1\n");

    // the root's lock held: no change within 100 ms of the press (a bound
    // from below, which a busy machine only makes easier), yet it comes
    // while the lock is still held
    const int lock = open(root.File("/run/view-keys.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    const U64 sent = CanTestNowMs();
    ASSERT_TRUE(WsSendText(&a.ws, "key 99 down"));
    for (;;) {
        const std::string seen = root.Read(value);
        if (CanTestNowMs() >= sent + 100)
            break;
        ASSERT_EQ(seen, "1\n") << "changed without waiting for the lock";
    }
    EXPECT_EQ(waitFor("0\n"), "0\n") << "still waiting for the lock";
    flock(lock, LOCK_UN);
    close(lock);
    ASSERT_TRUE(WsSendText(&a.ws, "key 99 up"));
    EXPECT_EQ(waitFor("1\n"), "1\n");
}

// One view stopped inside the root's lock as it lets go of a key, just
// before that key's value file goes up (as a debugger there, or Ctrl-Z,
// stops it), while a page of the other view presses the key: the other view
// cannot wait for the lock and reads the key as held by the stopped one.
// Once that one goes on and has let go, the key is down again within a
// second or so, and stays down while the page holds it.
TEST_F(View, AKeyPressedWhileAnotherViewIsStoppedInsideTheLockLettingGoOfItIsDownOnceThatOneGoesOn)
{
    char real[PATH_MAX];
    ASSERT_NE(realpath(root.Path().c_str(), real), nullptr);
    const std::string value = "/sys/class/gpio/gpio69/value", stopWhile = "/run/stop-at-rename";
    std::vector<std::string> env = PreloadEnv(RENAME_STOP_LIB);
    env.push_back(std::string("RENAME_STOP_ONTO=") + real + value);
    env.push_back("RENAME_STOP_WHILE=" + root.File(stopWhile));
    UnitProcess other;
    ViewServer stopped;
    ASSERT_TRUE(StartOtherView(root.Path(), &other, &stopped, env)) << other.Out() << other.Err();
    const std::string record = "/run/view-keys/" + std::to_string(other.Pid());
    LivePage a, b;
    ASSERT_EQ(WsOpen(stopped, &a.ws), 101);
    ASSERT_EQ(WsOpen(view, &b.ws), 101);
    auto waitUntil = [&](const std::function<bool()> &isThere, int ms) {
        for (const U64 until = CanTestNowMs() + (U64)ms; !isThere() && CanTestNowMs() < until;)
            b.Tick();
        return isThere();
    };
    auto isStopped = [&] {
        const std::string stat = ReadFile("/proc/" + std::to_string(other.Pid()) + "/stat");
        const size_t end = stat.rfind(')');
        return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'T';
    };

    ASSERT_TRUE(WsSendText(&a.ws, "key 69 down"));
    ASSERT_TRUE(a.Taken());
    ASSERT_EQ(root.Read(value), "0\n");
    root.Write(stopWhile, "");
    ASSERT_TRUE(WsSendText(&a.ws, "key 69 up"));
    ASSERT_TRUE(waitUntil([&] { return !root.Exists(stopWhile) && isStopped(); }, 5000))
        << "not stopped at the let-go";
    const int lock = open(root.File("/run/view-keys.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    EXPECT_NE(flock(lock, LOCK_EX | LOCK_NB), 0) << "the stopped view holds the root's lock";
    close(lock);
    ASSERT_TRUE(WsSendText(&b.ws, "key 69 down"));
    ASSERT_TRUE(b.Taken());
    EXPECT_EQ(root.Read(value), "0\n");
    EXPECT_NE(root.Read(record).find("69"), std::string::npos) << "read as held by the stopped view";

    ASSERT_EQ(kill(other.Pid(), SIGCONT), 0);
    EXPECT_TRUE(waitUntil([&] { return root.Read(record).find("69") == std::string::npos; }, 5000))
        << "the view that went on let go: " << root.Read(record);
    EXPECT_TRUE(waitUntil([&] { return root.Read(value) == "0\n"; }, 3000)) << "the other view's page holds it";
    EXPECT_FALSE(waitUntil([&] { return root.Read(value) != "0\n"; }, 1500)) << "the other view's page holds it";
    ASSERT_TRUE(WsSendText(&b.ws, "key 69 up"));
    EXPECT_TRUE(waitUntil([&] { return root.Read(value) == "1\n"; }, 3000)) << "no page holds it";
}

// A FIFO, a folder and a link among the records, there before a view starts
// and made while one runs: both views serve their pages, press and let go,
// say each entry once and end on SIGTERM within 2 s.
TEST_F(View, EntriesAmongTheRecordsThatAreNoRegularFilesHoldUpNoView)
{
    const std::string folder = root.File("/run/view-keys");
    ASSERT_EQ(mkfifo((folder + "/4000001").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((folder + "/4000002").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/dev/zero", (folder + "/4000003").c_str()), 0);
    UnitProcess other;
    ViewServer second;
    const bool isStarted = StartOtherView(root.Path(), &other, &second);
    // one made while the first view runs
    ASSERT_EQ(mkfifo((folder + "/4000004").c_str(), 0644), 0);
    auto endsOnSigterm = [](pid_t pid, int ms) {
        kill(pid, SIGTERM);
        int status = 0;
        for (const U64 until = CanTestNowMs() + (U64)ms; CanTestNowMs() < until;) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            std::this_thread::sleep_for(10ms);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return false;
    };
    if (isStarted) {
        for (ViewServer *v : {&view, &second}) {
            LivePage page;
            ASSERT_EQ(WsOpen(*v, &page.ws), 101);
            ASSERT_TRUE(WsSendText(&page.ws, "key 71 down"));
            EXPECT_TRUE(page.Taken()) << "no answer from the view on port " << v->port;
            EXPECT_EQ(WaitFor("/sys/class/gpio/gpio71/value", "0\n"), "0\n");
            ASSERT_TRUE(WsSendText(&page.ws, "key 71 up"));
            EXPECT_TRUE(page.Taken());
            EXPECT_EQ(WaitFor("/sys/class/gpio/gpio71/value", "1\n"), "1\n");
        }
        // read at its start and at each change since: each said once
        for (const char *name : {"4000001", "4000002", "4000003", "4000004"})
            EXPECT_EQ(Count(other.Err(), "/run/view-keys/" + std::string(name) + ": not a regular file"), 1)
                << other.Err();
        other.Signal(SIGTERM);
        EXPECT_TRUE(other.WaitExit(2000)) << "the second view still runs 2 s after its SIGTERM";
        EXPECT_EQ(other.ExitCode(), 0) << other.Err();
    }
    EXPECT_TRUE(isStarted) << "a view did not start beside a FIFO: " << other.Out() << other.Err();
    EXPECT_TRUE(endsOnSigterm(view.child.pid, 2000)) << "the first view";
    view.child.pid = -1;
    EXPECT_TRUE(root.Exists("/run/view-keys/4000001") && root.Exists("/run/view-keys/4000004")) << "left alone";
}

TEST_F(View, APageThatFloodsPingsAndNeverReadsHoldsLittleMemoryIsClosedAndHoldsNoOtherPageBack)
{
    Show(0, 0x001F);
    WsClient page, flood;
    ASSERT_EQ(WsOpen(view, &page), 101);
    ASSERT_EQ(WsOpen(view, &flood), 101);
    const std::string value = "/sys/class/gpio/gpio70/value";
    ASSERT_TRUE(WsSendText(&flood, "key 70 down"));
    ASSERT_EQ(WaitFor(value, "0\n"), "0\n");
    std::string pings;
    for (int i = 0; i < 500; ++i)
        pings += WsFrame(WS_PING, std::string(125, 'p'));
    // what the view has read of the flood: what the flooder sent less what
    // its kernel and the view's still hold
    struct sockaddr_in me = {};
    socklen_t meSize = sizeof me;
    ASSERT_EQ(getsockname(flood.fd, reinterpret_cast<struct sockaddr *>(&me), &meSize), 0);
    std::atomic<size_t> sent{0};
    auto taken = [&] {
        int unacked = 0;
        if (ioctl(flood.fd, SIOCOUTQ, &unacked) != 0)
            unacked = 0;
        return (long long)sent - unacked - UnreadBytes(view.port, ntohs(me.sin_port));
    };
    const unsigned long long rss0 = ProcessRssBytes(view.child.pid), limit = (64ull << 20) + kQuarantine;
    unsigned long long rss = rss0;
    std::atomic<bool> stop{false};
    const U64 start = CanTestNowMs();
    std::thread flooder(Flood, flood.fd, std::cref(pings), std::cref(stop), &sent);
    int shown = 0, got = 0;
    long long lastTaken = -1;
    U64 changed = start, still = 0;  // the longest time the view read none of it
    ShowWhileReading(&page, 3000, &shown, &got, [&] {
        rss = std::max(rss, ProcessRssBytes(view.child.pid));
        if (rss > rss0 + limit)
            stop = true;  // failed already: the machine's memory is spared
        const U64 now = CanTestNowMs();
        const long long t = taken();
        if (t != lastTaken)
            changed = now;
        lastTaken = t;
        still = std::max(still, now - changed);
    });
    stop = true;
    flooder.join();
    // its output above the bound, the page is read no more: the kernel's
    // buffers hold the pongs (some MB), the view a bounded few
    EXPECT_GE(still, 1000u) << "the view read on, " << lastTaken << " bytes in all";
    printf("3 s of pings never read: the view grew by %.1f MB\n", (double)(rss - rss0) / 1e6);
    EXPECT_LT(rss - rss0, limit) << "the view grew from " << rss0 << " bytes";
    EXPECT_GE(got, shown / 2) << "pictures shown " << shown;
    // above its bound for some seconds it is ended, though it reads nothing
    // (its key goes up); the other page goes on
    U64 ended = 0;
    ShowWhileReading(&page, 5000, &shown, &got, [&] {
        if (ended == 0 && root.Read(value) == "1\n")
            ended = CanTestNowMs();
    });
    EXPECT_NE(ended, 0u) << "still open " << CanTestNowMs() - start << " ms after the flood began";
    EXPECT_GE(got, shown / 2) << "pictures shown " << shown;
    EXPECT_TRUE(ReadsToTheEnd(flood.fd, 5000)) << "the connection goes on after what it was sent";
    // what it held goes with it
    const unsigned long long rssGone = ProcessRssBytes(view.child.pid);
    printf("the flooding page gone: the view is %.1f MB above its start\n", ((double)rssGone - (double)rss0) / 1e6);
    EXPECT_LT(rssGone, rss0 + (16ull << 20) + kQuarantine) << "the view grew from " << rss0 << " bytes";
}

TEST_F(View, APageSendingCommandsNonstopLeavesTheOtherPagesTheirPicturesAndAKeyIsWrittenOnlyWhenItChanges)
{
    const std::string value = "/sys/class/gpio/gpio68/value";
    Show(0, 0x001F);
    WsClient page, busy;
    ASSERT_EQ(WsOpen(view, &page), 101);
    ASSERT_EQ(WsOpen(view, &busy), 101);
    // pressed again while down, the key is not written: let go from outside, it stays up
    ASSERT_TRUE(WsSendText(&page, "key 68 down"));
    ASSERT_EQ(WaitFor(value, "0\n"), "0\n");
    root.Write(value, "1\n");
    ASSERT_TRUE(WsSendText(&page, "key 68 down"));
    ASSERT_TRUE(WsSendText(&page, "key 12 down"));  // its answer comes after the press is taken
    WsMessage m;
    U32 seq = 0, pans = 0;
    std::string png;
    while (WsRead(&page, &m, 3000) && m.data.find("\"kind\":\"answer\"") == std::string::npos)
        if (WsPicture(m, &seq, &pans, &png))
            WsSendText(&page, "shown " + std::to_string(seq));
    EXPECT_NE(m.data.find("no key '12'"), std::string::npos) << m.data;
    EXPECT_EQ(root.Read(value), "1\n") << "a key already down was written again";
    ASSERT_TRUE(WsSendText(&page, "key 68 up"));

    // 80 commands in one write: those past a turn's few are taken at once,
    // not when the socket is next readable (nothing more comes). A picture
    // that comes meanwhile is shown, as the page does: one left in flight
    // would get the page no other (on a slow machine the first one comes
    // this late)
    Show(1, 0x07E0);
    std::string batch;
    for (int i = 0; i < 80; ++i)
        batch += WsFrame(WS_TEXT, "key 12 down");
    const U64 sent = CanTestNowMs();
    ASSERT_EQ(send(page.fd, batch.data(), batch.size(), MSG_NOSIGNAL), (ssize_t)batch.size());
    int answers = 0;
    while (answers < 80 && WsRead(&page, &m, 3000)) {
        answers += m.data.find("no key '12'") != std::string::npos;
        if (WsPicture(m, &seq, &pans, &png))
            WsSendText(&page, "shown " + std::to_string(seq));
    }
    EXPECT_EQ(answers, 80);
    EXPECT_LT(CanTestNowMs() - sent, 1000u) << "80 commands in one write";

    // the pictures the page gets on this machine while the busy page is
    // quiet (an emulated view encodes fewer than the test shows), then while
    // it presses and lets go nonstop for 4 s, never reading: half of them
    int shownQuiet = 0, gotQuiet = 0;
    ShowWhileReading(&page, 2000, &shownQuiet, &gotQuiet, [] {});
    std::string keys;
    for (int i = 0; i < 500; ++i)
        keys += WsFrame(WS_TEXT, i % 2 == 0 ? "key 69 down" : "key 69 up");
    std::atomic<bool> stop{false};
    std::thread flooder(Flood, busy.fd, std::cref(keys), std::cref(stop), nullptr);
    int shown = 0, got = 0;
    ShowWhileReading(&page, 4000, &shown, &got, [] {});
    stop = true;
    flooder.join();
    printf("pictures the page got: %d of %d with the other page quiet, %d of %d while it sent commands nonstop\n",
           gotQuiet, shownQuiet, got, shown);
    EXPECT_GE(gotQuiet, 1) << "pictures shown " << shownQuiet;
    EXPECT_GE(2 * got * shownQuiet, gotQuiet * shown) << got << " of " << shown << " pictures, against " << gotQuiet
                                                      << " of " << shownQuiet << " with the other page quiet";
    // its key goes up with it: its last frames are taken at once, not all
    // it sent (the key would go on changing for seconds)
    WsDrop(&busy);
    const std::string busyKey = "/sys/class/gpio/gpio69/value";
    EXPECT_EQ(WaitFor(busyKey, "1\n", 10000), "1\n");
    std::this_thread::sleep_for(300ms);
    struct stat before = {}, after = {};
    ASSERT_EQ(stat(root.File(busyKey).c_str(), &before), 0);
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(stat(root.File(busyKey).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the key is still written";
    EXPECT_EQ(root.Read(busyKey), "1\n");
}

// A browser answers pings by itself: a page shows it is there by what its
// script sends. Pages that each hold a key for 5.5 s: one answers pings and
// says "alive" (as the page's script does), one only answers pings (its
// script stopped), one reads and sends nothing, one sends a byte of a frame
// it never finishes every 2 s.
TEST_F(View, APageWhoseScriptOrSocketGoesSilentMidPressHasItsKeyLetGoWhileALivePageHoldsItsKey)
{
    enum Kind { kLive, kMute, kSilent, kDribbling };
    struct Case {
        Kind kind;
        const char *gpio;
        bool isLetGo, isClosed;  // within 5 s of its press, and closed for silence after
        WsClient ws;
        U64 letGo = 0;
    } cases[] = {{kLive, "99", false, false, {}}, {kMute, "69", true, false, {}},
                 {kSilent, "68", true, true, {}}, {kDribbling, "71", true, true, {}}};
    auto value = [](const Case &c) { return std::string("/sys/class/gpio/gpio") + c.gpio + "/value"; };
    for (Case &c : cases) {
        ASSERT_EQ(WsOpen(view, &c.ws), 101);
        ASSERT_TRUE(WsSendText(&c.ws, std::string("key ") + c.gpio + " down"));
    }
    const U64 pressed = CanTestNowMs();
    for (Case &c : cases)
        ASSERT_EQ(WaitFor(value(c), "0\n"), "0\n") << c.gpio;
    // a masked text frame of 100 bytes, sent a byte at a time
    const std::string unfinished = WsFrame(WS_TEXT, std::string(100, 'x'));
    size_t dribbled = 0;
    U64 nextAlive = pressed, nextByte = pressed;
    WsMessage m;
    std::string mutesAnswer;
    while (CanTestNowMs() < pressed + 5500) {
        const U64 now = CanTestNowMs();
        for (Case &c : cases) {
            if (c.kind == kLive && now >= nextAlive) {
                WsSendText(&c.ws, "alive");
                nextAlive = now + 500;
            }
            if (c.kind == kDribbling && now >= nextByte) {
                ASSERT_EQ(send(c.ws.fd, &unfinished[dribbled++], 1, MSG_NOSIGNAL), 1);
                nextByte = now + 2000;
            }
            // WsRead answers pings, as a browser does
            if ((c.kind == kLive || c.kind == kMute) && WsRead(&c.ws, &m, 10) && c.kind == kMute &&
                m.data.find("\"kind\":\"answer\"") != std::string::npos)
                mutesAnswer = m.data;
            if (c.letGo == 0 && root.Read(value(c)) == "1\n")
                c.letGo = CanTestNowMs();
        }
    }
    for (Case &c : cases) {
        SCOPED_TRACE(std::string("the page holding GPIO ") + c.gpio);
        EXPECT_EQ(c.letGo != 0, c.isLetGo) << "let go " << (c.letGo == 0 ? 0 : c.letGo - pressed) << " ms after";
        if (c.letGo != 0) {
            EXPECT_LE(c.letGo - pressed, 5000u);
        }
    }
    EXPECT_NE(mutesAnswer.find("its keys were let go"), std::string::npos) << mutesAnswer;
    // the silent ones find the close, with the reason, once they read (they
    // answer no ping now); the mute one is open and may press again
    for (Case &c : cases) {
        SCOPED_TRACE(std::string("the page holding GPIO ") + c.gpio);
        if (c.kind == kMute) {
            ASSERT_TRUE(WsSendText(&c.ws, std::string("key ") + c.gpio + " down"));
            // it speaks again: its note is taken back
            while (WsRead(&c.ws, &m, 3000) && m.data.find("\"kind\":\"answer\"") == std::string::npos) {
            }
            EXPECT_NE(m.data.find("\"ok\":true,\"text\":\"\""), std::string::npos) << m.data;
            EXPECT_EQ(WaitFor(value(c), "0\n"), "0\n") << "pressed again";
            ASSERT_TRUE(WsSendText(&c.ws, std::string("key ") + c.gpio + " up"));
            EXPECT_EQ(WaitFor(value(c), "1\n"), "1\n");
        }
        if (!c.isClosed)
            continue;
        char buf[65536];
        for (ssize_t n; (n = recv(c.ws.fd, buf, sizeof buf, MSG_DONTWAIT)) > 0;)
            c.ws.rx.append(buf, (size_t)n);
        m = WsMessage{};
        while (WsRead(&c.ws, &m, 0) && m.opcode != WS_CLOSE) {
        }
        EXPECT_EQ(m.opcode, WS_CLOSE) << "not closed";
        EXPECT_EQ(m.CloseCode(), 1008u);
        EXPECT_NE(m.CloseReason().find("ping"), std::string::npos) << m.CloseReason();
    }
}

// On a slow link the send queue holds a picture of several hundred KB
// before each ping for seconds: an 800x480 root whose picture is noise, a
// new one every 3 s. A page that reads 150 KB/s and answers each ping as it
// reads it (and says it showed each picture) stays open for 15 s; one that
// reads and sends nothing is closed.
TEST_F(View, APageOnASlowLinkStaysOpenWhileOneThatReadsNothingIsClosed)
{
    const std::string touch = root.Path() + "/touch";
    ASSERT_EQ(RunUnitsim({"init", "--touch", touch}), 0);
    constexpr size_t kTouchPixels = 800 * 480;
    const int fb = open((touch + "/dev/fb0").c_str(), O_WRONLY | O_CLOEXEC);
    const int panFd = open((touch + "/dev/fb0.pan").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fb, 0);
    ASSERT_GE(panFd, 0);
    U32 pans = 0, noise = 1;
    std::vector<U16> px(kTouchPixels);
    auto paint = [&] {
        for (U16 &v : px) {
            noise = noise * 1103515245u + 12345u;
            v = (U16)(noise >> 16);
        }
        EXPECT_EQ(pwrite(fb, px.data(), px.size() * 2, 0), (ssize_t)(px.size() * 2));
        EXPECT_TRUE(FbStandInWritePan(panFd, 0, ++pans));
    };
    paint();
    ViewServer touchView;
    ASSERT_TRUE(ViewStart(touch, &touchView)) << touchView.child.text;
    WsClient slow, deaf;
    ASSERT_EQ(WsOpen(touchView, &slow), 101);
    ASSERT_EQ(WsOpen(touchView, &deaf), 101);
    const U64 start = CanTestNowMs();
    U64 nextPaint = start + 3000;
    size_t got = 0, biggest = 0;
    int pictures = 0;
    bool isSlowOpen = true;
    WsMessage m;
    while (CanTestNowMs() < start + 15000 && isSlowOpen) {
        const U64 tick = CanTestNowMs();
        if (tick >= nextPaint) {
            paint();
            nextPaint = tick + 3000;
        }
        // 15 KB every 100 ms
        char buf[15000];
        const ssize_t n = recv(slow.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
            isSlowOpen = false;
        if (n > 0) {
            slow.rx.append(buf, (size_t)n);
            got += (size_t)n;
        }
        U32 seq = 0, shownPans = 0;
        std::string png;
        while (WsRead(&slow, &m, 0)) {  // its pings answered
            if (WsPicture(m, &seq, &shownPans, &png)) {
                ++pictures;
                biggest = std::max(biggest, png.size());
                WsSendText(&slow, "shown " + std::to_string(seq));
            }
            if (m.opcode == WS_CLOSE) {
                isSlowOpen = false;
                ADD_FAILURE() << "closed " << CanTestNowMs() - start << " ms in: " << m.CloseCode() << " "
                              << m.CloseReason();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(tick + 100 - std::min(tick + 100, CanTestNowMs())));
    }
    printf("in 15 s at 150 KB/s: %zu bytes, %d whole pictures, the biggest PNG %zu bytes\n", got, pictures, biggest);
    EXPECT_TRUE(isSlowOpen);
    EXPECT_GE(pictures, 1);
    EXPECT_GE(biggest, 300000u) << "the picture is small";
    // closed long since: what it was sent ends as soon as it reads (one
    // still open would have 3 s to answer the ping it then reads)
    EXPECT_TRUE(ReadsToTheEnd(deaf.fd, 2000)) << "the page that reads nothing is still open";
    ViewStop(&touchView);
    close(panFd);
    close(fb);
}

TEST_F(View, APagesCloseIsAnsweredWithItsCodeOrWhyItMayNotBe)
{
    auto code = [](unsigned c) { return std::string{(char)(c >> 8), (char)(c & 0xFF)}; };
    const char *badCode = "a close code no endpoint sends", *notUtf8 = "a close reason that is not UTF-8";
    struct Case {
        std::string payload;
        int answer;          // the code of our close; 0 for one without a code
        const char *reason;  // of our close
    } cases[] = {
        {"", 0, ""},
        {code(1000), 1000, ""},
        {code(1000) + "bye", 1000, ""},
        {code(1001) + "caf\xc3\xa9", 1001, ""},
        {code(1003), 1003, ""},
        {code(1007), 1007, ""},
        {code(1011), 1011, ""},
        {code(1014), 1014, ""},
        {code(3000), 3000, ""},
        {code(4999) + "own", 4999, ""},
        {"\x03", 1002, "a close payload of one byte"},
        {code(0), 1002, badCode},
        {code(999), 1002, badCode},
        {code(1004), 1002, badCode},
        {code(1005), 1002, badCode},
        {code(1006), 1002, badCode},
        {code(1015), 1002, badCode},
        {code(1016), 1002, badCode},
        {code(2999), 1002, badCode},
        {code(5000), 1002, badCode},
        {code(65535), 1002, badCode},
        {code(1000) + "st\xffick", 1007, notUtf8},
        {code(1000) + "\xc0\xaf", 1007, notUtf8},          // an overlong '/'
        {code(1000) + "\xed\xa0\x80", 1007, notUtf8},      // a surrogate
        {code(1000) + "caf\xc3", 1007, notUtf8},            // cut inside a character
        {code(1000) + "\xf4\x90\x80\x80", 1007, notUtf8},  // above U+10FFFF
    };
    for (const Case &c : cases) {
        WsClient ws;
        ASSERT_EQ(WsOpen(view, &ws), 101);
        ASSERT_TRUE(WsSend(&ws, WS_CLOSE, c.payload));
        WsMessage m;
        while (WsRead(&ws, &m, 3000) && m.opcode != WS_CLOSE) {
        }
        const std::string row = "close of " + std::to_string(c.payload.size()) + " bytes, code " +
                                std::to_string(c.payload.size() >= 2 ? (U8)c.payload[0] << 8 | (U8)c.payload[1] : -1);
        ASSERT_EQ(m.opcode, WS_CLOSE) << row;
        EXPECT_EQ(m.CloseCode(), (unsigned)c.answer) << row << ": " << m.CloseReason();
        EXPECT_EQ(m.CloseReason(), c.reason) << row;
        if (c.answer == 0) {
            EXPECT_EQ(m.data, "") << row;
        }
        EXPECT_FALSE(WsRead(&ws, &m, 3000)) << row << ": the connection ends after the close";
    }
}

TEST_F(View, WhatAPageSentJustBeforeItStoppedSendingIsTakenAndItsCloseAnswered)
{
    // frames and the end of the page's sending in one segment: the view
    // finds both in the same poll
    auto sendThenEnd = [](WsClient *ws, const std::string &frames) {
        ASSERT_EQ(send(ws->fd, frames.data(), frames.size(), MSG_NOSIGNAL | MSG_MORE), (ssize_t)frames.size());
        ASSERT_EQ(shutdown(ws->fd, SHUT_WR), 0);
    };
    // a key down from outside: the page's press and its end are written,
    // so it reads up after them
    const std::string value = "/sys/class/gpio/gpio68/value";
    root.Write(value, "0\n");
    WsClient key;
    ASSERT_EQ(WsOpen(view, &key), 101);
    sendThenEnd(&key, WsFrame(WS_TEXT, "key 68 down"));
    EXPECT_EQ(WaitFor(value, "1\n"), "1\n") << "the command before the end was not taken";
    EXPECT_TRUE(ReadsToTheEnd(key.fd, 5000)) << "the page is not finished";

    // a flood of presses and releases, then the end: a few dozen of them
    // are played, not all (the key would go on changing after the page)
    const std::string gpio = root.File("/sys/class/gpio/gpio69");
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, gpio.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    std::string flood;
    for (int i = 0; i < 600; ++i)
        flood += WsFrame(WS_TEXT, i % 2 == 0 ? "key 69 down" : "key 69 up");
    WsClient flooding;
    ASSERT_EQ(WsOpen(view, &flooding), 101);
    sendThenEnd(&flooding, flood);
    EXPECT_TRUE(ReadsToTheEnd(flooding.fd, 5000)) << "the page is not finished";
    int writes = 0;
    alignas(struct inotify_event) char events[64 * 1024];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
        for (char *at = events; at < events + n;) {
            const auto *e = reinterpret_cast<const struct inotify_event *>(at);
            writes += (e->mask & IN_MOVED_TO) != 0 && strcmp(e->name, "value") == 0;
            at += sizeof *e + e->len;
        }
    close(watch);
    EXPECT_GE(writes, 2) << "the presses before the end were not played";
    EXPECT_LE(writes, 100) << "of 600 presses and releases sent before the end";
    EXPECT_EQ(root.Read("/sys/class/gpio/gpio69/value"), "1\n");

    // its close, then the end: the close is answered
    WsClient ws;
    ASSERT_EQ(WsOpen(view, &ws), 101);
    sendThenEnd(&ws, WsFrame(WS_CLOSE, std::string("\x03\xe8", 2)));
    WsMessage m;
    while (WsRead(&ws, &m, 3000) && m.opcode != WS_CLOSE) {
    }
    EXPECT_EQ(m.opcode, WS_CLOSE);
    EXPECT_EQ(m.CloseCode(), 1000u);
    EXPECT_FALSE(WsRead(&ws, &m, 3000)) << "the connection ends after the close";
}

TEST_F(View, WithNoPageOpenNoPictureIsReadAndTheFirstPageGetsTheCurrentOneAtOnce)
{
    // a new picture every 20 ms for 2 s, nobody looking
    const pid_t pid = view.child.pid;
    const unsigned long long read0 = ProcessReadBytes(pid);
    const double cpu0 = ProcessCpuSeconds(pid);
    const U64 start = CanTestNowMs();
    for (int i = 0; i < 100; ++i) {
        Show((unsigned)i % 3, (U16)(i * 331));
        std::this_thread::sleep_for(20ms);
    }
    const double seconds = (double)(CanTestNowMs() - start) / 1000.0;
    const unsigned long long read = ProcessReadBytes(pid) - read0;
    printf("view server with no page open, 50 pictures a second: %.2f %% of one core, %llu bytes read\n",
           (ProcessCpuSeconds(pid) - cpu0) / seconds * 100, read);
    EXPECT_LT(read, (unsigned long long)kW * kH * 2) << "not one whole picture is read while no page is open";

    // the first page: the picture shown now, at once
    WsClient ws;
    ASSERT_EQ(WsOpen(view, &ws), 101);
    WsMessage m;
    U32 seq = 0, pans = 0;
    std::string png;
    while (WsRead(&ws, &m, 3000) && !WsPicture(m, &seq, &pans, &png)) {
    }
    EXPECT_EQ(pans, m_pans);
    ASSERT_EQ(RunUnitsim({"screenshot", root.Path(), root.Path() + "/shot.png"}), 0);
    EXPECT_TRUE(png == ReadFile(root.Path() + "/shot.png")) << "the first picture is not the screen of now";
}

TEST(ViewCommand, HelpAndErrorsAsANewUserTypesThem)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        const char *out;  // on stdout
        const char *err;  // on stderr
    } cases[] = {
        {{"view", "-h"}, 0, "usage: unitsim view ROOT [HOST:PORT]", ""},
        {{"view", "--help"}, 0, "usage: unitsim view ROOT [HOST:PORT]", ""},
        {{"view"}, 2, "", "usage: unitsim view"},
        {{"view", "--port", "8490"}, 2, "", "unknown option '--port'"},
        {{"view", "/tmp", "8490"}, 2, "", "'8490' is not HOST:PORT"},
        {{"view", "/no/such/root"}, 1, "", "no unit root at /no/such/root"},
        {{"view", "/tmp", "127.0.0.1:1", "extra"}, 2, "", "usage: unitsim view"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> argv = {UNITSIM_BIN};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        UnitProcess p;
        ASSERT_TRUE(p.Start(argv, {}));
        ASSERT_TRUE(p.WaitExit(5000)) << c.args.back();
        EXPECT_EQ(p.ExitCode(), c.status) << c.args.back();
        EXPECT_NE(p.Out().find(c.out), std::string::npos) << c.args.back() << ": " << p.Out();
        EXPECT_NE(p.Err().find(c.err), std::string::npos) << c.args.back() << ": " << p.Err();
    }
}
