// chromium through its DevTools protocol: NUL-separated JSON messages on a
// pair of pipes, one session attached to the page (flat mode).
#include "cdp_browser.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "host/layer/png_file.h"

namespace {

using json = nlohmann::json;

// Time-out of each browser-level command, and also the limit on finding the first page in Start.
constexpr int kStartMs = 20000;
constexpr int kLoadMs = 10000;

U64 NowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (U64)ts.tv_sec * 1000 + (U64)ts.tv_nsec / 1000000;
}

int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    // Called by nftw for each entry. remove() deletes a folder only when it is empty, so the walk
    // has to be depth first; a nonzero result stops it.
    return remove(path);
}

// What a key's character is called in the protocol's key events.
json KeyEvent(const char *type, char key)
{
    const std::string text(1, key);
    // The character code doubles as the virtual key code, which holds for digits: '5' gives key
    // "5", key code 53 and code "Digit5".
    json e = {{"type", type}, {"key", text}, {"windowsVirtualKeyCode", (int)key}, {"nativeVirtualKeyCode", (int)key}};
    if (key >= '0' && key <= '9')
        e["code"] = "Digit" + text;
    // Only the press carries text, which is what makes the browser enter the character; a release
    // enters nothing.
    if (strcmp(type, "keyDown") == 0)
        e["text"] = text;
    return e;
}

}  // namespace

std::vector<U8> CdpBase64Decode(const std::string &text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<U8> out;
    U32 bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t v = alphabet.find(c);
        if (v == std::string::npos)
            continue;  // '=' and line breaks
        // Each character adds six bits and a byte is taken off the top whenever eight are there.
        // "TWE=" has the values 19, 22 and 4: after W, 1238 >> 4 gives 77 ('M'), after E, 79236 >>
        // 2 gives 97 ('a') in its low byte, and the last two bits are dropped. Older bits shift
        // out of the top of the word without harm.
        bits = (bits << 6) | (U32)v;
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back((U8)(bits >> count));
        }
    }
    return out;
}

CdpBrowser::~CdpBrowser()
{
    if (m_pid > 0) {
        // The answer is not awaited; the exit of the process is what counts. It gets about five
        // seconds, 50 rounds of 100 ms, before it is killed.
        send({{"id", m_nextId++}, {"method", "Browser.close"}});
        for (int i = 0; i < 50 && waitpid(m_pid, nullptr, WNOHANG) == 0; ++i)
            usleep(100000);
        // Zero means still running. If the loop above has already reaped the process, waitpid
        // fails with -1 here and no signal goes to a pid that may belong to another process.
        if (waitpid(m_pid, nullptr, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    if (m_toBrowser >= 0)
        close(m_toBrowser);
    if (m_fromBrowser >= 0)
        close(m_fromBrowser);
    // Comes after the browser's end, because it writes to the profile while it runs. FTW_DEPTH
    // empties folders before removing them, and FTW_PHYS removes symbolic links without following
    // them.
    if (!m_profile.empty())
        nftw(m_profile.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool CdpBrowser::Start(std::string *err, int width, int height)
{
    if (access(CDP_CHROMIUM, X_OK) != 0) {
        *err = std::string(CDP_CHROMIUM) + " is not installed (./scripts/deps.sh --test installs it)";
        return false;
    }
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char profile[] = "/tmp/cdp-profile-XXXXXX";
    if (mkdtemp(profile) == nullptr) {
        *err = std::string("mkdtemp: ") + strerror(errno);
        return false;
    }
    // Kept from here on, so that the destructor removes the folder even when a later step of Start
    // fails.
    m_profile = profile;
    int in[2], out[2];  // in: we write, the browser reads on 3; out: it writes on 4
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        *err = std::string("pipe: ") + strerror(errno);
        return false;
    }
    std::vector<std::string> args = {CDP_CHROMIUM,
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--force-color-profile=srgb",
                                     "--remote-debugging-pipe",
                                     "--user-data-dir=" + m_profile,
                                     "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                                     "about:blank"};
    // Placed right after the program name, which has to stay first in the argument list.
    if (geteuid() == 0)
        args.insert(args.begin() + 1, "--no-sandbox");  // chromium's sandbox refuses root
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid < 0) {
        *err = std::string("fork: ") + strerror(errno);
        return false;
    }
    if (m_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Covers a parent that died before prctl took effect; no death signal would come for it.
        if (getppid() != parent)
            _exit(127);
        dup2(in[0], 3);
        dup2(out[1], 4);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);  // its own chatter (no D-Bus here ...)
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(CDP_CHROMIUM, argv.data());
        _exit(127);
    }
    // Without the browser's ends in this process, its exit is seen as end of file, and await
    // returns null at once instead of waiting for the time-out.
    close(in[0]);
    close(out[1]);
    m_toBrowser = in[1];
    m_fromBrowser = out[0];

    // the page target chromium opened, attached in flat mode
    const U64 deadline = NowMs() + kStartMs;
    std::string target;
    // The browser can answer before its first page exists, so an empty list is asked for again
    // every 100 ms. A null or error answer ends the start at once.
    while (target.empty() && NowMs() < deadline) {
        const json r = callOn("", "Target.getTargets", json::object(), kStartMs);
        if (r.is_null() || r.contains("error")) {
            *err = "chromium does not answer on its DevTools pipe";
            return false;
        }
        for (const json &t : r["targetInfos"])
            if (t["type"] == "page")
                target = t["targetId"];
        if (target.empty())
            usleep(100000);
    }
    // Set before attach, which sends them as the page's viewport; pages opened later get the same
    // size.
    m_width = width;
    m_height = height;
    if (target.empty() || attach(target).empty()) {
        *err = "no page to attach to in chromium";
        return false;
    }
    return true;
}

std::string CdpBrowser::attach(const std::string &target)
{
    // With flatten, messages of the session travel on the same pipe, marked by a top-level
    // sessionId, which callOn adds.
    const json a = callOn("", "Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, kStartMs);
    if (a.is_null() || !a.contains("sessionId"))
        return "";
    // Must be set before the calls below, since Call addresses m_session. The two lists grow
    // together, so one index, the page number, finds both the session and the target.
    m_session = a["sessionId"];
    m_sessions.push_back(m_session);
    m_targets.push_back(target);
    Call("Page.enable");
    Call("Emulation.setDeviceMetricsOverride",
         {{"width", m_width}, {"height", m_height}, {"deviceScaleFactor", 1}, {"mobile", false}});
    return m_session;
}

int CdpBrowser::OpenPage(const std::string &url, std::string *err)
{
    // The page is opened blank and loaded only after attaching, so that the viewport size is in
    // force before the document loads.
    const json t = callOn("", "Target.createTarget", {{"url", "about:blank"}}, kStartMs);
    if (t.is_null() || !t.contains("targetId") || attach(t["targetId"]).empty()) {
        *err = "chromium opens no new page";
        return -1;
    }
    if (!Open(url, err))
        return -1;
    return (int)m_sessions.size() - 1;
}

void CdpBrowser::Select(int page)
{
    // A number that was never handed out makes at() throw std::out_of_range.
    m_session = m_sessions.at((size_t)page);
}

bool CdpBrowser::ClosePage(int page)
{
    // Goes to the browser and not to a page session. The entries stay in both lists, so the
    // numbers of the other pages do not shift.
    const json r = callOn("", "Target.closeTarget", {{"targetId", m_targets.at((size_t)page)}}, kStartMs);
    return !r.is_null() && !r.contains("error");
}

bool CdpBrowser::Open(const std::string &url, std::string *err)
{
    const json r = Call("Page.navigate", {{"url", url}});
    // A failed load, such as a refused connection, is no protocol error: the command succeeds and
    // its result carries errorText. Hence the third test.
    if (r.is_null() || r.contains("error") || r.contains("errorText")) {
        *err = "cannot load " + url + ": " + (r.is_null() ? std::string("no answer") : r.dump());
        return false;
    }
    const U64 deadline = NowMs() + kLoadMs;
    while (NowMs() < deadline) {
        if (Eval("document.readyState") == "complete" && Eval("location.href") == url)
            return true;
        usleep(50000);
    }
    *err = url + " did not load";
    return false;
}

json CdpBrowser::Call(const std::string &method, const json &params, int timeoutMs)
{
    return callOn(m_session, method, params, timeoutMs);
}

json CdpBrowser::Eval(const std::string &expression, std::string *err)
{
    // returnByValue delivers objects and arrays as JSON instead of a remote handle, and
    // awaitPromise waits for a promise to settle.
    const json r =
        Call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
    if (r.is_null() || r.contains("error") || r.contains("exceptionDetails")) {
        if (err != nullptr)
            *err = r.is_null() ? "no answer" : r.dump();
        return nullptr;
    }
    // An expression that yields undefined has no "value" and comes back as null, just as a failure
    // does. Only *err, written on failure alone, tells them apart.
    return r["result"].value("value", json());
}

std::vector<pid_t> CdpBrowser::Processes(const std::string &type) const
{
    auto read = [](pid_t pid, const char *file) {
        std::ifstream f("/proc/" + std::to_string(pid) + "/" + file, std::ios::binary);
        std::stringstream text;
        text << f.rdbuf();
        return text.str();
    };
    // a process's parent, from the fields after its name in /proc/PID/stat
    auto parent = [&](pid_t pid) {
        const std::string stat = read(pid, "stat");
        // The process name stands in parentheses and may itself hold blanks or ')', so the last
        // ')' is searched. In "42 (a b) S 7" the parent starts four characters after it, past a
        // blank, the state letter and another blank.
        const size_t end = stat.rfind(')');
        return end == std::string::npos ? (pid_t)0 : (pid_t)atoi(stat.c_str() + end + 4);
    };
    std::vector<pid_t> found;
    DIR *proc = opendir("/proc");
    if (proc == nullptr)
        return found;
    // its arguments apart by NULs, or by blanks once it set its title
    const std::string flag = std::string("--type=") + type;
    for (const dirent *e; (e = readdir(proc)) != nullptr;) {
        const pid_t pid = (pid_t)atoi(e->d_name);
        // Names that are not numbers give pid 0 and an empty line, which cannot match. The added
        // blank guarantees a character after the flag even at the end of the arguments.
        const std::string cmdline = pid > 0 ? read(pid, "cmdline") + ' ' : "";
        const size_t at = cmdline.find(flag);
        // The type must end right after the match, so that asking for "gpu" does not find
        // "--type=gpu-process".
        if (at == std::string::npos || (cmdline[at + flag.size()] != ' ' && cmdline[at + flag.size()] != '\0'))
            continue;
        pid_t up = parent(pid);
        // Processes need not be direct children of the main one, so the chain of parents is
        // climbed, for a limited number of steps. A process that vanished meanwhile yields parent
        // 0 and drops out.
        for (int depth = 0; up > 1 && up != m_pid && depth < 8; ++depth)
            up = parent(up);
        if (up == m_pid)
            found.push_back(pid);
    }
    closedir(proc);
    return found;
}

void CdpBrowser::MouseDown(double x, double y)
{
    // The pointer is moved there first, so that the page sees it arrive before the button goes
    // down.
    Call("Input.dispatchMouseEvent", {{"type", "mouseMoved"}, {"x", x}, {"y", y}});
    Call("Input.dispatchMouseEvent",
         {{"type", "mousePressed"}, {"x", x}, {"y", y}, {"button", "left"}, {"buttons", 1}, {"clickCount", 1}});
}

void CdpBrowser::MouseUp(double x, double y)
{
    // "button" names the one that changed, while "buttons" is the set still held: 1 during the
    // press, 0 after the release.
    Call("Input.dispatchMouseEvent",
         {{"type", "mouseReleased"}, {"x", x}, {"y", y}, {"button", "left"}, {"buttons", 0}, {"clickCount", 1}});
}

void CdpBrowser::KeyDown(char key)
{
    Call("Input.dispatchKeyEvent", KeyEvent("keyDown", key));
}

void CdpBrowser::KeyUp(char key)
{
    Call("Input.dispatchKeyEvent", KeyEvent("keyUp", key));
}

bool CdpBrowser::CapturePng(std::vector<U8> *pPng)
{
    const json r = Call("Page.captureScreenshot", {{"format", "png"}});
    if (r.is_null() || !r.contains("data"))
        return false;
    *pPng = CdpBase64Decode(r["data"]);
    return true;
}

bool CdpBrowser::Capture(double x, double y, int w, int h, std::vector<U8> *pRgb, std::string *err)
{
    // Scale 1, together with the device scale factor of 1 set in attach, makes one CSS pixel one
    // image pixel, which the size check below relies on.
    const json r = Call("Page.captureScreenshot",
                        {{"format", "png"},
                         {"clip", {{"x", x}, {"y", y}, {"width", w}, {"height", h}, {"scale", 1}}}});
    if (r.is_null() || !r.contains("data")) {
        if (err != nullptr)
            *err = "no screenshot from chromium";
        return false;
    }
    const std::vector<U8> png = CdpBase64Decode(r["data"]);
    // PngReadRgb takes a path, so the image goes through a file. Each capture overwrites it, and
    // it disappears with the profile.
    const std::string path = m_profile + "/capture.png";
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr || fwrite(png.data(), 1, png.size(), f) != png.size()) {
        if (f != nullptr)
            fclose(f);
        return false;
    }
    fclose(f);
    U32 pw = 0, ph = 0;
    std::string e;
    // An image of another size is refused, since callers index the pixels by w and h. An empty e
    // means the file was read but had the wrong size, which the message then gives.
    if (!PngReadRgb(path, pRgb, &pw, &ph, &e) || pw != (U32)w || ph != (U32)h) {
        if (err != nullptr)
            *err = e.empty() ? "screenshot of " + std::to_string(pw) + "x" + std::to_string(ph) : e;
        return false;
    }
    return true;
}

bool CdpBrowser::send(const json &message)
{
    // The NUL ends the message. It cannot occur earlier, because dump() writes control characters
    // in strings as escapes.
    const std::string text = message.dump() + std::string(1, '\0');
    size_t sent = 0;
    while (sent < text.size()) {
        // A pipe may take only part of a long message, so the rest is sent from where the write
        // stopped.
        const ssize_t n = write(m_toBrowser, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += (size_t)n;
    }
    return true;
}

json CdpBrowser::await(int id, int timeoutMs)
{
    const U64 deadline = NowMs() + (U64)timeoutMs;
    for (;;) {
        size_t end;
        // Complete messages already received are looked at before waiting for more. An incomplete
        // tail stays in m_rx, also across calls, until its NUL arrives.
        while ((end = m_rx.find('\0')) != std::string::npos) {
            const std::string text = m_rx.substr(0, end);
            m_rx.erase(0, end + 1);
            // Parsing with exceptions off gives a discarded value for malformed text, which is
            // then skipped like an event.
            json m = json::parse(text, nullptr, false);
            // Events have no id, and an answer that missed its time-out has an older one, so
            // neither is taken for this command's answer.
            if (!m.is_discarded() && m.contains("id") && m["id"] == id)
                return m.contains("error") ? json{{"error", m["error"]}} : m["result"];
            // events and late answers are not looked at
        }
        const U64 now = NowMs();
        struct pollfd p = {m_fromBrowser, POLLIN, 0};
        if (now >= deadline || poll(&p, 1, (int)(deadline - now)) <= 0)
            return nullptr;
        char buf[65536];
        const ssize_t n = read(m_fromBrowser, buf, sizeof buf);
        if (n <= 0)
            return nullptr;
        m_rx.append(buf, (size_t)n);
    }
}

json CdpBrowser::callOn(const std::string &session, const std::string &method, const json &params, int timeoutMs)
{
    // One counter serves the browser and all its sessions, so the id alone is enough to match an
    // answer.
    const int id = m_nextId++;
    json m = {{"id", id}, {"method", method}, {"params", params}};
    // An empty session addresses the browser itself, as the Target commands here do.
    if (!session.empty())
        m["sessionId"] = session;
    if (!send(m))
        return nullptr;
    return await(id, timeoutMs);
}
