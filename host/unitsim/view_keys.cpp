// The keys the pages hold, across every live view of one root. Each view
// keeps a record of the keys its pages hold down (run/view-keys/PID: their
// GPIOs, "68 99\n"), locked with flock while the view runs. A key's value
// file goes down when the first view holds it and up when the last one
// lets go, the records read and written under the root's lock of them
// (run/view-keys.lock), so two views never cross. A record whose lock can be
// taken is of a view gone without a word (killed): the next view to look
// removes it and lets go of its keys where no live view holds them, and a
// running view looks every second.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/layer/unit_root_layout.h"
#include "view.h"

namespace {

// ---- constants -------------------------------------------------------------------

constexpr const char *kFolder = "run/view-keys";
constexpr const char *kLockFile = "run/view-keys.lock";
// A view stopped inside the lock (Ctrl-Z) holds another's change of a key
// up this long at most; it then goes on without the lock.
constexpr int kLockWaitMs = 100;
constexpr size_t kKeyCount = sizeof UNIT_KEY_GPIOS / sizeof UNIT_KEY_GPIOS[0];

using KEYS_T = std::array<bool, kKeyCount>;

// ---- state -----------------------------------------------------------------------

std::string m_root;
int m_lockFd = -1;    // the root's lock of the records (-1: this view's keys alone)
int m_recordFd = -1;  // this view's record, locked while it runs
std::string m_recordName;
KEYS_T m_held{};  // the keys this view's pages hold

// ---- helpers ----------------------------------------------------------------------

// The root's lock of the records, waited for waitMs at most; whether it
// was taken.
bool Lock(int waitMs = kLockWaitMs)
{
    if (m_lockFd < 0)
        return false;
    for (int waited = 0;; ++waited) {
        if (flock(m_lockFd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= waitMs)
            return false;
        usleep(1000);
    }
}

void Unlock(bool isLocked)
{
    if (isLocked)
        flock(m_lockFd, LOCK_UN);
}

// The keys a record names.
KEYS_T ParseRecord(int fd)
{
    KEYS_T keys{};
    char text[64];
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    text[n > 0 ? n : 0] = '\0';
    for (char *at = text;;) {
        char *end = nullptr;
        const long gpio = strtol(at, &end, 10);
        if (end == at)
            break;
        for (size_t k = 0; k < kKeyCount; ++k)
            keys[k] = keys[k] || gpio == UNIT_KEY_GPIOS[k];
        at = end;
    }
    return keys;
}

// The keys the other live views hold, and (under the lock only) those of
// views gone, whose records are removed.
void ReadOthers(bool isLocked, KEYS_T *pLive, KEYS_T *pGone)
{
    *pLive = KEYS_T{};
    *pGone = KEYS_T{};
    const std::string folder = m_root + "/" + kFolder;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    for (const struct dirent *e; (e = readdir(dir)) != nullptr;) {
        if (e->d_name[0] == '.' || m_recordName == e->d_name)
            continue;
        const std::string path = folder + "/" + e->d_name;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        const bool isGone = flock(fd, LOCK_SH | LOCK_NB) == 0;
        const KEYS_T keys = ParseRecord(fd);
        if (!isGone || isLocked) {
            KEYS_T &into = isGone ? *pGone : *pLive;
            for (size_t k = 0; k < kKeyCount; ++k)
                into[k] = into[k] || keys[k];
        }
        if (isGone && isLocked)
            unlink(path.c_str());
        close(fd);
    }
    closedir(dir);
}

void WriteRecord(void)
{
    if (m_recordFd < 0)
        return;
    char text[64];
    size_t n = 0;
    for (size_t k = 0; k < kKeyCount; ++k)
        if (m_held[k])
            n += (size_t)snprintf(text + n, sizeof text - n, "%s%d", n == 0 ? "" : " ", UNIT_KEY_GPIOS[k]);
    n += (size_t)snprintf(text + n, sizeof text - n, "\n");
    if (ftruncate(m_recordFd, 0) != 0 || pwrite(m_recordFd, text, n, 0) != (ssize_t)n) {
        // read as holding less: the key goes up with the last other view
    }
}

// This view's key k (kKeyCount: none) held or not, the records read (under
// the lock when isLocked): each key whose being held by some view changed is
// written. Whether key k's value file could be written.
bool Settle(size_t k, bool isHeld, bool isLocked)
{
    KEYS_T live, gone;
    ReadOthers(isLocked, &live, &gone);
    KEYS_T before;
    for (size_t j = 0; j < kKeyCount; ++j)
        before[j] = live[j] || gone[j] || m_held[j];
    if (k < kKeyCount) {
        m_held[k] = isHeld;
        WriteRecord();
    }
    bool ok = true;
    for (size_t j = 0; j < kKeyCount; ++j) {
        const bool after = live[j] || m_held[j];
        if (after != before[j] && !UnitRootSetKey(m_root.c_str(), UNIT_KEY_GPIOS[j], after ? TRUE : FALSE) && j == k)
            ok = false;
    }
    return ok;
}

// Settle under the root's lock (without it when it cannot be had).
bool SettleLocked(size_t k, bool isHeld)
{
    const bool isLocked = Lock();
    const bool ok = Settle(k, isHeld, isLocked);
    Unlock(isLocked);
    return ok;
}

}  // namespace

void ViewKeysStart(const std::string &root)
{
    m_root = root;
    m_held = KEYS_T{};
    const std::string folder = root + "/" + kFolder;
    mkdir((root + "/run").c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    m_lockFd = open((root + "/" + kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (m_lockFd < 0) {
        fprintf(stderr, "unitsim view: %s/%s: %s; keys held in another view of the root are not seen\n",
                root.c_str(), kLockFile, strerror(errno));
        return;
    }
    // views gone first: a record of this pid is of one of them
    const bool isLocked = Lock();
    Settle(kKeyCount, false, isLocked);
    const std::string name = std::to_string((long)getpid());
    m_recordFd = open((folder + "/" + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (m_recordFd >= 0 && flock(m_recordFd, LOCK_EX | LOCK_NB) == 0) {
        m_recordName = name;
        WriteRecord();
    } else {
        fprintf(stderr, "unitsim view: %s/%s: %s; this view's keys are not seen by another view of the root\n",
                folder.c_str(), name.c_str(), strerror(errno));
        if (m_recordFd >= 0)
            close(m_recordFd);
        m_recordFd = -1;
    }
    Unlock(isLocked);
}

bool ViewKeysHold(size_t k, bool isHeld)
{
    if (k >= kKeyCount)
        return false;
    return m_held[k] == isHeld || SettleLocked(k, isHeld);
}

void ViewKeysSweep(void)
{
    // only under the lock, and not waited for: the next sweep comes soon
    if (Lock(0)) {
        Settle(kKeyCount, false, true);
        Unlock(true);
    }
}

void ViewKeysStop(void)
{
    for (size_t k = 0; k < kKeyCount; ++k)
        ViewKeysHold(k, false);
    if (m_lockFd < 0)
        return;
    const bool isLocked = Lock();
    if (m_recordFd >= 0) {
        unlink((m_root + "/" + kFolder + "/" + m_recordName).c_str());
        close(m_recordFd);
    }
    m_recordFd = -1;
    m_recordName.clear();
    Unlock(isLocked);
    close(m_lockFd);
    m_lockFd = -1;
}
