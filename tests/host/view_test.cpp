// `unitsim view` over plain HTTP, on a root whose framebuffer stand-in the
// test paints and pans itself: which pictures the event stream announces,
// the PNG it serves, the status, the keys and the stick, the requests it
// refuses, the headers every answer carries, its icon, clients slow to send
// their request, and many clients at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <strings.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/layer/fb_standin.h"
#include "host/layer/png_file.h"
#include "unit_root_fixture.h"
#include "view_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr unsigned kW = 320, kH = 240;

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
        if (m_stream >= 0)
            close(m_stream);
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

    // The event stream, opened once; what it sent within ms.
    std::string Events(int ms)
    {
        if (m_stream < 0) {
            m_stream = HttpConnect(view.port);
            const std::string req = "GET /events HTTP/1.1\r\nHost: " + view.host + "\r\n\r\n";
            EXPECT_EQ(send(m_stream, req.data(), req.size(), MSG_NOSIGNAL), (ssize_t)req.size());
        }
        std::string text;
        const U64 deadline = CanTestNowMs() + (U64)ms;
        for (U64 now = CanTestNowMs(); now < deadline; now = CanTestNowMs()) {
            struct pollfd p = {m_stream, POLLIN, 0};
            if (poll(&p, 1, (int)(deadline - now)) <= 0)
                continue;
            char buf[8192];
            const ssize_t n = recv(m_stream, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            text.append(buf, (size_t)n);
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
    static int Count(const std::string &text, const std::string &what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    // The head of the answer to request (up to its blank line), for
    // answers that go on streaming too; "" when none came within ms.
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
    int m_stream = -1;
};

}  // namespace

TEST_F(View, AnnouncesAPictureOnlyWhenThePannedPixelsChangeAtMostThirtyASecond)
{
    Show(0, 0xF800);
    const std::string first = Events(500);
    EXPECT_EQ(Count(first, "event: picture\n"), 1) << first;
    EXPECT_EQ(Count(first, "event: status\n"), 1) << first;

    // the unit pans every frame, the same picture: nothing to announce
    Paint(1, 0xF800);
    Paint(2, 0xF800);
    std::string same;
    for (int i = 0; i < 40; ++i) {
        Pan((unsigned)i % 3);
        same += Events(16);
    }
    EXPECT_EQ(Count(same, "event: picture\n"), 0) << same;

    // a new colour in the shown buffer is one picture, as the screenshot shows it
    Show(1, 0x07E0);
    const std::string green = Events(300);
    EXPECT_EQ(Count(green, "event: picture\n"), 1) << green;
    const std::string answer = HttpGet(view, "/screen.png");
    ASSERT_EQ(HttpStatus(answer), 200) << answer.substr(0, 300);
    EXPECT_NE(answer.find("Content-Type: image/png"), std::string::npos);
    ASSERT_EQ(RunUnitsim({"screenshot", root.Path(), root.Path() + "/shot.png"}), 0);
    std::ifstream f(root.Path() + "/shot.png", std::ios::binary);
    std::stringstream shot;
    shot << f.rdbuf();
    EXPECT_TRUE(HttpBody(answer) == shot.str()) << "/screen.png is not the PNG of unitsim screenshot";

    // a new picture every 5 ms for 2 s: at most 30 a second reach the page
    std::string fast;
    const U64 start = CanTestNowMs();
    for (int i = 0; i < 400; ++i) {
        Show((unsigned)i % 3, (U16)(i * 97));
        fast += Events(5);
    }
    const double seconds = (double)(CanTestNowMs() - start) / 1000.0;
    fast += Events(100);
    const int pictures = Count(fast, "event: picture\n");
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
    EXPECT_EQ(HttpStatus(HttpPost(view, "/key/71/down")), 200);
    EXPECT_EQ(root.Read(value), "0\n");
    EXPECT_EQ(HttpStatus(HttpPost(view, "/key/71/up")), 200);
    EXPECT_EQ(root.Read(value), "1\n");

    EXPECT_EQ(HttpStatus(HttpPost(view, "/usb/insert")), 200);
    EXPECT_TRUE(root.Exists("/media/disk_sda1"));
    EXPECT_EQ(root.Read("/media/usbinfo.txt"), "disk_sda1");
    std::string text;
    while (text.find("\"usb\":\"disk_sda1\"") == std::string::npos && text.size() < 100000 && Count(text, "status") < 4)
        text += Events(200);
    EXPECT_NE(text.find("\"usb\":\"disk_sda1\""), std::string::npos) << text;
    const std::string again = HttpPost(view, "/usb/insert");
    EXPECT_EQ(HttpStatus(again), 409);
    EXPECT_NE(again.find("in already"), std::string::npos) << again;
    EXPECT_EQ(HttpStatus(HttpPost(view, "/usb/remove")), 200);
    EXPECT_FALSE(root.Exists("/media/disk_sda1"));
    EXPECT_TRUE(root.Exists("/usb-sticks/disk_sda1"));
}

TEST_F(View, BadRequestsGetTheirAnswersAndTheServerGoesOn)
{
    const std::string host = "Host: " + view.host + "\r\n";
    const std::string own = "Origin: http://" + view.host + "\r\n";
    struct Case {
        const char *what;
        std::string request;
        int status;
    } cases[] = {
        {"unknown path", "GET /nothing HTTP/1.1\r\n" + host + "\r\n", 404},
        {"a key that is none of the five", "POST /key/12/down HTTP/1.1\r\n" + host + own + "\r\n", 404},
        {"a key's GPIO spelt with letters", "POST /key/6x/down HTTP/1.1\r\n" + host + own + "\r\n", 404},
        {"down misspelt", "POST /key/68/dwn HTTP/1.1\r\n" + host + own + "\r\n", 400},
        {"up misspelt", "POST /key/68/UP HTTP/1.1\r\n" + host + own + "\r\n", 400},
        {"no action", "POST /key/68 HTTP/1.1\r\n" + host + own + "\r\n", 400},
        {"the stick done wrong", "POST /usb/eject HTTP/1.1\r\n" + host + own + "\r\n", 404},
        {"a POST from another origin", "POST /key/68/down HTTP/1.1\r\n" + host + "Origin: http://evil.example\r\n\r\n", 403},
        {"a POST from the right host on another port",
         "POST /key/68/down HTTP/1.1\r\n" + host + "Origin: http://127.0.0.1:1\r\n\r\n", 403},
        {"a POST without Origin", "POST /key/68/down HTTP/1.1\r\n" + host + "\r\n", 403},
        {"a key by GET", "GET /key/68/down HTTP/1.1\r\n" + host + "\r\n", 405},
        {"the page by POST", "POST / HTTP/1.1\r\n" + host + own + "\r\n", 405},
        {"another Host (DNS rebinding)", "GET / HTTP/1.1\r\nHost: evil.example:" + std::to_string(view.port) + "\r\n\r\n", 421},
        {"Host on another port", "GET / HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n", 421},
        {"no Host", "GET / HTTP/1.0\r\n\r\n", 400},
        {"no Host in HTTP/1.1", "GET / HTTP/1.1\r\n\r\n", 400},
        {"another protocol", "GET / FOO/1.1\r\n" + host + "\r\n", 400},
        {"a header line without a colon", "GET / HTTP/1.1\r\n" + host + "Bad header line\r\n\r\n", 400},
        {"100 kB of headers", "GET / HTTP/1.1\r\n" + host + "X-Big: " + std::string(100000, 'a') + "\r\n\r\n", 431},
        {"a 100 kB path", "GET /" + std::string(100000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 414},
        {"a body no request takes", "POST /key/68/up HTTP/1.1\r\n" + host + own + "Content-Length: 1000000\r\n\r\n", 413},
        {"two Host headers alike", "GET / HTTP/1.1\r\n" + host + host + "\r\n", 400},
        {"two Host headers, the second another", "GET / HTTP/1.1\r\n" + host + "Host: evil.example\r\n\r\n", 400},
        {"two Content-Length headers alike",
         "POST /key/68/down HTTP/1.1\r\n" + host + own + "Content-Length: 0\r\nContent-Length: 0\r\n\r\n", 400},
        {"two Content-Length headers that differ",
         "POST /key/68/down HTTP/1.1\r\n" + host + own + "Content-Length: 0\r\nContent-Length: 4\r\n\r\nabcd", 400},
        {"%00 in the path", "GET /%00 HTTP/1.1\r\n" + host + "\r\n", 400},
        {"%00 inside a known path", "GET /favicon.ico%00.html HTTP/1.1\r\n" + host + "\r\n", 400},
        {"%00 in a key's path", "POST /key/68%00/down HTTP/1.1\r\n" + host + own + "\r\n", 400},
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
        {"the event stream", "GET /events HTTP/1.1\r\n" + host + "\r\n", 200, "text/event-stream"},
        {"the live socket's handshake",
         "GET /ws HTTP/1.1\r\n" + host + own +
             "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
             "Sec-WebSocket-Version: 13\r\n\r\n",
         -1, ""},
        {"nothing there", "GET /nothing HTTP/1.1\r\n" + host + "\r\n", 404, "text/plain; charset=utf-8"},
        {"a key by GET", "GET /key/68/down HTTP/1.1\r\n" + host + "\r\n", 405, ""},
        {"a key from another origin", "POST /key/68/down HTTP/1.1\r\n" + host + "Origin: http://evil.example\r\n\r\n",
         403, ""},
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

TEST_F(View, RequestsFromOtherSitesPagesAreRefusedBeforeTheyHoldAStreamButALinkOpensThePage)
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
        {"same-site", "navigate", "iframe", "GET", "/events", 403},
        {"cross-site", "navigate", "document", "GET", "/events", 403},  // only the page opens so
        {"same-site", "no-cors", "image", "GET", "/screen.png", 403},
        {"cross-site", "cors", "empty", "GET", "/screen.png", 403},
        {"same-site", "websocket", "websocket", "GET", "/ws", 403},
        {"same-site", "no-cors", "empty", "POST", "/key/68/down", 403},
        {"cross-site", "navigate", "document", "POST", "/usb/insert", 403},  // a form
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
    EXPECT_EQ(root.Read("/sys/class/gpio/gpio68/value"), "1\n");
    EXPECT_FALSE(root.Exists("/media/disk_sda1"));

    // 40 frames of the event stream on another local page, kept open: none
    // holds a stream, so the view's own page still gets one
    std::vector<int> frames;
    const std::string framed = "GET /events HTTP/1.1\r\n" + host +
                               "Sec-Fetch-Site: same-site\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: iframe\r\n\r\n";
    for (int i = 0; i < 40; ++i) {
        frames.push_back(HttpConnect(view.port));
        ASSERT_GE(frames.back(), 0);
        ASSERT_EQ(send(frames.back(), framed.data(), framed.size(), MSG_NOSIGNAL), (ssize_t)framed.size());
    }
    std::this_thread::sleep_for(300ms);
    const std::string head = Head("GET /events HTTP/1.1\r\n" + host + "Sec-Fetch-Site: same-origin\r\n\r\n");
    EXPECT_EQ(HttpStatus(head), 200) << head;
    for (int fd : frames)
        close(fd);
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

    // one byte every 200 ms: shut within a few seconds of its start, though
    // it is never idle
    const int slow = HttpConnect(view.port);
    const std::string req = "GET / HTTP/1.1\r\nHost: " + view.host + "\r\nX-Padding: " + std::string(200, 'a');
    const U64 start = CanTestNowMs();
    bool shut = false;
    for (size_t i = 0; i < req.size() && !shut && CanTestNowMs() < start + 10000; ++i)
        shut = send(slow, &req[i], 1, MSG_NOSIGNAL) != 1 || isShut(slow, 200);
    const U64 took = CanTestNowMs() - start;
    EXPECT_TRUE(shut) << "still open after " << took << " ms";
    EXPECT_GE(took, 4000u);
    EXPECT_LE(took, 8000u);
    close(slow);
}

TEST_F(View, AHundredClientsAtOnceAreServedOrRefusedAndStreamsBeyondTheBoundGet503)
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
    int served = 0, refused = 0, other = 0;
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
        served += status == 200;
        refused += status == 503;
        other += status != 200 && status != 503;
    }
    EXPECT_EQ(served + refused, 100) << other << " answered neither 200 nor 503 in time";
    EXPECT_GT(served, 0);

    // event streams hold no thread: 40 open, the bound (32) answers 503 to the rest
    std::vector<int> streams;
    int open = 0, busy = 0;
    const std::string ev = "GET /events HTTP/1.1\r\nHost: " + view.host + "\r\n\r\n";
    for (int i = 0; i < 40; ++i) {
        const int fd = HttpConnect(view.port);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, ev.data(), ev.size(), MSG_NOSIGNAL), (ssize_t)ev.size());
        struct pollfd p = {fd, POLLIN, 0};
        char buf[4096] = "";
        const ssize_t n = poll(&p, 1, 3000) > 0 ? recv(fd, buf, sizeof buf - 1, 0) : -1;
        const int status = n > 0 ? HttpStatus(std::string(buf, (size_t)n)) : -1;
        open += status == 200;
        busy += status == 503;
        streams.push_back(fd);
    }
    EXPECT_EQ(open, 32);
    EXPECT_EQ(busy, 8);
    // with all streams open the page and the picture still come
    EXPECT_EQ(HttpStatus(HttpGet(view, "/")), 200);
    EXPECT_EQ(HttpStatus(HttpGet(view, "/screen.png")), 200);
    // pages that went free their streams
    for (int fd : streams)
        close(fd);
    std::this_thread::sleep_for(500ms);
    const std::string again = HttpExchange(view.port, ev, 500);
    EXPECT_EQ(HttpStatus(again), 200) << again.substr(0, 200);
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
