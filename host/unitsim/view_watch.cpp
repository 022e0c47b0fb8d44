// What the live view watches on a unit root: the pictures while a page is
// open (a new one when the pan record moved and the shown buffer's pixels
// differ from the last one announced, at most 30 a second), the status line's values, and each
// CAN bus's frames per second as a read-only client of the hub.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "commands.h"
#include "host/layer/fb_standin.h"
#include "host/layer/png_file.h"
#include "host/layer/socketcand_client.h"
#include "host/layer/watchdog_record.h"
#include "view.h"

namespace {

// ---- constants -------------------------------------------------------------------

constexpr U64 kMs = 1000000ull;
constexpr int kPanPollMs = 10;  // a pan is seen within this
constexpr U64 kPanReopenNs = 1000 * kMs;
constexpr U64 kPictureGapNs = 1000000000ull / VIEW_MAX_PICTURES_PER_SECOND;
constexpr U64 kStatusGapNs = 500 * kMs;
constexpr U64 kCanRetryNs = 1000 * kMs;
constexpr U32 kCanGreetMs = 500;
constexpr int kCanPollMs = 100;
// Frames wait this long in the socket: about 50 kB at most, at the hub's
// 21000 frames a second of no data, within a socket's buffer.
constexpr int kCanBatchMs = 100;
constexpr const char *kBuses[] = {"can0", "can1"};
constexpr size_t kBusCount = sizeof kBuses / sizeof kBuses[0];

// ---- state -----------------------------------------------------------------------

std::mutex m_lock;  // guards the picture and the status below
std::string m_root;
void (*m_onNews)(void) = nullptr;

U64 m_pictureSeq = 0;
U32 m_picturePans = 0;
std::vector<U16> m_picturePixels;
std::shared_ptr<const std::vector<U8>> m_picturePng;  // its PNG

U64 m_statusSeq = 0;
std::string m_status;

std::atomic<int> m_openPages{0};
std::atomic<bool> m_isStopping{false};
std::thread m_watchThread;
std::thread m_canThread;
std::atomic<int> m_canFps[kBusCount];
std::atomic<bool> m_canUp[kBusCount];

// ---- helpers ----------------------------------------------------------------------

U64 NowNs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (U64)ts.tv_sec * 1000000000ull + (U64)ts.tv_nsec;
}

// A small file of the root, "" when it cannot be read.
std::string ReadSmall(const std::string &rel)
{
    std::string text;
    FILE *f = fopen((m_root + "/" + rel).c_str(), "r");
    if (f == nullptr)
        return text;
    char buf[256];
    size_t n = fread(buf, 1, sizeof buf, f);
    fclose(f);
    text.assign(buf, n);
    return text;
}

// A brightness file's number, -1 when it holds none.
int Brightness(const char *led)
{
    const std::string text = ReadSmall(std::string("sys/class/leds/") + led + "/brightness");
    int v = -1;
    return sscanf(text.c_str(), "%d", &v) == 1 ? v : -1;
}

// The stick in the root: the one the mount service serves ("<pid> <ticks>
// <NAME>" in run/usb-service) while its folder is under media; "" for none.
std::string StickIn(void)
{
    std::string name;
    long pid = 0;
    unsigned long long ticks = 0;
    if (!UnitsimReadServiceRecord(m_root, &pid, &ticks, &name))
        return "";
    struct stat st;
    const std::string dir = m_root + "/media/" + name;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? name : "";
}

// Whole seconds since the pan record was last written (the newest
// picture's pan), so the status changes at most once a second for it;
// "null" without a record.
std::string PictureAge(void)
{
    struct stat st;
    if (stat((m_root + FB_STANDIN_PAN).c_str(), &st) != 0)
        return "null";
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const long long ns = ((long long)now.tv_sec - (long long)st.st_mtim.tv_sec) * 1000000000LL +
                         ((long long)now.tv_nsec - (long long)st.st_mtim.tv_nsec);
    return std::to_string(ns < 0 ? 0 : ns / 1000000000LL);
}

std::string BuildStatus(bool isRunning)
{
    std::string s = std::string("{\"running\":") + (isRunning ? "true" : "false");
    s += ",\"picture_age\":" + PictureAge();
    s += ",\"keyled\":" + std::to_string(Brightness("keyled-pwm"));
    s += ",\"lcdled\":" + std::to_string(Brightness("lcdled-pwm"));
    s += ",\"buzzer\":" + std::to_string(Brightness("buzzer-pwm"));
    WatchdogRecord r = {};
    char wd[200];
    if (WatchdogRecordRead((m_root + "/dev/watchdog").c_str(), &r)) {
        char age[32] = "null";
        if (r.lastKeepaliveNs > 0) {
            const double a = ((double)NowNs() - (double)r.lastKeepaliveNs) / 1e9;
            snprintf(age, sizeof age, "%.1f", a < 0 ? 0.0 : a);  // tenths: the line changes no faster
        }
        snprintf(wd, sizeof wd,
                 "{\"found\":true,\"timeout\":%" PRId32 ",\"enabled\":%s,\"age\":%s,\"magic_close\":%s}",
                 r.timeout, r.enabled ? "true" : "false", age, r.magicClose ? "true" : "false");
    } else {
        snprintf(wd, sizeof wd, "{\"found\":false}");
    }
    s += std::string(",\"watchdog\":") + wd + ",\"can\":[";
    for (size_t i = 0; i < kBusCount; ++i) {
        s += std::string(i ? "," : "") + "{\"bus\":\"" + kBuses[i] + "\",\"connected\":" +
             (m_canUp[i] ? "true" : "false") + ",\"fps\":" + std::to_string(m_canFps[i].load()) + "}";
    }
    const std::string stick = StickIn();
    s += "],\"usb\":" + (stick.empty() ? std::string("null") : ViewJsonString(stick)) + "}";
    return s;
}

// Reads the shown buffer; when it differs from the picture announced last
// it becomes the new one (encoded here, before it is announced, so that the
// page's fetch finds it ready). TRUE for a new picture.
bool TakePicture(std::vector<U16> *pPixels, U32 pans)
{
    U32 w = 0, h = 0;
    // only this thread writes the picture: it reads it without the lock
    if (!FbStandInReadShown(m_root, pPixels, &w, &h, nullptr) || *pPixels == m_picturePixels)
        return false;
    auto png = std::make_shared<std::vector<U8>>();
    if (!PngEncodeRgb565(pPixels->data(), w, h, png.get(), nullptr))
        png.reset();  // made when asked for
    std::lock_guard<std::mutex> hold(m_lock);
    m_picturePixels.swap(*pPixels);
    m_picturePng = png;
    m_picturePans = pans;
    ++m_pictureSeq;
    return true;
}

void WatchLoop(void)
{
    U32 lastY = 0, lastPans = 0;
    bool isPanKnown = false;
    bool isPending = false;  // the pan moved since the last look at the pixels
    bool isWatched = false;  // a page is open
    U64 lastPanNs = 0, nextPictureNs = 0, lastStatusNs = 0;
    std::vector<U16> pixels;
    int panFd = -1;
    U64 panOpenedNs = 0;
    while (!m_isStopping) {
        const U64 now = NowNs();
        // the record stays open between looks; opened anew each second, so
        // a root laid out again is followed
        if (panFd < 0 || now - panOpenedNs >= kPanReopenNs) {
            if (panFd >= 0)
                close(panFd);
            panFd = open((m_root + FB_STANDIN_PAN).c_str(), O_RDONLY | O_CLOEXEC);
            panOpenedNs = now;
        }
        U32 y = 0, pans = 0;
        if (panFd >= 0 && FbStandInReadPanAt(panFd, &y, &pans) && (!isPanKnown || y != lastY || pans != lastPans)) {
            // the first look counts as a move, so the page gets a first picture
            if (isPanKnown)
                lastPanNs = now;
            isPanKnown = true;
            lastY = y;
            lastPans = pans;
            isPending = true;
        }
        if (isWatched != (m_openPages > 0)) {
            // the first page gets the picture of now; without pages none is kept
            isWatched = !isWatched;
            isPending = isWatched;
            std::lock_guard<std::mutex> hold(m_lock);
            m_picturePixels.clear();
            m_picturePng.reset();
        }
        bool isNews = false;
        if (isWatched && isPending && now >= nextPictureNs) {
            isPending = false;
            if (TakePicture(&pixels, lastPans)) {
                // 30 a second on average while the picture keeps changing
                nextPictureNs = now - nextPictureNs < kPictureGapNs ? nextPictureNs + kPictureGapNs
                                                                    : now + kPictureGapNs;
                isNews = true;
            }
        }
        if (now - lastStatusNs >= kStatusGapNs) {
            lastStatusNs = now;
            const bool isRunning = lastPanNs != 0 && now - lastPanNs < (U64)VIEW_STILL_MS * kMs;
            std::string status = BuildStatus(isRunning);
            std::lock_guard<std::mutex> hold(m_lock);
            if (status != m_status) {
                m_status.swap(status);
                ++m_statusSeq;
                isNews = true;
            }
        }
        if (isNews)
            m_onNews();
        U64 sleepNs = kPanPollMs * kMs;
        if (isWatched && isPending && nextPictureNs > now && nextPictureNs - now < sleepNs)
            sleepNs = nextPictureNs - now;  // the pending picture goes out on time
        usleep((useconds_t)(sleepNs / 1000));
    }
    if (panFd >= 0)
        close(panFd);
}

// ---- CAN --------------------------------------------------------------------------

struct BUS_T {
    int fd = -1;
    SOCKETCAND_RX_T rx;
    U64 lastTryNs = 0;
    U64 frames = 0;
};

void CanLoop(void)
{
    BUS_T buses[kBusCount];
    SOCKETCAND_ADDRESS_T address;
    const bool hasServer = SocketcandServerAddress(&address);  // a malformed one was reported once
    U64 windowNs = NowNs();
    while (!m_isStopping) {
        const U64 now = NowNs();
        struct pollfd pfd[kBusCount];
        for (size_t i = 0; i < kBusCount; ++i) {
            BUS_T &b = buses[i];
            if (b.fd < 0 && hasServer && now - b.lastTryNs >= kCanRetryNs) {
                b.lastTryNs = now;
                SocketcandRxReset(&b.rx);
                b.fd = SocketcandOpenBus(kBuses[i], TRUE, &b.rx, kCanGreetMs);
            }
            m_canUp[i] = b.fd >= 0;
            pfd[i] = {b.fd, POLLIN, 0};  // a negative fd is skipped
        }
        // the frames are counted in batches: a wake-up per frame would cost
        // more than the rest of the view
        usleep(kCanBatchMs * 1000);
        poll(pfd, kBusCount, kCanPollMs);
        for (size_t i = 0; i < kBusCount; ++i) {
            BUS_T &b = buses[i];
            if (b.fd < 0 || pfd[i].revents == 0)
                continue;
            for (;;) {
                const ssize_t n = SocketcandRxFill(b.fd, &b.rx, 0);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                    close(b.fd);  // the hub went; dialled again later
                    b.fd = -1;
                    break;
                }
                SOCKETCAND_MSG_T msg;
                while (SocketcandRxNext(&b.rx, &msg))
                    b.frames += msg.kind == SOCKETCAND_FRAME;
                if (n < 0)
                    break;  // all read
            }
        }
        const U64 end = NowNs();
        if (end - windowNs >= 1000 * kMs) {
            for (size_t i = 0; i < kBusCount; ++i) {
                m_canFps[i] = buses[i].fd < 0 ? 0 : (int)((double)buses[i].frames * 1e9 / (double)(end - windowNs) + 0.5);
                buses[i].frames = 0;
            }
            windowNs = end;
        }
    }
    for (BUS_T &b : buses)
        if (b.fd >= 0)
            close(b.fd);
}

}  // namespace

BOOL ViewWatchStart(const std::string &root, void (*onNews)(void), std::string *err)
{
    FbStandInInfo info;
    if (!FbStandInReadInfo(root, &info, err))
        return FALSE;
    m_root = root;
    m_onNews = onNews;
    m_isStopping = false;
    for (size_t i = 0; i < kBusCount; ++i) {
        m_canFps[i] = 0;
        m_canUp[i] = false;
    }
    m_status = BuildStatus(false);
    m_statusSeq = 1;
    m_watchThread = std::thread(WatchLoop);
    m_canThread = std::thread(CanLoop);
    return TRUE;
}

void ViewWatchStop(void)
{
    m_isStopping = true;
    if (m_watchThread.joinable())
        m_watchThread.join();
    if (m_canThread.joinable())
        m_canThread.join();
}

void ViewWatchPageOpened(void)
{
    ++m_openPages;
}

void ViewWatchPageClosed(void)
{
    --m_openPages;
}

U64 ViewWatchPicture(std::shared_ptr<const std::vector<U8>> *pPng, U32 *pPans)
{
    std::lock_guard<std::mutex> hold(m_lock);
    *pPng = m_picturePng;
    *pPans = m_picturePans;
    return m_pictureSeq;
}

U64 ViewWatchStatus(std::string *pJson)
{
    std::lock_guard<std::mutex> hold(m_lock);
    *pJson = m_status;
    return m_statusSeq;
}

BOOL ViewWatchScreenPng(std::shared_ptr<const std::vector<U8>> *pPng, U32 *pPans, std::string *err)
{
    U32 y = 0, pans = 0, w = 0, h = 0;
    std::vector<U16> pixels;
    if (!FbStandInReadPan(m_root, &y, &pans, err) || !FbStandInReadShown(m_root, &pixels, &w, &h, err))
        return FALSE;
    {
        // the picture announced last is encoded once, however many ask for it
        std::lock_guard<std::mutex> hold(m_lock);
        if (pixels == m_picturePixels && m_picturePng) {
            *pPng = m_picturePng;
            *pPans = m_picturePans;
            return TRUE;
        }
    }
    auto png = std::make_shared<std::vector<U8>>();
    if (!PngEncodeRgb565(pixels.data(), w, h, png.get(), err))
        return FALSE;
    std::lock_guard<std::mutex> hold(m_lock);
    *pPans = pans;
    if (pixels == m_picturePixels) {
        m_picturePng = png;
        *pPans = m_picturePans;
    }
    *pPng = png;
    return TRUE;
}
