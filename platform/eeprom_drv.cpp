// EEPROM image in memory and its files, written by a background thread.
#include "eeprom_drv.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filefolder.h"
#include "multithread.h"
#include "platform_sysinfo.h"
#include "regular_file.h"
#include "timer_drv.h"
#include "unit_path.h"

namespace {

constexpr const char *kConfigFolder = "/app/data/config";
constexpr U32 kNameSize = 4096;
// A failed file write is tried again at most this often.
constexpr U32 kRetryMs = 1000;

enum IMAGESOURCE_T {
    IMAGESOURCE_NONE,     // no file gave a whole image: all 0xFF
    IMAGESOURCE_CURRENT,  // the current file
    IMAGESOURCE_OLD,      // the previous copy
};

U8 m_EEPROMData[EEPROM_SIZE];
U8 m_EEPROMDataCopy[EEPROM_SIZE];  // the writer's copy of the image
char m_EEPROMFolder[kNameSize];
char m_EEPROMFilename[kNameSize];
char m_EEPROMFilenameOld[kNameSize];
char m_EEPROMFilenameNew[kNameSize];

// Guarded by m_mutex.
MUTEXHANDLE_T m_mutex = nullptr;
EVENTHANDLE_T m_event = nullptr;  // wakes the writer (auto-reset)
U32 m_bEEPROMDataChanged = 0;     // the image changed since the writer took it
U32 m_bRunning = 0;               // the writer shall go on
IMAGESOURCE_T m_imageSource = IMAGESOURCE_NONE;
// The current file was not taken at start: the next write replaces it
// instead of moving it over the previous copy, which is the good one.
U32 m_bCurrentRejected = 0;

THREADHANDLE_T m_threadHandle = nullptr;
U32 m_bNamesFormed = 0;

// Used by the writer thread only.
U32 m_bWriteFailReported = 0;
U32 m_bRotateFailReported = 0;
// The renames of the last file write are durable (the folder synced since):
// that store is complete. Until then the previous copy holds the image
// from before it and is not rotated away.
U32 m_bRenamesSynced = 1;

BOOL _EepromFormNames(void);
long _EepromReadFile(const char *path, U8 *buf, BOOL *pLonger);
BOOL _EepromTakeFile(const char *path, U8 *buf);
BOOL _EepromWriteFile(const U8 *image);
void *_EepromThread(THREADHANDLE_T *self, void *arg);
BOOL _EepromRangeOk(const char *what, S32 offset, const void *p, S32 length);
void _EepromLock(void);
void _EepromUnlock(void);

}  // namespace

void eeprom_init(void)
{
    eeprom_deinit();
    if (m_mutex == nullptr && !MutexCreate(&m_mutex))
        printf("EEPROM: Failed to create the image lock\n");
    if (m_event == nullptr && !EventCreate(&m_event, 0))
        printf("EEPROM: Failed to create the writer event\n");

    _EepromLock();
    m_imageSource = IMAGESOURCE_NONE;
    m_bCurrentRejected = 0;
    m_bEEPROMDataChanged = 0;
    _EepromUnlock();
    m_bWriteFailReported = 0;
    m_bRotateFailReported = 0;
    m_bRenamesSynced = 1;

    m_bNamesFormed = _EepromFormNames();
    IMAGESOURCE_T source = IMAGESOURCE_NONE;
    BOOL currentRejected = FALSE;
    if (m_bNamesFormed) {
        if (_EepromTakeFile(m_EEPROMFilename, m_EEPROMDataCopy)) {
            source = IMAGESOURCE_CURRENT;
        } else {
            currentRejected = TRUE;
            if (_EepromTakeFile(m_EEPROMFilenameOld, m_EEPROMDataCopy)) {
                source = IMAGESOURCE_OLD;
                printf("EEPROM: Using the previous copy %s\n", m_EEPROMFilenameOld);
            }
        }
    }

    _EepromLock();
    if (source == IMAGESOURCE_NONE) {
        memset(m_EEPROMData, 0xFF, sizeof m_EEPROMData);
        if (m_bNamesFormed)
            printf("EEPROM: No usable image file, starting with an empty image\n");
    } else {
        memcpy(m_EEPROMData, m_EEPROMDataCopy, sizeof m_EEPROMData);
    }
    m_imageSource = source;
    m_bCurrentRejected = currentRejected;
    m_bRunning = 1;
    m_bEEPROMDataChanged = 0;
    _EepromUnlock();

    // Without names or primitives the image still works in memory; it is
    // just never written.
    if (!m_bNamesFormed || m_mutex == nullptr || m_event == nullptr ||
        !ThreadCreate(&m_threadHandle, _EepromThread, nullptr, THREADPRIORITY_NORMAL)) {
        printf("EEPROM: Writer not started, changes stay in memory\n");
        _EepromLock();
        m_bRunning = 0;
        _EepromUnlock();
        m_threadHandle = nullptr;
    }
}

void eeprom_deinit(void)
{
    if (m_threadHandle == nullptr)
        return;
    _EepromLock();
    m_bRunning = 0;
    _EepromUnlock();
    EventSignal(&m_event);
    if (!ThreadDestroy(&m_threadHandle))
        printf("EEPROM: Failed to join the writer\n");
    m_threadHandle = nullptr;
}

BOOL eeprom_write(S32 offset, const void *src, S32 length)
{
    if (!_EepromRangeOk("write", offset, src, length))
        return FALSE;
    _EepromLock();
    memcpy(m_EEPROMData + offset, src, (size_t)length);
    m_bEEPROMDataChanged = 1;
    _EepromUnlock();
    if (m_event != nullptr)
        EventSignal(&m_event);
    return TRUE;
}

BOOL eeprom_read(S32 offset, void *dst, S32 length)
{
    if (!_EepromRangeOk("read", offset, dst, length))
        return FALSE;
    _EepromLock();
    memcpy(dst, m_EEPROMData + offset, (size_t)length);
    _EepromUnlock();
    return TRUE;
}

BOOL eeprom_load_old(void)
{
    _EepromLock();
    BOOL fromCurrent = m_imageSource == IMAGESOURCE_CURRENT;
    _EepromUnlock();
    if (!fromCurrent || !m_bNamesFormed)
        return FALSE;
    // The writer only reads this buffer after a change; none is made while
    // the start-up restores.
    static U8 s_old[EEPROM_SIZE];
    if (!_EepromTakeFile(m_EEPROMFilenameOld, s_old))
        return FALSE;
    _EepromLock();
    memcpy(m_EEPROMData, s_old, sizeof m_EEPROMData);
    m_imageSource = IMAGESOURCE_OLD;
    m_bCurrentRejected = 1;
    _EepromUnlock();
    printf("EEPROM: Using the previous copy %s\n", m_EEPROMFilenameOld);
    return TRUE;
}

namespace {

void _EepromLock(void)
{
    // Before the first eeprom_init there is no lock, and no writer either.
    if (m_mutex != nullptr)
        MutexLock(&m_mutex);
}

void _EepromUnlock(void)
{
    if (m_mutex != nullptr)
        MutexUnlock(&m_mutex);
}

BOOL _EepromRangeOk(const char *what, S32 offset, const void *p, S32 length)
{
    if (p == nullptr || offset < 0 || length < 0 || (S64)offset + length > EEPROM_SIZE) {
        printf("EEPROM: %s of %d bytes at offset %d refused (image of %d bytes)\n", what, (int)length,
               (int)offset, EEPROM_SIZE);
        return FALSE;
    }
    return TRUE;
}

BOOL _EepromFormNames(void)
{
    const char *app = GetPlatformAppName();
    if (app == nullptr || app[0] == '\0')
        app = "unit";
    int n0 = -1, n1 = -1, n2 = -1;
    if (UnitPath(kConfigFolder, m_EEPROMFolder, sizeof m_EEPROMFolder) != nullptr) {
        n0 = snprintf(m_EEPROMFilename, sizeof m_EEPROMFilename, "%s/%s-eeprom.dat", m_EEPROMFolder, app);
        n1 = snprintf(m_EEPROMFilenameOld, sizeof m_EEPROMFilenameOld, "%s/%s-eeprom.dat.old", m_EEPROMFolder,
                      app);
        n2 = snprintf(m_EEPROMFilenameNew, sizeof m_EEPROMFilenameNew, "%s/%s-eeprom.dat.new", m_EEPROMFolder,
                      app);
    }
    // A name that does not fit is refused, never cut.
    if (n0 < 0 || n1 < 0 || n2 < 0 || (U32)n0 >= kNameSize || (U32)n1 >= kNameSize || (U32)n2 >= kNameSize) {
        printf("EEPROM: Image file name too long, the image is not kept in a file\n");
        m_EEPROMFilename[0] = m_EEPROMFilenameOld[0] = m_EEPROMFilenameNew[0] = '\0';
        return FALSE;
    }
    return TRUE;
}

// Reads up to EEPROM_SIZE bytes of `path` into `buf`. Returns the count, or
// -1 with errno set; *pLonger tells whether the file goes on after that.
long _EepromReadFile(const char *path, U8 *buf, BOOL *pLonger)
{
    *pLonger = FALSE;
    int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return -1;
    long got = 0;
    while (got < EEPROM_SIZE) {
        ssize_t n = read(fd, buf + got, (size_t)(EEPROM_SIZE - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int err = errno;
            close(fd);
            errno = err;
            return -1;
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got == EEPROM_SIZE) {
        U8 extra;
        ssize_t n;
        do
            n = read(fd, &extra, 1);
        while (n < 0 && errno == EINTR);
        *pLonger = n > 0;
    }
    close(fd);
    return got;
}

// TRUE when `path` gave a whole image in `buf`; says why not otherwise.
BOOL _EepromTakeFile(const char *path, U8 *buf)
{
    BOOL longer;
    long got = _EepromReadFile(path, buf, &longer);
    if (got < 0) {
        const int err = errno;
        struct stat st;
        if (err == ENOENT && lstat(path, &st) == 0)
            printf("EEPROM: %s is %s, not used\n", path, FileKindName(st.st_mode));  // a dangling link
        else if (err == ENOENT)
            printf("EEPROM: No file %s\n", path);
        else if (err == EISDIR || err == EINVAL)
            printf("EEPROM: %s is not a regular file, not used\n", path);
        else
            printf("EEPROM: Failed to read %s (%s), not used\n", path, strerror(err));
        return FALSE;
    }
    if (got < EEPROM_SIZE) {
        printf("EEPROM: %s holds %ld of %d bytes, not used\n", path, got, EEPROM_SIZE);
        return FALSE;
    }
    if (longer)
        printf("EEPROM: %s is longer than %d bytes, its first %d bytes are used\n", path, EEPROM_SIZE,
               EEPROM_SIZE);
    return TRUE;
}

// Says why a file write did not happen, once until a write succeeds.
void _EepromReportOnce(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void _EepromReportOnce(const char *fmt, ...)
{
    if (m_bWriteFailReported)
        return;
    m_bWriteFailReported = 1;
    char why[2 * kNameSize + 128];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(why, sizeof why, fmt, ap);
    va_end(ap);
    printf("EEPROM: %s; the image stays in memory and is written again later\n", why);
}

void _EepromReportWriteFailure(const char *what, const char *path, int err)
{
    _EepromReportOnce("Failed to %s %s (%s)", what, path, strerror(err));
}

// Whatever stands at the temporary name goes before the new file is made:
// a file or a link is unlinked (a link is never written through), an empty
// folder removed. Anything else is refused and named.
BOOL _EepromClearNew(void)
{
    struct stat st;
    if (lstat(m_EEPROMFilenameNew, &st) != 0) {
        if (errno == ENOENT)
            return TRUE;
        _EepromReportWriteFailure("look at", m_EEPROMFilenameNew, errno);
        return FALSE;
    }
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
        if (unlink(m_EEPROMFilenameNew) == 0 || errno == ENOENT)
            return TRUE;
        _EepromReportWriteFailure("remove", m_EEPROMFilenameNew, errno);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) {
        if (rmdir(m_EEPROMFilenameNew) == 0 || errno == ENOENT)
            return TRUE;
        if (errno == ENOTEMPTY || errno == EEXIST)
            _EepromReportOnce("%s is a folder that is not empty, not removed", m_EEPROMFilenameNew);
        else
            _EepromReportWriteFailure("remove", m_EEPROMFilenameNew, errno);
        return FALSE;
    }
    _EepromReportOnce("%s is %s, not removed", m_EEPROMFilenameNew, FileKindName(st.st_mode));
    return FALSE;
}

BOOL _EepromWriteAll(int fd, const U8 *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return FALSE;
        }
        done += (size_t)n;
    }
    return TRUE;
}

// The renames made durable: until then a power cut may bring back the
// names as they were, so a failure keeps the store pending. TRUE when the
// store is complete.
BOOL _EepromSyncFolder(void)
{
    if (!FolderSync(FOLDERLOC_CONFIG, "")) {  // kConfigFolder
        _EepromReportWriteFailure("sync", m_EEPROMFolder, errno);
        return FALSE;
    }
    m_bRenamesSynced = 1;
    if (m_bWriteFailReported)
        printf("EEPROM: Image written to %s again\n", m_EEPROMFilename);
    m_bWriteFailReported = 0;
    return TRUE;
}

// Writes the image into the new file, syncs it, moves the current file to
// the previous name and the new file into place. TRUE when the image is in
// the current file (its folder not synced yet).
BOOL _EepromWriteFile(const U8 *image)
{
    struct stat st;
    BOOL currentExists = lstat(m_EEPROMFilename, &st) == 0;
    if (currentExists && !S_ISREG(st.st_mode)) {
        _EepromReportOnce("%s is %s, not replaced", m_EEPROMFilename, FileKindName(st.st_mode));
        return FALSE;
    }

    if (!_EepromClearNew())
        return FALSE;
    int fd = open(m_EEPROMFilenameNew, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        _EepromReportWriteFailure("create", m_EEPROMFilenameNew, errno);
        return FALSE;
    }
    if (!_EepromWriteAll(fd, image, EEPROM_SIZE)) {
        _EepromReportWriteFailure("write", m_EEPROMFilenameNew, errno);
        goto fail_close;
    }
    if (fsync(fd) != 0) {
        _EepromReportWriteFailure("sync", m_EEPROMFilenameNew, errno);
        goto fail_close;
    }
    if (close(fd) != 0) {
        _EepromReportWriteFailure("close", m_EEPROMFilenameNew, errno);
        goto fail_unlink;
    }

    _EepromLock();
    {
        // the current file of a store not yet complete is not kept: the
        // previous copy stays the image from before that store
        BOOL rotate = currentExists && !m_bCurrentRejected && m_bRenamesSynced;
        _EepromUnlock();
        // A failed rotation is tolerated: the rename below still replaces
        // the current file in one step, so a whole image is always there.
        if (rotate && rename(m_EEPROMFilename, m_EEPROMFilenameOld) != 0 && errno != ENOENT &&
            !m_bRotateFailReported) {
            m_bRotateFailReported = 1;
            printf("EEPROM: Failed to keep the previous copy %s (%s)\n", m_EEPROMFilenameOld, strerror(errno));
        }
    }
    if (rename(m_EEPROMFilenameNew, m_EEPROMFilename) != 0) {
        _EepromReportWriteFailure("replace", m_EEPROMFilename, errno);
        goto fail_unlink;
    }
    _EepromLock();
    m_bCurrentRejected = 0;
    m_imageSource = IMAGESOURCE_CURRENT;
    _EepromUnlock();
    m_bRenamesSynced = 0;
    return TRUE;

fail_close:
    close(fd);
fail_unlink:
    unlink(m_EEPROMFilenameNew);
    return FALSE;
}

void *_EepromThread(THREADHANDLE_T *, void *)
{
    BOOL pending = FALSE;  // the last store failed; it is still to be completed
    BOOL inFile = TRUE;    // the copy is the current file: only its folder sync may be left
    U32 lastAttempt = 0;
    for (;;) {
        _EepromLock();
        BOOL running = m_bRunning;
        BOOL changed = m_bEEPROMDataChanged;
        _EepromUnlock();

        if (!changed && !pending) {
            if (!running)
                break;
            EventWait(&m_event);
            continue;
        }
        if (pending && running) {
            U32 since = get_uptime_milliseconds() - lastAttempt;
            if (since < kRetryMs) {
                EventTimedWait(&m_event, kRetryMs - since);
                continue;
            }
        }

        _EepromLock();
        if (m_bEEPROMDataChanged) {
            m_bEEPROMDataChanged = 0;
            memcpy(m_EEPROMDataCopy, m_EEPROMData, sizeof m_EEPROMDataCopy);
            inFile = FALSE;
        }
        _EepromUnlock();

        // only what failed is tried again: a failed folder sync alone
        // leaves the files as they are
        if (!inFile)
            inFile = _EepromWriteFile(m_EEPROMDataCopy);
        pending = !inFile || !_EepromSyncFolder();
        lastAttempt = get_uptime_milliseconds();
        // At shutdown a failed write gets no further try.
        if (pending && !running)
            break;
    }
    return nullptr;
}

}  // namespace
