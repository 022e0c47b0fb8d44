// The keys the pages hold, across every live view of one root. Each view
// keeps a record of the keys its pages hold down (run/view-keys/PID: their
// GPIOs, "68 99", blanks to a fixed length, a line end), locked with flock
// while the view runs. A key's value file goes down when the first view
// holds it and up when the last one lets go, the records read and written
// under the root's lock of them (run/view-keys.lock), so two views never
// cross. A record whose lock can be taken is of a view gone without a word
// (killed): the next view to look sets each key that record names from the
// live records and its own pages, then removes it; a running view looks
// every second. A view that changed a key without the lock (another stopped
// inside it) may have crossed that one's change: its next settle under the
// lock sets that key's value file from the records wherever it differs.
// Whatever a view is killed between, a record names every key whose value
// file it may have left wrong:
//   - a record is rewritten whole by one write of its fixed length, never
//     emptied first;
//   - a press goes into the record before the value files, a let-go after
//     them;
//   - a gone view's record is removed only once its keys are set.
// Only regular files in the folder are records; anything else there is
// said once and left alone (opened without blocking, it holds up nothing).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/layer/unit_root_layout.h"
#include "regular_file.h"
#include "view.h"

namespace {

// ---- constants -------------------------------------------------------------------

constexpr const char *kFolder = "run/view-keys";
constexpr const char *kLockFile = "run/view-keys.lock";
// A view stopped inside the lock (Ctrl-Z) holds another's change of a key
// up this long at most; it then goes on without the lock.
constexpr int kLockWaitMs = 100;
constexpr size_t kKeyCount = sizeof UNIT_KEY_GPIOS / sizeof UNIT_KEY_GPIOS[0];

// A record's length: every key's GPIO, each followed by a blank or, the
// last, the line end ("68 69 71 99 70\n": 15 bytes).
constexpr size_t RecordSize(void)
{
    size_t n = 0;
    for (int gpio : UNIT_KEY_GPIOS) {
        for (int rest = gpio; rest > 0; rest /= 10)
            ++n;
        ++n;
    }
    return n;
}
constexpr size_t kRecordSize = RecordSize();
// Records of views gone set and removed in one look; more wait for the next.
constexpr size_t kMaxGone = 16;
// Entries of the folder that are no record, said once each; past this many
// the last one said says that no more are named.
constexpr size_t kMaxStrays = 16;

using KEYS_T = std::array<bool, kKeyCount>;

// A record of a view gone, kept open until its keys are set.
struct GONE_T {
    int fd;
    char name[32];
};

// The step of one key's change at which a test has this view killed
// (UNITSIM_TEST_VIEW_KILL="record GPIO" or "value GPIO").
enum class STEP_T {
    NONE,
    RECORD,  // as the record of the change is written
    VALUE,   // a press in the record, the value files not yet written
};

// ---- state -----------------------------------------------------------------------

std::string m_root;
int m_lockFd = -1;    // the root's lock of the records (-1: this view's keys alone)
int m_recordFd = -1;  // this view's record, locked while it runs
std::string m_recordName;
KEYS_T m_held{};  // the keys this view's pages hold
KEYS_T m_unsure{};  // changed without the lock since the last settle under it
std::array<ino_t, kMaxStrays> m_strays{};
size_t m_strayCount = 0;
STEP_T m_killStep = STEP_T::NONE;
int m_killGpio = -1;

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

// Tests only: this view is killed here when step of key k's change is the
// one asked for.
void KillAtInTests(STEP_T step, size_t k)
{
    if (step == m_killStep && k < kKeyCount && UNIT_KEY_GPIOS[k] == m_killGpio)
        raise(SIGKILL);
}

// An entry of the folder that is no regular file: said the first time.
void SayStray(const char *name, const struct stat &st)
{
    for (size_t i = 0; i < m_strayCount; ++i)
        if (m_strays[i] == st.st_ino)
            return;
    if (m_strayCount == kMaxStrays)
        return;
    m_strays[m_strayCount++] = st.st_ino;
    fprintf(stderr, "unitsim view: %s/%s/%s: not a regular file, so no view's record; left alone%s\n", m_root.c_str(),
            kFolder, name, m_strayCount == kMaxStrays ? " (no more such entries are named)" : "");
}

// Whether key k's value file reads otherwise than isDown ("0" down, "1" up);
// one that cannot be read does.
bool IsValueOtherThan(size_t k, bool isDown)
{
    char path[64];
    snprintf(path, sizeof path, "/sys/class/gpio/gpio%d/value", UNIT_KEY_GPIOS[k]);
    const int fd = OpenRegularFile((m_root + path).c_str(), O_RDONLY);
    char c = '\0';
    if (fd >= 0) {
        if (read(fd, &c, 1) != 1)
            c = '\0';
        close(fd);
    }
    return c != (isDown ? '0' : '1');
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
// views gone, whose records stay open in pGone (*pGoneCount of them) for
// RemoveGone.
void ReadOthers(bool isLocked, KEYS_T *pLive, KEYS_T *pGoneKeys, GONE_T *pGone, size_t *pGoneCount)
{
    *pLive = KEYS_T{};
    *pGoneKeys = KEYS_T{};
    *pGoneCount = 0;
    const std::string folder = m_root + "/" + kFolder;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    for (const struct dirent *e; (e = readdir(dir)) != nullptr;) {
        if (e->d_name[0] == '.' || m_recordName == e->d_name)
            continue;
        struct stat st;
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(st.st_mode)) {
            SayStray(e->d_name, st);
            continue;
        }
        // it may have become something else since
        const int fd = OpenRegularFileAt(dirfd(dir), e->d_name, O_RDONLY | O_NOFOLLOW);
        if (fd < 0)
            continue;
        const bool isGone = flock(fd, LOCK_SH | LOCK_NB) == 0;
        if (isGone && (!isLocked || *pGoneCount == kMaxGone || strlen(e->d_name) >= sizeof pGone->name)) {
            close(fd);
            continue;
        }
        const KEYS_T keys = ParseRecord(fd);
        KEYS_T &into = isGone ? *pGoneKeys : *pLive;
        for (size_t k = 0; k < kKeyCount; ++k)
            into[k] = into[k] || keys[k];
        if (isGone) {
            GONE_T &g = pGone[(*pGoneCount)++];
            g.fd = fd;
            snprintf(g.name, sizeof g.name, "%s", e->d_name);
        } else {
            close(fd);
        }
    }
    closedir(dir);
}

// The records of views gone go, each only while its name is still that
// record (a new view of the same pid makes a new file).
void RemoveGone(const GONE_T *gone, size_t count)
{
    const std::string folder = m_root + "/" + kFolder + "/";
    for (size_t i = 0; i < count; ++i) {
        struct stat was, is;
        const std::string path = folder + gone[i].name;
        if (fstat(gone[i].fd, &was) == 0 && lstat(path.c_str(), &is) == 0 && was.st_ino == is.st_ino &&
            was.st_dev == is.st_dev)
            unlink(path.c_str());
        close(gone[i].fd);
    }
}

// The record rewritten whole, for a change of key k (kKeyCount: none).
void WriteRecord(size_t k)
{
    if (m_recordFd < 0)
        return;
    char text[kRecordSize + 1];
    memset(text, ' ', kRecordSize);
    size_t n = 0;
    for (size_t j = 0; j < kKeyCount; ++j)
        if (m_held[j])
            n += (size_t)snprintf(text + n, sizeof text - n, "%s%d", n == 0 ? "" : " ", UNIT_KEY_GPIOS[j]);
    text[n] = ' ';  // the blank over snprintf's end
    text[kRecordSize - 1] = '\n';
    KillAtInTests(STEP_T::RECORD, k);
    if (pwrite(m_recordFd, text, kRecordSize, 0) != (ssize_t)kRecordSize) {
        // read as holding what it held: the key goes up with the last other view
    }
}

// This view's key k (kKeyCount: none) held or not, the records read (under
// the lock when isLocked): each key whose being held by some view changed
// is written, and, under the lock, each key that a record of a view gone
// names (that view may have been killed before or after it wrote the key)
// and each this view changed without the lock whose value file differs,
// from the live records and this view's pages. Whether key k's value file
// could be written.
bool Settle(size_t k, bool isHeld, bool isLocked)
{
    KEYS_T live, goneKeys;
    GONE_T gone[kMaxGone];
    size_t goneCount = 0;
    ReadOthers(isLocked, &live, &goneKeys, gone, &goneCount);
    KEYS_T before;
    for (size_t j = 0; j < kKeyCount; ++j)
        before[j] = live[j] || goneKeys[j] || m_held[j];
    const bool isChange = k < kKeyCount;
    if (isChange)
        m_held[k] = isHeld;
    // a press is in the record before its value file, a let-go after it
    if (isChange && isHeld) {
        WriteRecord(k);
        KillAtInTests(STEP_T::VALUE, k);
    }
    bool ok = true;
    for (size_t j = 0; j < kKeyCount; ++j) {
        const bool after = live[j] || m_held[j];
        const bool isDue = after != before[j] || goneKeys[j] || (isLocked && m_unsure[j] && IsValueOtherThan(j, after));
        if (isDue && !UnitRootSetKey(m_root.c_str(), UNIT_KEY_GPIOS[j], after ? TRUE : FALSE) && j == k)
            ok = false;
    }
    if (isLocked)
        m_unsure = KEYS_T{};
    else if (isChange)
        m_unsure[k] = true;
    if (isChange && !isHeld)
        WriteRecord(k);
    RemoveGone(gone, goneCount);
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

// The step and key of a test's kill of this view, from the environment.
void ReadKillInTests(void)
{
    m_killStep = STEP_T::NONE;
    const char *kill = getenv("UNITSIM_TEST_VIEW_KILL");
    char step[8];
    if (kill == nullptr || sscanf(kill, "%7s %d", step, &m_killGpio) != 2)
        return;
    if (strcmp(step, "record") == 0)
        m_killStep = STEP_T::RECORD;
    else if (strcmp(step, "value") == 0)
        m_killStep = STEP_T::VALUE;
}

}  // namespace

void ViewKeysStart(const std::string &root)
{
    m_root = root;
    m_held = KEYS_T{};
    m_unsure = KEYS_T{};
    m_strayCount = 0;
    ReadKillInTests();
    const std::string folder = root + "/" + kFolder;
    mkdir((root + "/run").c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    m_lockFd = open((root + "/" + kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (m_lockFd < 0) {
        fprintf(stderr, "unitsim view: %s/%s: %s; keys held in another view of the root are not seen\n",
                root.c_str(), kLockFile, strerror(errno));
        return;
    }
    // views gone first: a record of this pid is of one of them (without the
    // lock the first sweep sees to them)
    const bool isLocked = Lock();
    if (isLocked)
        Settle(kKeyCount, false, true);
    const std::string name = std::to_string((long)getpid());
    m_recordFd = OpenRegularFileAt(AT_FDCWD, (folder + "/" + name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0644);
    const char *why = nullptr;
    if (m_recordFd < 0)
        why = errno == EINVAL ? "not a regular file" : strerror(errno);
    else if (flock(m_recordFd, LOCK_EX | LOCK_NB) != 0)
        why = strerror(errno);
    if (why == nullptr) {
        m_recordName = name;
        WriteRecord(kKeyCount);
    } else {
        fprintf(stderr, "unitsim view: %s/%s: %s; this view's keys are not seen by another view of the root\n",
                folder.c_str(), name.c_str(), why);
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
