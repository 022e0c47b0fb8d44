// The page's WebSocket: one per open page, everything the page needs.
//
//   server -> page  binary: a picture, "SEQ PANS" as two big-endian U32,
//                           then the PNG of `unitsim screenshot`
//                   text:   {"kind":"status","status":STATUS} (the status
//                           JSON of the watch), {"kind":"answer","ok":B,
//                           "text":"..."} (a change that went wrong, the
//                           stick's outcome, the keys of a mute page let
//                           go; ok and "" once it speaks again)
//   page -> server  text:   "key GPIO down|up", "usb insert|remove",
//                           "shown SEQ" (the picture is on the screen),
//                           "alive" (the page's script runs)
//
// A page has one picture in flight: the next goes once it says "shown",
// and only the newest picture then, so a slow page holds nobody back. The
// handshake is answered through libmicrohttpd's upgrade; from then on this
// file's thread owns the socket (non-blocking, polled) and ends it with
// MHD_upgrade_action(CLOSE). Beyond kMaxPages pages a socket is accepted
// and closed at once with 1013 and the reason, which the page shows. The
// keys a page pressed are let go when its socket ends, unless another page
// (of this view or another of the root: view_keys.cpp) still holds them; a
// key's value file is written only when its state changes.
//
// Each turn takes at most kFramesPerTurn frames from each page, in turn, so
// no page waits for another's input; a page with frames left is taken again
// at once. A page whose output (besides its picture) stays above
// VIEW_MAX_QUEUED is not read and, after kOverNs, closed with 1008. Each page
// is pinged every kPingNs; one that sends no whole frame for kSilentNs after
// a ping went out has its keys let go and is closed with 1008. The silence
// counts from when the ping has left the socket's send queue (a picture may
// be in it before the ping): while it has not, a queue that goes down is a
// page that reads. A browser answers pings without the page, so the page's
// script says "alive" every half second: a page whose script sends no
// message for kMuteNs has its keys let go, its socket left open (and told
// so, until it speaks again).
#include <fcntl.h>
#include <linux/sockios.h>
#include <microhttpd.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "host/layer/unit_root_layout.h"
#include "view.h"

extern char **environ;

namespace {

// ---- constants -------------------------------------------------------------------

// Pages served at once; the next ones are closed with kTryAgainLater.
constexpr size_t kMaxPages = 32;
// Sockets held at all: the pages and those being refused.
constexpr size_t kMaxSockets = kMaxPages + 16;
constexpr U64 kCloseWaitNs = 1000000000ull;
constexpr size_t kFramesPerTurn = 8;
// Taken from a page once its socket ended: its last commands and its close.
constexpr size_t kFramesAtEnd = 64;
constexpr U64 kPingNs = 1000000000ull;
constexpr U64 kSilentNs = 3000000000ull;  // after a ping went out
constexpr U64 kMuteNs = 3000000000ull;    // no message from the page's script
constexpr U64 kOverNs = 3000000000ull;    // above VIEW_MAX_QUEUED
constexpr U64 kSweepNs = 1000000000ull;  // the records of views gone
constexpr int kPollMs = 250;
constexpr size_t kMaxToolOutput = 4096;
constexpr size_t kKeyCount = sizeof UNIT_KEY_GPIOS / sizeof UNIT_KEY_GPIOS[0];

constexpr unsigned kGoingAway = 1001, kPolicy = 1008, kTryAgainLater = 1013;
constexpr const char *kGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// ---- types -----------------------------------------------------------------------

struct PAGE_T {
    bool isUsed = false;
    bool isCounted = false;  // one of the kMaxPages (not refused)
    bool isShutDown = false;
    U64 closeDeadlineNs = 0;  // set once our close is queued
    U32 id = 0;  // tells a page from a later one in the same slot
    int fd = -1;
    MHD_UpgradeResponseHandle *urh = nullptr;
    VIEW_LINK_T link;
    bool hasMore = false;  // whole frames left in link.in past the turn's budget
    U64 statusSeq = 0;
    U64 pictureSeq = 0;       // the picture sent last
    bool isPictureInFlight = false;
    std::array<bool, kKeyCount> keys{};  // the keys this page holds down
    U64 pingDueNs = 0;      // the next ping
    size_t pingEnd = 0;     // where our ping ends in link.out (0: none waiting)
    U64 silentSinceNs = 0;  // a ping went out since the page's last whole frame (0: none)
    U64 sent = 0;           // bytes handed to the kernel
    U64 pingSentEnd = 0;    // of sent, the end of the last ping in the send queue (0: none)
    U64 acked = 0;          // of sent, what had left the send queue at the last look
    U64 saidNs = 0;         // the page's script last sent a message
    bool isMuteSaid = false;  // told its keys were let go for its silence
    U64 overSinceNs = 0;    // above VIEW_MAX_QUEUED since (0: not)
};

struct USB_JOB_T {
    U32 pageId = 0;
    std::string what;
    bool isDone = false;
    bool ok = false;
    std::string output;
};

// ---- state -----------------------------------------------------------------------

std::string m_root;
std::string m_exe;  // this program, for `unitsim usb`
std::atomic<bool> m_isStopping{false};
// Made once and kept: the watch may still bring news while the sockets stop.
std::atomic<int> m_wakeFd{-1};
std::thread m_thread;

std::mutex m_lock;  // guards the pages and the stick's job
std::array<PAGE_T, kMaxSockets> m_pages;
U32 m_nextId = 1;
USB_JOB_T m_usbJob;
bool m_isUsbBusy = false;
std::thread m_usbThread;

// ---- helpers ----------------------------------------------------------------------

U64 NowNs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (U64)ts.tv_sec * 1000000000ull + (U64)ts.tv_nsec;
}

void Wake(void)
{
    const uint64_t one = 1;
    if (write(m_wakeFd, &one, sizeof one) < 0) {
        // already pending: the thread wakes anyway
    }
}

// SHA-1 of a short text (the handshake's key and the fixed GUID).
std::array<U8, 20> Sha1(const std::string &text)
{
    U32 h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    std::string m = text;
    m += (char)0x80;
    while (m.size() % 64 != 56)
        m += '\0';
    const U64 bits = (U64)text.size() * 8;
    for (int i = 7; i >= 0; --i)
        m += (char)(U8)(bits >> (i * 8));
    auto rol = [](U32 v, int n) { return (v << n) | (v >> (32 - n)); };
    for (size_t at = 0; at < m.size(); at += 64) {
        U32 w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = (U32)(U8)m[at + i * 4] << 24 | (U32)(U8)m[at + i * 4 + 1] << 16 | (U32)(U8)m[at + i * 4 + 2] << 8 |
                   (U32)(U8)m[at + i * 4 + 3];
        for (int i = 16; i < 80; ++i)
            w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        U32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            U32 f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999u;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1u;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDCu;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6u;
            }
            const U32 t = rol(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rol(b, 30);
            b = a;
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    std::array<U8, 20> out;
    for (int i = 0; i < 20; ++i)
        out[(size_t)i] = (U8)(h[i / 4] >> (24 - (i % 4) * 8));
    return out;
}

std::string Base64(const U8 *data, size_t n)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < n; i += 3) {
        const U32 v = (U32)data[i] << 16 | (i + 1 < n ? (U32)data[i + 1] << 8 : 0) | (i + 2 < n ? data[i + 2] : 0);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < n ? alphabet[(v >> 6) & 63] : '=';
        out += i + 2 < n ? alphabet[v & 63] : '=';
    }
    return out;
}

// A key a client may send: 16 bytes in base64.
bool IsSocketKey(const char *key)
{
    if (key == nullptr || strlen(key) != 24 || strcmp(key + 22, "==") != 0)
        return false;
    for (int i = 0; i < 22; ++i)
        if (!isalnum((unsigned char)key[i]) && key[i] != '+' && key[i] != '/')
            return false;
    return true;
}

// Whether a comma-separated header holds token (in any case).
bool HasToken(const char *header, const char *token)
{
    if (header == nullptr)
        return false;
    const size_t n = strlen(token);
    for (const char *p = header; *p != '\0';) {
        while (*p == ' ' || *p == '\t' || *p == ',')
            ++p;
        const char *end = p;
        while (*end != '\0' && *end != ',')
            ++end;
        const char *last = end;
        while (last > p && (last[-1] == ' ' || last[-1] == '\t'))
            --last;
        if ((size_t)(last - p) == n && strncasecmp(p, token, n) == 0)
            return true;
        p = end;
    }
    return false;
}

void AppendAnswer(PAGE_T &p, bool ok, const std::string &text)
{
    const std::string json =
        std::string("{\"kind\":\"answer\",\"ok\":") + (ok ? "true" : "false") + ",\"text\":" + ViewJsonString(text) + "}";
    if (!p.link.isClosing)
        ViewFrameAppend(&p.link.queue, VIEW_OP_TEXT, json.data(), json.size());
}

// Whether any page holds key k down.
bool IsKeyHeld(size_t k)
{
    bool isHeld = false;
    for (const PAGE_T &o : m_pages)
        isHeld = isHeld || (o.isUsed && o.keys[k]);
    return isHeld;
}

// Page p holds key k down or not; its value file is written when that
// changes whether the key is down in any view. FALSE when it could not be
// written.
bool HoldKey(PAGE_T &p, size_t k, bool isDown)
{
    const bool wasHeld = IsKeyHeld(k);
    p.keys[k] = isDown;
    const bool isHeld = IsKeyHeld(k);
    return wasHeld == isHeld || ViewKeysHold(k, isHeld);
}

// The page's keys go up (unless another page holds them); whether it held
// any.
bool ReleaseKeys(PAGE_T &p)
{
    bool isAny = false;
    for (size_t k = 0; k < kKeyCount; ++k)
        if (p.keys[k]) {
            HoldKey(p, k, false);
            isAny = true;
        }
    return isAny;
}

// The page's socket ends; its buffers go with it.
void Finish(PAGE_T &p)
{
    ReleaseKeys(p);
    if (p.isCounted)
        ViewWatchPageClosed();
    shutdown(p.fd, SHUT_RDWR);  // ended now, whenever libmicrohttpd closes it
    MHD_upgrade_action(p.urh, MHD_UPGRADE_ACTION_CLOSE);
    PAGE_T gone;
    std::swap(p, gone);
}

// ---- the stick --------------------------------------------------------------------

// `unitsim usb ROOT insert|remove`: its exit status and what it printed.
int RunUsb(const std::string &what, std::string *output)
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
    const char *argv[] = {m_exe.c_str(), "usb", m_root.c_str(), what.c_str(), nullptr};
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
    if (output->size() > kMaxToolOutput)
        output->resize(ViewCutUtf8(*output, kMaxToolOutput));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void UsbLoop(void)
{
    std::string what;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        what = m_usbJob.what;
    }
    std::string output;
    const int status = RunUsb(what, &output);
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    std::lock_guard<std::mutex> hold(m_lock);
    m_usbJob.ok = status == 0;
    m_usbJob.output = output;
    m_usbJob.isDone = true;
    Wake();
}

// Its outcome to the page that asked (under m_lock).
void DeliverUsb(void)
{
    if (!m_isUsbBusy || !m_usbJob.isDone)
        return;
    m_usbThread.join();
    m_isUsbBusy = false;
    for (PAGE_T &p : m_pages)
        if (p.isUsed && p.id == m_usbJob.pageId)
            AppendAnswer(p, m_usbJob.ok, m_usbJob.output);
}

// ---- the page's messages ------------------------------------------------------------

// Copies the next word of *pText into word (size bytes with its NUL), cut
// between characters, and takes the whole word from *pText; words are split
// by white space, as sscanf's %s splits them. FALSE when none is left.
bool TakeWord(std::string_view *pText, char *word, size_t size)
{
    const std::string_view t = *pText;
    size_t at = 0;
    while (at < t.size() && isspace((unsigned char)t[at]))
        ++at;
    size_t end = at;
    while (end < t.size() && !isspace((unsigned char)t[end]))
        ++end;
    const std::string_view whole = t.substr(at, end - at);
    const size_t n = ViewCutUtf8(whole, size - 1);
    memcpy(word, whole.data(), n);
    word[n] = '\0';
    pText->remove_prefix(end);
    return n > 0;
}

void Command(PAGE_T &p, const std::string &text)
{
    char word[16] = "", arg[32] = "", action[16] = "";
    std::string_view rest(text.c_str());  // up to a NUL
    int n = TakeWord(&rest, word, sizeof word);
    n += TakeWord(&rest, arg, sizeof arg);
    n += TakeWord(&rest, action, sizeof action);
    if (strcmp(word, "alive") == 0 && n == 1)
        return;  // the page's script runs
    if (strcmp(word, "shown") == 0 && n == 2) {
        if (strtoull(arg, nullptr, 10) == p.pictureSeq)
            p.isPictureInFlight = false;
        return;
    }
    if (strcmp(word, "key") == 0 && n >= 2) {
        size_t k = kKeyCount;
        for (size_t i = 0; i < kKeyCount; ++i)
            if (std::to_string(UNIT_KEY_GPIOS[i]) == arg)
                k = i;
        if (k == kKeyCount) {
            AppendAnswer(p, false, std::string("no key '") + arg + "' (keys: 68 69 71 99 70)");
            return;
        }
        const bool isDown = strcmp(action, "down") == 0;
        if (!isDown && strcmp(action, "up") != 0) {
            AppendAnswer(p, false, std::string("a key goes 'down' or 'up', not '") + action + "'");
            return;
        }
        if (!HoldKey(p, k, isDown))
            AppendAnswer(p, false, std::string("cannot write the value of GPIO ") + arg + " under " + m_root);
        return;
    }
    if (strcmp(word, "usb") == 0 && n == 2) {
        if (strcmp(arg, "insert") != 0 && strcmp(arg, "remove") != 0) {
            AppendAnswer(p, false, std::string("the stick can be 'insert'ed or 'remove'd, not '") + arg + "'");
            return;
        }
        if (m_isUsbBusy) {
            AppendAnswer(p, false, "the stick is busy; try again");
            return;
        }
        m_usbJob = USB_JOB_T{};
        m_usbJob.pageId = p.id;
        m_usbJob.what = arg;
        m_isUsbBusy = true;
        m_usbThread = std::thread(UsbLoop);
        return;
    }
    AppendAnswer(p, false, "unknown command '" + text.substr(0, ViewCutUtf8(text, 40)) +
                              "' (key GPIO down|up, usb insert|remove)");
}

void OnMessage(void *page, const std::string &text)
{
    PAGE_T &p = *static_cast<PAGE_T *>(page);
    p.saidNs = NowNs();
    if (p.isMuteSaid) {
        p.isMuteSaid = false;
        AppendAnswer(p, true, "");  // it speaks again: the note goes
    }
    Command(p, text);
}

// Whether the page's input is read: not once its close came, nor while
// its output waits or its input is full.
bool IsReadable(const PAGE_T &p)
{
    return !p.link.isCloseReceived && ViewLinkQueued(p.link) <= VIEW_MAX_QUEUED && p.link.in.size() < VIEW_MAX_INPUT;
}

// Fills the page's output, once the last is written, with what it lacks:
// a ping when due, answers, the status when it changed, the newest picture
// when none is in flight.
void Fill(PAGE_T &p, U64 now)
{
    if (!ViewLinkRefill(&p.link) || p.link.isClosing)
        return;
    std::string &out = p.link.out;
    if (now >= p.pingDueNs) {
        ViewFrameAppend(&out, VIEW_OP_PING, "", 0);
        p.pingEnd = out.size();
        p.pingDueNs = now + kPingNs;
    }
    std::string status;
    const U64 statusSeq = ViewWatchStatus(&status);
    if (statusSeq != p.statusSeq) {
        p.statusSeq = statusSeq;
        const std::string json = "{\"kind\":\"status\",\"status\":" + status + "}";
        ViewFrameAppend(&out, VIEW_OP_TEXT, json.data(), json.size());
    }
    if (p.isPictureInFlight)
        return;
    U32 pans = 0;
    std::shared_ptr<const std::vector<U8>> png;
    const U64 seq = ViewWatchPicture(&png, &pans);
    if (seq == p.pictureSeq || !png)
        return;
    std::string picture(8, '\0');
    for (int i = 0; i < 4; ++i) {
        picture[(size_t)i] = (char)(U8)((U32)seq >> (24 - i * 8));
        picture[(size_t)i + 4] = (char)(U8)(pans >> (24 - i * 8));
    }
    picture.append(reinterpret_cast<const char *>(png->data()), png->size());
    const size_t before = out.size();
    ViewFrameAppend(&out, VIEW_OP_BINARY, picture.data(), picture.size());
    p.link.pictureSize = out.size() - before;
    p.pictureSeq = seq;
    p.isPictureInFlight = true;
}

// Reads what the page sent, one buffer a turn; FALSE when its socket ended.
bool Receive(PAGE_T &p)
{
    char buf[4096];
    const ssize_t n = recv(p.fd, buf, sizeof buf, 0);
    if (n > 0) {
        p.link.in.append(buf, (size_t)n);
        return true;
    }
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

// Writes what it can; FALSE when the socket failed.
bool Send(PAGE_T &p, U64 now)
{
    VIEW_LINK_T &l = p.link;
    for (;;) {
        Fill(p, now);
        if (l.outAt >= l.out.size())
            return true;
        const ssize_t n = send(p.fd, l.out.data() + l.outAt, l.out.size() - l.outAt, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            l.outAt += (size_t)n;
            p.sent += (U64)n;
            if (p.pingEnd != 0 && l.outAt >= p.pingEnd) {
                // the ping is in the send queue: the page's silence counts
                // from now, unless an earlier ping has left it unanswered
                if (p.silentSinceNs == 0 || p.pingSentEnd != 0)
                    p.pingSentEnd = p.sent - (l.outAt - p.pingEnd);
                if (p.silentSinceNs == 0)
                    p.silentSinceNs = now;
                p.pingEnd = 0;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Until the ping has left the send queue, a queue that went down since the
// last look counts the page's silence from now (it reads what came before
// the ping).
void WatchPing(PAGE_T &p, U64 now)
{
    if (p.pingSentEnd == 0)
        return;
    int unsent = 0;
    U64 acked = p.sent;  // no count: taken as gone
    if (ioctl(p.fd, SIOCOUTQ, &unsent) == 0)
        acked = (U64)unsent < p.sent ? p.sent - (U64)unsent : 0;
    if (acked > p.acked)
        p.silentSinceNs = now;
    p.acked = acked;
    if (acked >= p.pingSentEnd)
        p.pingSentEnd = 0;
}

// A page whose output stays above the bound, or that stays silent after a
// ping, is closed; one whose script is mute has its keys let go.
void Watch(PAGE_T &p, U64 now)
{
    WatchPing(p, now);
    if (now >= p.saidNs + kMuteNs && !p.link.isClosing && ReleaseKeys(p)) {
        AppendAnswer(p, false, "the page sent nothing for " + std::to_string(kMuteNs / 1000000000ull) +
                                   " s: its keys were let go");
        p.isMuteSaid = true;
    }
    const size_t queued = ViewLinkQueued(p.link);
    if (queued <= VIEW_MAX_QUEUED) {
        p.overSinceNs = 0;
    } else if (p.overSinceNs == 0) {
        p.overSinceNs = now;
    } else if (now - p.overSinceNs >= kOverNs) {
        ViewLinkClose(&p.link, kPolicy, "the page reads nothing of what it is sent (" + std::to_string(queued) +
                                            " bytes waiting)");
    }
    if (p.overSinceNs == 0 && p.silentSinceNs != 0 && now - p.silentSinceNs >= kSilentNs && !p.link.isClosing) {
        ReleaseKeys(p);
        ViewLinkClose(&p.link, kPolicy, "the page answered no ping for " + std::to_string(kSilentNs / 1000000000ull) + " s");
    }
    if (p.link.isClosing && p.closeDeadlineNs == 0)
        p.closeDeadlineNs = now + kCloseWaitNs;
}

// A page whose socket ended: what it sent before the end is read now, as
// much as its input holds, and its last frames are taken, kFramesAtEnd at
// most (a flood's tail is not played after it). TRUE when its close came:
// ours goes back before the page is finished.
bool TakeLast(PAGE_T &p)
{
    for (size_t before = SIZE_MAX; IsReadable(p) && p.link.in.size() != before;) {
        before = p.link.in.size();
        if (!Receive(p))
            break;
    }
    p.hasMore = ViewLinkTake(&p.link, kFramesAtEnd, OnMessage, &p);
    return p.link.isCloseReceived;
}

// One page's turn: what it sent (a budget of frames), what goes to it, and
// its end.
void Turn(PAGE_T &p, short revents, U64 now)
{
    const bool isEnded = (revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    bool ok = isEnded ? TakeLast(p) : (revents & POLLIN) == 0 || !IsReadable(p) || Receive(p);
    if (ok && !isEnded) {
        const size_t had = p.link.in.size();
        p.hasMore = ViewLinkTake(&p.link, kFramesPerTurn, OnMessage, &p);
        if (p.link.in.size() < had)
            p.silentSinceNs = p.pingSentEnd = 0;  // a whole frame: the page is there
    }
    ok = ok && Send(p, now);
    Watch(p, now);
    const VIEW_LINK_T &l = p.link;
    if (ok && l.isClosing && l.outAt >= l.out.size() && l.queue.empty()) {
        // our close is out: the page's close (or its end) finishes it
        if (l.isCloseReceived || now >= p.closeDeadlineNs) {
            ok = false;
        } else if (!p.isShutDown) {
            p.isShutDown = true;
            shutdown(p.fd, SHUT_WR);
        }
    }
    if (!ok || (l.isClosing && now >= p.closeDeadlineNs))
        Finish(p);
}

void SocketLoop(void)
{
    bool isBusy = false;  // a page has frames left: no wait
    U64 sweepDueNs = 0;
    while (!m_isStopping) {
        struct pollfd pfd[kMaxSockets + 1];
        size_t index[kMaxSockets + 1];
        nfds_t n = 0;
        pfd[n++] = {m_wakeFd, POLLIN, 0};
        {
            std::lock_guard<std::mutex> hold(m_lock);
            for (size_t i = 0; i < kMaxSockets; ++i) {
                const PAGE_T &p = m_pages[i];
                if (p.isUsed) {
                    const bool isWriting = p.link.outAt < p.link.out.size();
                    pfd[n] = {p.fd, (short)((IsReadable(p) ? POLLIN | POLLRDHUP : 0) | (isWriting ? POLLOUT : 0)), 0};
                    index[n++] = i;
                }
            }
        }
        poll(pfd, n, isBusy ? 0 : kPollMs);
        if (pfd[0].revents != 0) {
            uint64_t count;
            if (read(m_wakeFd, &count, sizeof count) < 0) {
                // nothing pending after all
            }
        }
        const U64 now = NowNs();
        std::lock_guard<std::mutex> hold(m_lock);
        if (now >= sweepDueNs) {
            ViewKeysSweep();  // the keys of views gone
            sweepDueNs = now + kSweepNs;
        }
        DeliverUsb();
        for (nfds_t k = 1; k < n; ++k) {
            PAGE_T &p = m_pages[index[k]];
            if (p.isUsed && p.fd == pfd[k].fd)
                Turn(p, pfd[k].revents, now);
        }
        // pages that came since the poll, and news for those that sleep
        isBusy = false;
        for (PAGE_T &p : m_pages) {
            if (p.isUsed && !Send(p, now))
                Finish(p);
            isBusy = isBusy || (p.isUsed && p.hasMore && ViewLinkQueued(p.link) <= VIEW_MAX_QUEUED);
        }
    }
}

// The upgraded socket, handed over by libmicrohttpd (in its thread).
void OnUpgrade(void *, MHD_Connection *, void *, const char *extraIn, size_t extraSize, MHD_socket sock,
               MHD_UpgradeResponseHandle *urh)
{
    std::lock_guard<std::mutex> hold(m_lock);
    PAGE_T *slot = nullptr;
    size_t pages = 0;
    for (PAGE_T &p : m_pages) {
        pages += p.isCounted;
        if (!p.isUsed && slot == nullptr)
            slot = &p;
    }
    if (slot == nullptr || m_isStopping) {
        MHD_upgrade_action(urh, MHD_UPGRADE_ACTION_CLOSE);
        return;
    }
    fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK);
    PAGE_T &p = *slot;
    p = PAGE_T{};
    p.isUsed = true;
    p.id = m_nextId++;
    p.fd = sock;
    p.urh = urh;
    p.link.in.assign(extraIn, extraSize);
    p.pingDueNs = NowNs() + kPingNs;
    p.saidNs = NowNs();
    p.hasMore = true;  // what came with the handshake is taken by the loop
    if (pages >= kMaxPages) {
        ViewLinkClose(&p.link, kTryAgainLater, "too many live views open (" + std::to_string(kMaxPages) + ")");
    } else {
        p.isCounted = true;
        ViewWatchPageOpened();
    }
    Wake();
}

}  // namespace

BOOL ViewSocketStart(const std::string &root, std::string *err)
{
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        *err = std::string("/proc/self/exe: ") + strerror(errno);
        return FALSE;
    }
    m_exe.assign(exe, (size_t)n);
    m_root = root;
    if (m_wakeFd < 0)
        m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        *err = std::string("eventfd: ") + strerror(errno);
        return FALSE;
    }
    ViewKeysStart(root);
    m_isStopping = false;
    m_thread = std::thread(SocketLoop);
    return TRUE;
}

void ViewSocketNews(void)
{
    if (m_wakeFd >= 0)
        Wake();
}

void ViewSocketStop(void)
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_isStopping = true;
    }
    Wake();
    m_thread.join();
    if (m_usbThread.joinable())
        m_usbThread.join();
    std::lock_guard<std::mutex> hold(m_lock);
    for (PAGE_T &p : m_pages)
        if (p.isUsed) {
            ViewLinkClose(&p.link, kGoingAway, "the view server stops");
            Send(p, NowNs());
            Finish(p);
        }
    ViewKeysStop();
}

MHD_Response *ViewSocketHandshake(MHD_Connection *conn, unsigned *pStatus, std::string *pError)
{
    const char *upgrade = MHD_lookup_connection_value(conn, MHD_HEADER_KIND, "Upgrade");
    const char *connection = MHD_lookup_connection_value(conn, MHD_HEADER_KIND, "Connection");
    const char *version = MHD_lookup_connection_value(conn, MHD_HEADER_KIND, "Sec-WebSocket-Version");
    const char *key = MHD_lookup_connection_value(conn, MHD_HEADER_KIND, "Sec-WebSocket-Key");
    if (!HasToken(upgrade, "websocket") || !HasToken(connection, "upgrade")) {
        *pStatus = MHD_HTTP_UPGRADE_REQUIRED;
        *pError = "this is the page's WebSocket (Upgrade: websocket)";
        return nullptr;
    }
    if (version == nullptr || strcmp(version, "13") != 0) {
        *pStatus = MHD_HTTP_UPGRADE_REQUIRED;
        *pError = "the view speaks WebSocket version 13";
        return nullptr;
    }
    if (!IsSocketKey(key)) {
        *pStatus = MHD_HTTP_BAD_REQUEST;
        *pError = "Sec-WebSocket-Key is not 16 bytes in base64";
        return nullptr;
    }
    const std::array<U8, 20> digest = Sha1(std::string(key) + kGuid);
    MHD_Response *resp = MHD_create_response_for_upgrade(OnUpgrade, nullptr);
    if (resp == nullptr) {
        *pStatus = MHD_HTTP_INTERNAL_SERVER_ERROR;
        *pError = "no upgrade from libmicrohttpd";
        return nullptr;
    }
    MHD_add_response_header(resp, "Upgrade", "websocket");
    MHD_add_response_header(resp, "Sec-WebSocket-Accept", Base64(digest.data(), digest.size()).c_str());
    *pStatus = MHD_HTTP_SWITCHING_PROTOCOLS;
    return resp;
}
