// The syncs of the test program, recorded and made to fail.
#include "sync_recorder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <dirent.h>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace {

// Guards all the state below. It is not held while /proc is asked or a folder is listed.
std::mutex m_lock;
bool m_isRecording = false;
std::vector<SyncCall> m_calls;
std::string m_failPath;
int m_failErr = 0;
int m_failTimes = -1;  // syncs of the path still to fail; -1: every one
std::string m_holdPath;
int m_heldNow = 0;  // syncs waiting in the hold
std::condition_variable m_holdChanged;

// Asks the kernel which path the descriptor has; an empty string when the link cannot be read.
std::string FdPath(int fd)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    // readlink writes no terminating zero, so the length has to come from n.
    return n > 0 ? std::string(target, (size_t)n) : std::string();
}

std::vector<std::string> Entries(const std::string &path)
{
    std::vector<std::string> names;
    DIR *d = opendir(path.c_str());
    if (d == nullptr)
        return names;
    for (dirent *e; (e = readdir(d)) != nullptr;)
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Records the call; false with errno set when it is to fail.
bool Take(int fd, bool isData)
{
    {
        // With no record, failure or hold set, a sync passes without a look at /proc or the
        // folder.
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_isRecording && m_failPath.empty() && m_holdPath.empty())
            return true;
    }
    // The lookups below may change errno; a sync that passes gets the caller's value back before
    // the real call.
    const int saved = errno;
    SyncCall call{isData, FdPath(fd), {}};
    // The names are taken before any hold and before the real sync. A path that is no folder gives
    // an empty list.
    call.entries = Entries(call.path);
    std::unique_lock<std::mutex> hold(m_lock);
    if (!m_holdPath.empty() && call.path == m_holdPath) {
        m_heldNow += 1;
        m_holdChanged.notify_all();
        // Waiting releases m_lock, so SyncHoldPath can end the hold and other threads can sync
        // meanwhile. After 30 s the call goes on as if released.
        m_holdChanged.wait_for(hold, std::chrono::seconds(30), [&] { return m_holdPath != call.path; });
        m_heldNow -= 1;
    }
    // Recorded only after the hold, so a sync still held is missing from SyncRecordSoFar; one
    // about to fail is recorded too.
    if (m_isRecording)
        m_calls.push_back(call);
    if (!m_failPath.empty() && call.path == m_failPath && m_failTimes != 0) {
        // With times 2 the first failure leaves 1, the second reaches 0 and clears the path, and
        // the third sync passes. -1 is never counted down.
        if (m_failTimes > 0 && --m_failTimes == 0)
            m_failPath.clear();
        errno = m_failErr;
        return false;
    }
    errno = saved;
    return true;
}

using SyncFn = int (*)(int);

}  // namespace

void SyncRecordStart(void)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_calls.clear();
    m_isRecording = true;
}

std::vector<SyncCall> SyncRecordStop(void)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_isRecording = false;
    return std::move(m_calls);
}

std::vector<SyncCall> SyncRecordSoFar(void)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_calls;
}

void SyncFailPath(const std::string &path, int err, int times)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_failPath = times == 0 ? std::string() : path;
    m_failErr = err;
    m_failTimes = times;
}

void SyncHoldPath(const std::string &path)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_holdPath = path;
    m_holdChanged.notify_all();
}

bool SyncWaitHeld(int timeoutMs)
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_holdChanged.wait_for(hold, std::chrono::milliseconds(timeoutMs), [] { return m_heldNow > 0; });
}

extern "C" int fsync(int fd)
{
    if (!Take(fd, false))
        return -1;
    // RTLD_NEXT finds the definition after this one in the search order; a plain call to fsync
    // would come back here.
    static const SyncFn real = (SyncFn)dlsym(RTLD_NEXT, "fsync");
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    if (!Take(fd, true))
        return -1;
    static const SyncFn real = (SyncFn)dlsym(RTLD_NEXT, "fdatasync");
    return real(fd);
}
