// The live view in a real browser (Debian's chromium, headless, through its
// DevTools protocol) on the running unit: the page's screen is the unit's
// screenshot pixel for pixel (the touch unit's too), its buttons and
// keyboard press the unit's keys (clicks and 3 s holds), its stick button
// puts the USB stick in; with the engine moving it keeps up with the
// framebuffer, on twenty pages at once too; a page refused or cut off says
// so and comes back; texts that are not UTF-8 do not cut it off; a page
// closed mid-press, or whose browser or renderer is stopped, leaves no key
// down (and its note of it goes once the page runs again); without
// BroadcastChannel the page still works; it loads and keeps updating beside another local site's frames and
// sockets of it and beside 600 slow clients; a still unit's page says how
// old its picture is. Pan-to-page latency and the idle server's CPU use are
// measured and printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cdp_browser.h"
#include "data.h"
#include "gfxcore_screen.h"
#include "host/layer/fb_standin.h"
#include "host/layer/png_file.h"
#include "hostile_clients.h"
#include "live_unit_fixture.h"
#include "view_fixture.h"

namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

constexpr uint8_T kScreenQuad = 1;
constexpr auto kClickTime = 150ms;  // a person's click
constexpr int kPageMs = 5000;       // for the page to come to a picture
constexpr double kMeasureS = 5.0;

double RealtimeMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

class ViewBrowser : public LiveUnitTest {
  protected:
    void TearDown() override
    {
        StopPanning();
        ViewStop(&m_view);
        LiveUnitTest::TearDown();
    }

    // The GPIO value file at path comes to read text within kPageMs; what it
    // reads then.
    std::string WaitValue(const std::string &path, const std::string &text)
    {
        const U64 deadline = CanTestNowMs() + kPageMs;
        while (root.Read(path) != text && CanTestNowMs() < deadline)
            std::this_thread::sleep_for(10ms);
        return root.Read(path);
    }

    // The unit on its quad screen with the simulator, past the splash; the
    // view on it and the browser at the page, which has its first picture.
    UnitProcess StartAll(const std::vector<std::string> &ecuArgs)
    {
        UnitProcess unit = StartUnitAndView(ecuArgs);
        std::string err;
        EXPECT_TRUE(m_browser.Start(&err)) << err;
        EXPECT_TRUE(OpenPage());
        return unit;
    }
    // The same without the browser.
    UnitProcess StartUnitAndView(const std::vector<std::string> &ecuArgs)
    {
        EEVariables_T settings = EEVariables_DEFAULT;
        settings.CURRENT_SCREEN = kScreenQuad;
        settings.CURRENT_QUAD_SCREEN = 1;
        WriteSettings(settings);
        EXPECT_NE(StartEcu(ecuArgs), nullptr) << "unitsim ecu does not start";
        UnitProcess unit = StartDashboard();
        WaitForMainLoop();
        WaitPastSplash();
        EXPECT_TRUE(ViewStart(root.Path(), &m_view)) << m_view.child.text;
        return unit;
    }
    // The browser (started) loads the page, which comes to a running picture.
    ::testing::AssertionResult OpenPage()
    {
        std::string err;
        if (!m_browser.Open(m_view.url, &err))
            return ::testing::AssertionFailure() << err;
        if (!WaitNote(true))
            return ::testing::AssertionFailure() << "the page has no running picture: " << Note();
        return ::testing::AssertionSuccess();
    }

    // The view on a root, the browser at its page, which has its first picture.
    void StartViewAndPage(const std::string &unitRoot, int width = 900, int height = 800)
    {
        EXPECT_TRUE(ViewStart(unitRoot, &m_view)) << m_view.child.text;
        std::string err;
        EXPECT_TRUE(m_browser.Start(&err, width, height)) << err;
        EXPECT_TRUE(OpenPage());
    }

    // The root's framebuffer panned as a running unit pans it, the same
    // picture every 20 ms, until StopPanning (or the test's end).
    bool StartPanning(const std::string &unitRoot)
    {
        m_panFd = open((unitRoot + FB_STANDIN_PAN).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_panFd < 0)
            return false;
        m_isPanDone = false;
        m_panning = std::thread([this] {
            for (U32 pans = 1; !m_isPanDone; ++pans) {
                FbStandInWritePan(m_panFd, 0, pans);
                std::this_thread::sleep_for(20ms);
            }
        });
        return true;
    }
    void StopPanning()
    {
        m_isPanDone = true;
        if (m_panning.joinable())
            m_panning.join();
        if (m_panFd >= 0)
            close(m_panFd);
        m_panFd = -1;
    }

    std::string Note() { return m_browser.Eval("document.getElementById('note').textContent").dump(); }
    // The note over the screen comes to be hidden (a live picture) or shown.
    bool WaitNote(bool isHidden, int ms = kPageMs)
    {
        const U64 deadline = CanTestNowMs() + (U64)ms;
        while (m_browser.Eval("document.getElementById('note').hidden") != isHidden && CanTestNowMs() < deadline)
            std::this_thread::sleep_for(20ms);
        return m_browser.Eval("document.getElementById('note').hidden") == isHidden;
    }

    struct Box {
        double x = 0, y = 0, w = 0, h = 0;
    };
    Box BoxOf(const std::string &selector)
    {
        const json r = m_browser.Eval("JSON.stringify(document.querySelector('" + selector +
                                      "').getBoundingClientRect())");
        Box b;
        if (r.is_string()) {
            const json j = json::parse(r.get<std::string>());
            b = {j["x"], j["y"], j["width"], j["height"]};
        }
        return b;
    }

    // The mouse on the element's middle, held for `time`.
    void Press(const std::string &selector, std::chrono::milliseconds time)
    {
        const Box b = BoxOf(selector);
        ASSERT_GT(b.w, 0) << selector;
        m_browser.MouseDown(b.x + b.w / 2, b.y + b.h / 2);
        std::this_thread::sleep_for(time);
        m_browser.MouseUp(b.x + b.w / 2, b.y + b.h / 2);
    }
    void PressKeyButton(int key, std::chrono::milliseconds time)
    {
        Press("#keys button:nth-child(" + std::to_string(key + 1) + ")", time);
    }
    // The mouse down on the key's button until its GPIO's value file reads
    // down; false when it does not. Where the button is, for the mouse's up.
    bool HoldKeyButton(int key, const std::string &value, Box *pBox)
    {
        *pBox = BoxOf("#keys button:nth-child(" + std::to_string(key + 1) + ")");
        if (pBox->w <= 0)
            return false;
        m_browser.MouseDown(pBox->x + pBox->w / 2, pBox->y + pBox->h / 2);
        return WaitValue(value, "0\n") == "0\n";
    }
    // The key's value file reads down all of five seconds.
    bool KeyStaysDownFiveSeconds(const std::string &value)
    {
        for (const U64 until = CanTestNowMs() + 5000; CanTestNowMs() < until;) {
            std::this_thread::sleep_for(50ms);
            if (root.Read(value) != "0\n")
                return false;
        }
        return true;
    }
    void Type(char key)
    {
        m_browser.KeyDown(key);
        std::this_thread::sleep_for(kClickTime);
        m_browser.KeyUp(key);
    }

    // The screen on the page (at `scale` CSS pixels a unit pixel) comes to
    // equal what `unitsim screenshot` takes, pixel for pixel.
    ::testing::AssertionResult PageShowsTheUnitsScreen(int scale = 2, const std::string &unitRoot = "")
    {
        const std::string shownRoot = unitRoot.empty() ? root.Path() : unitRoot;
        U32 w = 0, h = 0;
        ShownPixels(shownRoot, &w, &h);
        const Box b = BoxOf("#screen");
        if (b.w != (double)w * scale || b.h != (double)h * scale)
            return ::testing::AssertionFailure() << "the " << w << "x" << h << " screen is " << b.w << "x" << b.h
                                                 << " on the page at " << scale << "x";
        std::string why;
        const U64 deadline = CanTestNowMs() + kPageMs;
        do {
            const std::vector<U16> shown = ShownPixels(shownRoot, &w, &h);
            std::vector<U8> page;
            std::string err;
            if (!m_browser.Capture(b.x, b.y, (int)b.w, (int)b.h, &page, &err))
                return ::testing::AssertionFailure() << err;
            size_t differ = 0, first = 0;
            for (size_t py = 0; py < (size_t)b.h; ++py)
                for (size_t px = 0; px < (size_t)b.w; ++px) {
                    U8 rgb[3];
                    Rgb565ToRgb888(shown[(py / scale) * w + px / scale], rgb);
                    if (memcmp(rgb, &page[(py * (size_t)b.w + px) * 3], 3) != 0 && differ++ == 0)
                        first = py * (size_t)b.w + px;
                }
            if (differ == 0)
                return ::testing::AssertionSuccess();
            why = std::to_string(differ) + " page pixels differ from the screenshot, the first at (" +
                  std::to_string(first % (size_t)b.w) + ", " + std::to_string(first / (size_t)b.w) + ")";
            std::this_thread::sleep_for(50ms);
        } while (CanTestNowMs() < deadline);
        return ::testing::AssertionFailure() << why;
    }

    std::string StatusLine() { return m_browser.Eval("document.getElementById('status').textContent").dump(); }
    bool WaitStatus(const std::string &text)
    {
        const U64 deadline = CanTestNowMs() + kPageMs;
        while (StatusLine().find(text) == std::string::npos && CanTestNowMs() < deadline)
            std::this_thread::sleep_for(50ms);
        return StatusLine().find(text) != std::string::npos;
    }

    // The framebuffer's own pictures for `seconds`, seen from the stand-in
    // every millisecond: when each pan count was first seen; the number of
    // distinct pictures.
    int WatchFramebuffer(double seconds, std::map<U32, double> *panSeen)
    {
        int distinct = 0;
        std::vector<U16> last = ShownPixels(root.Path());
        U32 lastPans = 0, y = 0;
        const double start = RealtimeMs();
        while (RealtimeMs() < start + seconds * 1000) {
            U32 pans = 0;
            if (FbStandInReadPan(root.Path(), &y, &pans, nullptr) && pans != lastPans) {
                lastPans = pans;
                panSeen->emplace(pans, RealtimeMs());
                std::vector<U16> now = ShownPixels(root.Path());
                if (now != last) {
                    ++distinct;
                    last.swap(now);
                }
            }
            std::this_thread::sleep_for(1ms);
        }
        return distinct;
    }

    // Records every picture the page shows: [pan count, wall-clock ms].
    void CountPictures()
    {
        m_browser.Eval("window.testLoads = []; document.getElementById('screen').addEventListener('load', e => "
                       "testLoads.push([Number(e.target.dataset.pans), performance.timeOrigin + performance.now()]));"
                       "true");
    }
    std::vector<std::pair<U32, double>> Pictures()
    {
        std::vector<std::pair<U32, double>> out;
        const json r = m_browser.Eval("JSON.stringify(testLoads)");
        if (r.is_string())
            for (const json &p : json::parse(r.get<std::string>()))
                out.emplace_back(p[0].get<U32>(), p[1].get<double>());
        return out;
    }

    ViewServer m_view;
    CdpBrowser m_browser;
    int m_panFd = -1;
    std::atomic<bool> m_isPanDone{false};
    std::thread m_panning;
};

}  // namespace

TEST_F(ViewBrowser, ThePageShowsTheUnitsScreenAndItsKeysKeyboardAndStickWorkTheUnit)
{
    UnitProcess unit = StartAll({"--at", "25"});
    ASSERT_TRUE(Shows("view_quad"));
    EXPECT_TRUE(PageShowsTheUnitsScreen()) << "at 2x";
    Press("#small", kClickTime);
    EXPECT_TRUE(PageShowsTheUnitsScreen(1)) << "at 1x";
    Press("#small", kClickTime);
    EXPECT_TRUE(PageShowsTheUnitsScreen()) << "at 2x again";
    EXPECT_TRUE(WaitStatus("key backlight 255")) << StatusLine();
    EXPECT_NE(StatusLine().find("no magic close"), std::string::npos) << StatusLine();
    EXPECT_NE(StatusLine().find("can0 "), std::string::npos) << StatusLine();
    EXPECT_EQ(StatusLine().find("no hub"), std::string::npos) << StatusLine();

    // the second key's button pages the quad screen
    PressKeyButton(1, kClickTime);
    EXPECT_TRUE(Shows("view_quad_page2"));
    EXPECT_TRUE(PageShowsTheUnitsScreen()) << "page 2";

    // GPIO 71's button held 3.5 s: the 3 s hold opens the gauge editor
    PressKeyButton(2, 3500ms);
    EXPECT_TRUE(Shows("view_editor"));
    EXPECT_TRUE(PageShowsTheUnitsScreen()) << "the gauge editor";

    // the keyboard: 5 is the fifth key (ends the editor), 2 the second (pages)
    Type('5');
    EXPECT_TRUE(Shows("view_quad_page2"));
    Type('2');
    EXPECT_TRUE(Shows("view_quad_page3"));
    EXPECT_TRUE(PageShowsTheUnitsScreen()) << "page 3";

    // the stick button: the quad screen's "USB" word
    Press("#usb", kClickTime);
    EXPECT_TRUE(WaitStatus("USB stick in (disk_sda1)")) << StatusLine();
    EXPECT_TRUE(Shows("view_quad_usb"));
    EXPECT_TRUE(PageShowsTheUnitsScreen()) << "with the stick in";

    // what a new user sees: the README's picture of the page
    std::vector<U8> png;
    ASSERT_TRUE(m_browser.CapturePng(&png));
    const std::string shots = std::string(BUILD_DIR) + "/screenshots";
    mkdir(shots.c_str(), 0755);
    const std::string out = UpdatingReferences() ? std::string(SOURCE_DIR) + "/docs/view_page.png"
                                                 : shots + "/view_page.png";
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char *>(png.data()), (std::streamsize)png.size());

    // idle: the unit still, the page open
    CountPictures();
    const double cpu0 = ProcessCpuSeconds(m_view.child.pid);
    const double t0 = RealtimeMs();
    std::this_thread::sleep_for(std::chrono::milliseconds((int)(kMeasureS * 1000)));
    const double cpu = (ProcessCpuSeconds(m_view.child.pid) - cpu0) / ((RealtimeMs() - t0) / 1000.0);
    const size_t idlePictures = Pictures().size();
    printf("idle view server: %.2f %% of one core; %zu pictures sent in %.0f s\n", cpu * 100, idlePictures, kMeasureS);
    RecordProperty("idle_cpu_percent", std::to_string(cpu * 100));
    RecordProperty("idle_pictures", std::to_string(idlePictures));

    Press("#usb", kClickTime);
    EXPECT_TRUE(WaitStatus("USB stick out")) << StatusLine();
    Stop(unit);
    // no new pan for 1 s: the page says so instead of showing a frozen picture
    EXPECT_TRUE(WaitNote(false));
    EXPECT_NE(Note().find("not running"), std::string::npos) << Note();
}

TEST_F(ViewBrowser, WithTheEngineMovingThePageKeepsUpWithTheFramebuffer)
{
    UnitProcess unit = StartAll({});
    CountPictures();
    std::map<U32, double> panSeen;  // pan count -> when first seen
    const double start = RealtimeMs();
    const int distinct = WatchFramebuffer(kMeasureS, &panSeen);
    const double end = RealtimeMs();
    std::this_thread::sleep_for(300ms);  // the last pictures on their way
    int shown = 0;
    std::vector<double> latency;
    for (const auto &[pans, at] : Pictures()) {
        if (at < start || at > end)
            continue;
        ++shown;
        const auto seen = panSeen.find(pans);
        if (seen != panSeen.end())
            latency.push_back(at - seen->second);
    }
    const double seconds = (end - start) / 1000.0;
    const double fbRate = distinct / seconds, pageRate = shown / seconds;
    std::sort(latency.begin(), latency.end());
    const double median = latency.empty() ? -1 : latency[latency.size() / 2];
    printf("framebuffer: %.1f distinct pictures/s; page: %.1f pictures/s; pan to page: median %.1f ms over %zu\n",
           fbRate, pageRate, median, latency.size());
    RecordProperty("framebuffer_pictures_per_s", std::to_string(fbRate));
    RecordProperty("page_pictures_per_s", std::to_string(pageRate));
    RecordProperty("pan_to_page_median_ms", std::to_string(median));
    EXPECT_GT(fbRate, 1.0) << "the engine simulator moves nothing on the screen";
    // A page has one picture in flight: a pan while it is on its way is
    // replaced by the next, so a slow build skips some.
    EXPECT_GE(pageRate, 0.8 * std::min(30.0, fbRate));
    Stop(unit);
}

TEST_F(ViewBrowser, TwentyPagesOfOneBrowserAllGetPicturesAndASlowOneHoldsNoneBack)
{
    UnitProcess unit = StartAll({});
    constexpr int kPages = 20;
    std::string err;
    for (int i = 1; i < kPages; ++i)
        ASSERT_EQ(m_browser.OpenPage(m_view.url, &err), i) << err;
    // the last page reads slowly: its script is busy 450 ms in every 500
    m_browser.Eval("setInterval(() => { const t = performance.now(); while (performance.now() - t < 450) {} }, 500);"
                   "true");
    for (int i = 0; i < kPages; ++i) {
        m_browser.Select(i);
        CountPictures();
    }
    std::map<U32, double> panSeen;
    const double start = RealtimeMs();
    const int distinct = WatchFramebuffer(kMeasureS, &panSeen);
    const double seconds = (RealtimeMs() - start) / 1000.0;
    const double fbRate = distinct / seconds;
    std::vector<double> rates;
    for (int i = 0; i < kPages; ++i) {
        m_browser.Select(i);
        rates.push_back((double)Pictures().size() / seconds);
    }
    printf("framebuffer: %.1f distinct pictures/s; %d pages:", fbRate, kPages);
    for (double r : rates)
        printf(" %.1f", r);
    printf(" pictures/s (the last one slow)\n");
    EXPECT_GT(fbRate, 1.0) << "the engine simulator moves nothing on the screen";
    for (int i = 0; i < kPages - 1; ++i)
        EXPECT_GE(rates[(size_t)i], 0.8 * std::min(30.0, fbRate)) << "page " << i;
    EXPECT_GT(rates.back(), 0.0) << "the slow page";
    Stop(unit);
}

TEST_F(ViewBrowser, ARefusedOrCutOffPageSaysWhyShowsItsStatusStaleAndComesBack)
{
    UnitProcess unit = StartAll({"--at", "25"});
    EXPECT_TRUE(WaitStatus("key backlight 255")) << StatusLine();
    const std::string isStale = "document.getElementById('status').classList.contains('stale')";
    EXPECT_EQ(m_browser.Eval(isStale), false);

    // 31 sockets of the test beside the page: the bound is reached
    std::vector<WsClient> others(31);
    for (WsClient &ws : others)
        ASSERT_EQ(WsOpen(m_view, &ws), 101);
    std::string err;
    ASSERT_EQ(m_browser.OpenPage(m_view.url, &err), 1) << err;
    EXPECT_TRUE(WaitNote(false));
    const U64 deadline = CanTestNowMs() + kPageMs;
    while (Note().find("too many live views open (32)") == std::string::npos && CanTestNowMs() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_NE(Note().find("too many live views open (32)"), std::string::npos) << Note();
    EXPECT_EQ(m_browser.Eval(isStale), true) << StatusLine();
    // it tries again by itself: a place comes free, the page comes live
    for (WsClient &ws : others)
        WsDrop(&ws);
    EXPECT_TRUE(WaitNote(true, 10000)) << Note();
    EXPECT_TRUE(WaitStatus("key backlight 255")) << StatusLine();
    EXPECT_EQ(m_browser.Eval(isStale), false) << StatusLine();

    // the server goes: the page keeps the status it saw, greyed and dated
    const unsigned port = m_view.port;
    ViewStop(&m_view);
    EXPECT_TRUE(WaitNote(false));
    EXPECT_NE(Note().find("no connection to the view server"), std::string::npos) << Note();
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(m_browser.Eval(isStale), true) << StatusLine();
    EXPECT_NE(StatusLine().find("key backlight 255"), std::string::npos) << StatusLine();
    // redrawn every second: 2 or 3 s since its last message
    const std::string line = StatusLine();
    EXPECT_TRUE(line.find("last seen 2 s ago") != std::string::npos || line.find("last seen 3 s ago") != std::string::npos)
        << line;
    // ... and is back on the same address: so is the page
    ASSERT_TRUE(ViewStart(root.Path(), &m_view, "127.0.0.1:" + std::to_string(port))) << m_view.child.text;
    EXPECT_TRUE(WaitNote(true, 10000)) << Note();
    EXPECT_EQ(m_browser.Eval(isStale), false) << StatusLine();
    EXPECT_TRUE(PageShowsTheUnitsScreen());
    Stop(unit);
}

TEST_F(ViewBrowser, APageClosedWhileItsKeyIsHeldLeavesTheKeyUp)
{
    UnitProcess unit = StartAll({"--at", "25"});
    const std::string value = "/sys/class/gpio/gpio99/value";
    std::string err;
    const int second = m_browser.OpenPage(m_view.url, &err);
    ASSERT_EQ(second, 1) << err;
    EXPECT_TRUE(WaitNote(true)) << Note();
    // the fourth key (GPIO 99) held down on the second page ...
    const Box b = BoxOf("#keys button:nth-child(4)");
    ASSERT_GT(b.w, 0);
    m_browser.MouseDown(b.x + b.w / 2, b.y + b.h / 2);
    ASSERT_EQ(WaitValue(value, "0\n"), "0\n") << "the key is not down";
    // ... and the page closed before the mouse comes up
    m_browser.Select(0);
    ASSERT_TRUE(m_browser.ClosePage(second));
    EXPECT_EQ(WaitValue(value, "1\n"), "1\n") << "the key stays pressed";
    Stop(unit);
}

// The server pings every page and ends one that stays silent, and lets go of
// the keys of one whose script says nothing: a key held on a live page stays
// down.
TEST_F(ViewBrowser, AKeyHeldFiveSecondsOnALivePageStaysDown)
{
    UnitProcess unit = StartAll({"--at", "25"});
    const std::string value = "/sys/class/gpio/gpio99/value";
    Box b;
    ASSERT_TRUE(HoldKeyButton(3, value, &b)) << "the key is not down";
    EXPECT_TRUE(KeyStaysDownFiveSeconds(value)) << "the key went up while held";
    EXPECT_TRUE(WaitNote(true)) << "the page's socket went: " << Note();
    m_browser.MouseUp(b.x + b.w / 2, b.y + b.h / 2);
    EXPECT_EQ(WaitValue(value, "1\n"), "1\n") << "the key stays pressed";
    Stop(unit);
}

// The browser answers the server's pings by itself (its network process):
// a page whose browser or renderer is stopped mid-press has its key let go,
// shows why once it runs again, until it has spoken again, and presses again.
TEST_F(ViewBrowser, AKeyHeldOnAPageWhoseBrowserOrRendererIsStoppedGoesUp)
{
    UnitProcess unit = StartAll({"--at", "25"});
    const std::string value = "/sys/class/gpio/gpio99/value";
    // every text the page's message line shows
    std::string err;
    m_browser.Eval("window.shown = []; new MutationObserver(() => shown.push(message.textContent))"
                   ".observe(message, {childList: true, characterData: true, subtree: true}); true",
                   &err);
    ASSERT_EQ(err, "");
    for (const std::string stopped : {"main", "renderer"}) {
        SCOPED_TRACE("stopped: the " + stopped + " process");
        const std::vector<pid_t> pids =
            stopped == "main" ? std::vector<pid_t>{m_browser.Pid()} : m_browser.Processes("renderer");
        ASSERT_FALSE(pids.empty()) << "no renderer";
        m_browser.Eval("shown = []; true");
        Box b;
        ASSERT_TRUE(HoldKeyButton(3, value, &b)) << "the key is not down";
        for (pid_t pid : pids)
            kill(pid, SIGSTOP);
        const U64 stop = CanTestNowMs();
        const std::string after = WaitValue(value, "1\n");
        const U64 letGo = CanTestNowMs();
        for (pid_t pid : pids)
            kill(pid, SIGCONT);
        EXPECT_EQ(after, "1\n") << "the key stays pressed";
        EXPECT_LE(letGo - stop, 5000u);
        m_browser.MouseUp(b.x + b.w / 2, b.y + b.h / 2);
        EXPECT_TRUE(WaitNote(true)) << "the page's socket went: " << Note();
        // the note came, and went as the page spoke again
        const std::string wasLetGo = "shown.some(t => t.includes('its keys were let go'))";
        const std::string isCleared = wasLetGo + " && message.textContent === ''";
        for (const U64 until = CanTestNowMs() + kPageMs; m_browser.Eval(isCleared) != true && CanTestNowMs() < until;)
            std::this_thread::sleep_for(50ms);
        EXPECT_EQ(m_browser.Eval(wasLetGo), true) << m_browser.Eval("shown").dump();
        EXPECT_EQ(m_browser.Eval("message.textContent"), json("")) << "the note stays";
        ASSERT_TRUE(HoldKeyButton(3, value, &b)) << "the woken page presses no key";
        m_browser.MouseUp(b.x + b.w / 2, b.y + b.h / 2);
        EXPECT_EQ(WaitValue(value, "1\n"), "1\n") << "the key stays pressed";
    }
    Stop(unit);
}

// A browser without BroadcastChannel (older ones, some embedded web views):
// the page connects, its keys work, and it says it runs from a plain timer,
// so a key held five seconds stays down.
TEST_F(ViewBrowser, APageInABrowserWithoutBroadcastChannelConnectsAndKeepsItsHeldKey)
{
    UnitProcess unit = StartUnitAndView({"--at", "25"});
    std::string err;
    ASSERT_TRUE(m_browser.Start(&err)) << err;
    const json added =
        m_browser.Call("Page.addScriptToEvaluateOnNewDocument", {{"source", "delete window.BroadcastChannel;"}});
    ASSERT_TRUE(added.contains("identifier")) << added.dump();
    ASSERT_TRUE(OpenPage());
    EXPECT_EQ(m_browser.Eval("typeof BroadcastChannel"), "undefined");
    const std::string value = "/sys/class/gpio/gpio99/value";
    Box b;
    ASSERT_TRUE(HoldKeyButton(3, value, &b)) << "the key is not down";
    EXPECT_TRUE(KeyStaysDownFiveSeconds(value)) << "the key went up while held";
    m_browser.MouseUp(b.x + b.w / 2, b.y + b.h / 2);
    EXPECT_EQ(WaitValue(value, "1\n"), "1\n") << "the key stays pressed";
    Stop(unit);
}

// The page itself lets go when it is hidden, its socket still open (the
// headless browser never hides a page: the page is told it is hidden).
TEST_F(ViewBrowser, AHiddenPageLetsItsHeldKeyGo)
{
    UnitProcess unit = StartAll({"--at", "25"});
    const std::string value = "/sys/class/gpio/gpio99/value";
    const Box b = BoxOf("#keys button:nth-child(4)");
    ASSERT_GT(b.w, 0);
    m_browser.MouseDown(b.x + b.w / 2, b.y + b.h / 2);
    ASSERT_EQ(WaitValue(value, "0\n"), "0\n") << "the key is not down";
    std::string err;
    m_browser.Eval("Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
                   "Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});"
                   "document.dispatchEvent(new Event('visibilitychange'));",
                   &err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(WaitValue(value, "1\n"), "1\n") << "the key stays pressed";
    EXPECT_TRUE(WaitNote(true)) << "the page's socket went: " << Note();
    m_browser.MouseUp(b.x + b.w / 2, b.y + b.h / 2);
    Stop(unit);
}

// A browser ends a socket on a text frame that is not UTF-8: a stick's name
// that is not, and an echo cut inside a character, leave the page's socket
// open.
TEST_F(ViewBrowser, AStickNameThatIsNotUtf8AndAnEchoCutInsideACharacterLeaveThePageConnected)
{
    UnitProcess unit = StartAll({"--at", "25"});
    EXPECT_TRUE(WaitStatus("USB stick out")) << StatusLine();
    std::string err;
    ASSERT_EQ(m_browser.Eval("window.testSocket = socket; true", &err), true) << err;

    // an unknown command of 39 x and an é: its echo is cut before the é
    const std::string x39(39, 'x'), echo = "unknown command '" + x39 + "'";
    ASSERT_EQ(m_browser.Eval("send('" + x39 + "\\u00e9')", &err), true) << err;
    const std::string message = "document.getElementById('message').textContent";
    const U64 deadline = CanTestNowMs() + kPageMs;
    while (m_browser.Eval(message).dump().find(echo) == std::string::npos && CanTestNowMs() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_NE(m_browser.Eval(message).dump().find(echo), std::string::npos) << m_browser.Eval(message).dump();

    // a stick named with a byte that is not UTF-8: shown with U+FFFD
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert", "st\xffick"}), 0);
    EXPECT_TRUE(WaitStatus("USB stick in (st\xef\xbf\xbdick)")) << StatusLine();
    std::this_thread::sleep_for(1000ms);  // statuses on their way
    EXPECT_TRUE(WaitNote(true)) << Note();
    EXPECT_EQ(m_browser.Eval("socket === testSocket"), true) << "the page's socket was closed: " << Note();
    EXPECT_EQ(RunUnitsim({"usb", root.Path(), "remove"}), 0);
    Stop(unit);
}

TEST_F(ViewBrowser, TheTouchUnitsScreenIsShownAtItsOwnSizePixelForPixel)
{
    // an 800x480 root, its shown buffer painted as stripes of every colour
    const std::string touch = root.Path() + "/touch";
    ASSERT_EQ(RunUnitsim({"init", "--touch", touch}), 0);
    constexpr U32 kW = 800, kH = 480;
    std::vector<U16> px((size_t)kW * kH);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = (U16)((i % kW) * 81 + (i / kW) * 7);
    FILE *fb = fopen((touch + "/dev/fb0").c_str(), "r+b");
    ASSERT_NE(fb, nullptr);
    ASSERT_EQ(fwrite(px.data(), 2, px.size(), fb), px.size());
    fclose(fb);
    ASSERT_TRUE(StartPanning(touch));
    StartViewAndPage(touch, 1800, 1200);
    EXPECT_TRUE(PageShowsTheUnitsScreen(2, touch)) << "at 2x";
    Press("#small", kClickTime);
    EXPECT_TRUE(PageShowsTheUnitsScreen(1, touch)) << "at 1x";
    StopPanning();
}

TEST_F(ViewBrowser, AStillUnitsPageSaysHowOldItsNewestPictureIs)
{
    // panned as a running unit pans until the page is live, then no more
    ASSERT_TRUE(StartPanning(root.Path()));
    StartViewAndPage(root.Path());
    StopPanning();
    const U64 stopped = CanTestNowMs();
    // the note counts the seconds since the last pan (a status every 0.5 s)
    for (const int seconds : {3, 6}) {
        while (CanTestNowMs() < stopped + 1000 * (U64)seconds + 500)
            std::this_thread::sleep_for(20ms);
        const std::string note = Note();
        const size_t at = note.find("no new picture for ");
        ASSERT_NE(at, std::string::npos) << note;
        const int shown = atoi(note.c_str() + at + 19);
        EXPECT_GE(shown, seconds - 1) << note;
        EXPECT_LE(shown, seconds) << note;
    }
}

TEST_F(ViewBrowser, AnotherLocalSitesPageFramingTheViewFortyTimesDoesNotStopIt)
{
    UnitProcess unit = StartAll({});
    // a page on another port of 127.0.0.1 (the same site for the browser)
    // frames the view's page, picture and socket 40 times and opens its
    // socket from script 8 times to press a key, and again every second
    const std::string page = R"(<!DOCTYPE html><title>another page</title><script>
const VIEW = ")" + m_view.url + R"(";
const PATHS = ["socket", "screen.png", "", "socket", "favicon.ico", "socket", "screen.png", "socket"];
const frames = [];
for (let i = 0; i < 40; ++i) {
  const f = document.createElement("iframe");
  f.src = VIEW + PATHS[i % PATHS.length];
  document.documentElement.appendChild(f);
  frames.push(f);
}
let round = 0;
const press = () => {
  for (let i = 0; i < 8; ++i) {
    const ws = new WebSocket(VIEW.replace("http:", "ws:") + "socket");
    ws.onopen = () => ws.send("key 68 down");
  }
};
press();
setInterval(() => { ++round; frames.forEach((f, i) => { f.src = VIEW + PATHS[i % PATHS.length] + "?" + round; }); press(); }, 1000);
</script>)";
    OtherSite other;
    ASSERT_TRUE(OtherSiteStart(&other, page));
    const json tab = m_browser.Call("Target.createTarget",
                                    {{"url", "http://127.0.0.1:" + std::to_string(other.port) + "/"}, {"background", true}});
    ASSERT_TRUE(tab.contains("targetId")) << tab.dump();
    const U64 deadline = CanTestNowMs() + kPageMs;
    while (other.served == 0 && CanTestNowMs() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_GT(other.served, 0u) << "the browser did not load the other page";
    std::this_thread::sleep_for(1000ms);  // its frames are on their way

    // the open page keeps up, and a page loaded now does too
    CountPictures();
    std::this_thread::sleep_for(std::chrono::milliseconds((int)(kMeasureS * 1000)));
    const size_t open = Pictures().size();
    EXPECT_TRUE(OpenPage()) << "a page loaded beside the other one";
    CountPictures();
    std::this_thread::sleep_for(std::chrono::milliseconds((int)(kMeasureS * 1000)));
    const size_t reloaded = Pictures().size();
    printf("beside another site's 40 frames: %zu and %zu pictures in %.0f s\n", open, reloaded, kMeasureS);
    EXPECT_GE(open, (size_t)(2 * kMeasureS)) << "the open page";
    EXPECT_GE(reloaded, (size_t)(2 * kMeasureS)) << "the page loaded later";
    // nothing the frames and sockets asked for pressed a key
    EXPECT_EQ(root.Read("/sys/class/gpio/gpio68/value"), "1\n");
    // the icon is one the browser reads
    EXPECT_EQ(m_browser.Eval("new Promise(done => { const i = new Image(); i.onload = () => done(i.naturalWidth); "
                             "i.onerror = () => done(-1); i.src = 'favicon.ico'; })"),
              32);
    m_browser.Call("Target.closeTarget", {{"targetId", tab["targetId"]}});
    OtherSiteStop(&other);
    Stop(unit);
}

TEST_F(ViewBrowser, SixHundredClientsSendingAByteASecondLeaveThePageLoadingAndUpdating)
{
    UnitProcess unit = StartUnitAndView({});
    SlowClients slow;
    SlowClientsStart(&slow, m_view.port, 600);
    std::this_thread::sleep_for(3000ms);  // all connected and dribbling
    std::string err;
    ASSERT_TRUE(m_browser.Start(&err)) << err;
    EXPECT_TRUE(OpenPage()) << "with 600 slow clients";
    CountPictures();
    std::this_thread::sleep_for(std::chrono::milliseconds((int)(kMeasureS * 1000)));
    const size_t pictures = Pictures().size();
    printf("beside 600 slow clients (%u of their connections ended so far): %zu pictures in %.0f s\n",
           slow.ended.load(), pictures, kMeasureS);
    EXPECT_GE(pictures, (size_t)(2 * kMeasureS));
    // its status comes over its socket too
    EXPECT_EQ(m_browser.Eval("document.getElementById('status').classList.contains('stale')"), false)
        << StatusLine();
    SlowClientsStop(&slow);
    Stop(unit);
}
