// Files and folders under the eight base folders.
#include "filefolder.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "regular_file.h"
#include "text_format.h"
#include "unit_path.h"

namespace {

// Turns a base folder number and a relative path into a full unit path, has UnitPath map that to
// the real place, and passes the result to one POSIX or stdio call. The functions that take a
// location build their path anew on each call and report failure through the return value. The
// table is indexed by FOLDERLOC_T, so its order has to follow that enum. The stream functions at
// the end work on what FileOpen or FileOpenNoLinks returned and pass it on unchecked, so the
// caller tests for null first.
constexpr std::array<const char *, FOLDERLOC_MAX> m_paFolderLocations = {
    "/app", "/app/bin", "/app/data", "/app/data/config", "/app/data/log", "/app/event", "/media", "/tmp",
};

// The unit path "<base>/<path>", normalised when asked. FALSE when the
// location is unknown or the result does not fit.
BOOL buildPath(FOLDERLOC_T loc, const char *path, char *out, size_t size, bool normalise)
{
    // The unsigned cast turns a negative location into a huge number, so one comparison covers
    // both ends of the table.
    if ((unsigned)loc >= FOLDERLOC_MAX || path == nullptr || out == nullptr || size == 0)
        return FALSE;
    int n = TextJoin(out, size, {m_paFolderLocations[loc], "/", path});
    if (n < 0 || (size_t)n >= size)
        return FALSE;
    if (normalise) {
        // Backslashes become slashes first, so a trailing one is cut below as well: "/media" with
        // "logs\a\" gives "/media/logs/a". An empty path gives the base folder itself, and a lone
        // "/" survives.
        for (char *p = out; *p != '\0'; p++)
            if (*p == '\\')
                *p = '/';
        size_t len = (size_t)n;
        while (len > 1 && out[len - 1] == '/')
            out[--len] = '\0';
    }
    return TRUE;
}

// The real place of the normalised full path.
BOOL realPath(FOLDERLOC_T loc, const char *path, char *out, bool normalise = true)
{
    char unitPath[FILEFOLDER_PATH_SIZE];
    if (!buildPath(loc, path, unitPath, sizeof unitPath, normalise))
        return FALSE;
    // The size is fixed here, so `out` must have room for FILEFOLDER_PATH_SIZE bytes.
    return UnitPath(unitPath, out, FILEFOLDER_PATH_SIZE) != nullptr;
}

BOOL isDir(const char *real)
{
    struct stat st;
    return stat(real, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// A result of 0 can mean a failure as well as a full file system.
U64 FolderGetFreeSpace(FOLDERLOC_T loc, const char *path)
{
    char real[FILEFOLDER_PATH_SIZE];
    struct statvfs fs;
    if (!realPath(loc, path, real, false) || statvfs(real, &fs) != 0)
        return 0;
    return (U64)fs.f_bfree * (U64)fs.f_bsize;
}

BOOL FolderExists(FOLDERLOC_T loc, const char *path)
{
    char real[FILEFOLDER_PATH_SIZE];
    return realPath(loc, path, real) && isDir(real);
}

// Gives the unit path, not the real place UnitPath maps it to. The buffer is emptied first, so a
// refused call leaves an empty string there.
BOOL FolderGetFullPath(FOLDERLOC_T loc, const char *path, char *buffer, U32 size)
{
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    char full[FILEFOLDER_PATH_SIZE];
    if (!buildPath(loc, path, full, sizeof full, true) || buffer == nullptr)
        return FALSE;
    size_t len = strlen(full);
    // The terminator needs room too: "/app/data/config" has 16 characters and takes a size of at
    // least 17.
    if (len >= size)
        return FALSE;
    memcpy(buffer, full, len + 1);
    return TRUE;
}

BOOL FolderCreate(FOLDERLOC_T loc, const char *path)
{
    char real[FILEFOLDER_PATH_SIZE];
    return realPath(loc, path, real) && mkdir(real, 0777) == 0;
}

BOOL FolderCreateRecursive(FOLDERLOC_T loc, const char *path)
{
    char real[FILEFOLDER_PATH_SIZE];
    if (!realPath(loc, path, real))
        return FALSE;
    size_t len = strlen(real);
    if (len > 1 && real[len - 1] == '/')
        real[--len] = '\0';
    // each folder along the path, then the whole path; an existing one is
    // fine, the result says whether the whole path is a folder now
    for (size_t i = 1; i <= len; i++) {
        // Stops at each slash after the first character and at the terminator: "/app/data" is cut
        // at 4 for "/app", then at 9 for the whole path.
        if (real[i] != '/' && real[i] != '\0')
            continue;
        char saved = real[i];
        real[i] = '\0';
        if (access(real, F_OK) != 0)
            mkdir(real, 0777);
        real[i] = saved;
    }
    return isDir(real);
}

BOOL FolderRemove(FOLDERLOC_T loc, const char *path)
{
    char real[FILEFOLDER_PATH_SIZE];
    return realPath(loc, path, real) && rmdir(real) == 0;
}

BOOL FolderSync(FOLDERLOC_T loc, const char *path)
{
    char real[FILEFOLDER_PATH_SIZE];
    if (!realPath(loc, path, real))
        return FALSE;
    const int fd = open(real, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FALSE;
    const BOOL isSynced = fsync(fd) == 0;
    // close may change errno, and the EEPROM writer prints it after a failed sync.
    const int err = errno;
    close(fd);
    errno = err;
    return isSynced;
}

// Anything but a folder counts, a device or FIFO too. Links are followed, so a dangling one does
// not exist here.
BOOL FileExists(FOLDERLOC_T loc, const char *path)
{
    char real[FILEFOLDER_PATH_SIZE];
    struct stat st;
    return realPath(loc, path, real) && stat(real, &st) == 0 && !S_ISDIR(st.st_mode);
}

// Null means a regular file or a failed lookup. lstat does not follow a link, so a link to a
// regular file is still reported as a link.
const char *FileKind(FOLDERLOC_T loc, const char *path)
{
    char real[FILEFOLDER_PATH_SIZE];
    struct stat st;
    if (!realPath(loc, path, real) || lstat(real, &st) != 0 || S_ISREG(st.st_mode))
        return nullptr;
    return FileKindName(st.st_mode);
}

S64 FileSize(FOLDERLOC_T loc, const char *path)
{
    char real[FILEFOLDER_PATH_SIZE];
    struct stat st;
    if (!realPath(loc, path, real) || stat(real, &st) != 0)
        return -1;
    return (S64)st.st_size;
}

BOOL FileRename(FOLDERLOC_T fromLoc, const char *fromPath, FOLDERLOC_T toLoc, const char *toPath)
{
    char from[FILEFOLDER_PATH_SIZE];
    char to[FILEFOLDER_PATH_SIZE];
    return realPath(fromLoc, fromPath, from) && realPath(toLoc, toPath, to) && rename(from, to) == 0;
}

// remove also deletes an empty folder.
BOOL FileRemove(FOLDERLOC_T loc, const char *path)
{
    char real[FILEFOLDER_PATH_SIZE];
    return realPath(loc, path, real) && remove(real) == 0;
}

FILE_T *FileOpen(FOLDERLOC_T loc, const char *path, const char *mode)
{
    char real[FILEFOLDER_PATH_SIZE];
    if (mode == nullptr || !realPath(loc, path, real))
        return nullptr;
    // the stick's report and the command files come from outside: a FIFO
    // or folder put there must not stop the caller
    return FopenRegularFile(real, mode);
}

FILE_T *FileOpenNoLinks(FOLDERLOC_T loc, const char *path, const char *mode)
{
    char real[FILEFOLDER_PATH_SIZE];
    if (mode == nullptr || !realPath(loc, path, real))
        return nullptr;
    char *slash = strrchr(real, '/');
    if (slash == nullptr || slash[1] == '\0') {
        errno = EINVAL;
        return nullptr;
    }
    *slash = '\0';
    // For a file directly under the root, cutting at the slash leaves an empty string, hence the
    // "/". O_NOFOLLOW makes the open fail when the last folder is a link.
    const int dirFd = open(slash == real ? "/" : real, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return nullptr;
    // Opening relative to dirFd keeps to the folder just opened, even if its name is changed
    // meanwhile.
    FILE_T *file = FopenRegularFileAt(dirFd, slash + 1, mode, O_NOFOLLOW, 0644);
    const int err = errno;
    close(dirFd);
    errno = err;
    return file;
}

// Returns 0 on success, unlike the BOOL functions here.
S32 FileClose(FILE_T *file) { return fclose(file); }

// An element size of 1 makes the result a byte count; a short count means end of file or an error.
U32 FileRead(FILE_T *file, void *buffer, U32 count) { return (U32)fread(buffer, 1, count, file); }

char *FileGetString(FILE_T *file, char *buffer, S32 size) { return fgets(buffer, size, file); }

U32 FileWrite(FILE_T *file, const void *buffer, U32 count) { return (U32)fwrite(buffer, 1, count, file); }

S32 FilePutString(FILE_T *file, const char *text) { return fputs(text, file); }

S64 FilePosition(FILE_T *file) { return (S64)ftello(file); }

BOOL FileSeek(FILE_T *file, S32 offset, U32 origin)
{
    // An unknown origin counts from the start of the file.
    int whence = origin == FILESEEK_CUR ? SEEK_CUR : origin == FILESEEK_END ? SEEK_END : SEEK_SET;
    return fseek(file, offset, whence) == 0;
}

// Becomes true only after a read has run into the end, not on merely reaching it.
BOOL FileIsEof(FILE_T *file) { return feof(file) != 0; }

BOOL FileFlush(FILE_T *file) { return fflush(file) == 0; }

// The stdio buffer has to reach the kernel before fdatasync can put it on the disk. The sync is
// tried even after a failed flush, but both must succeed for TRUE.
BOOL FileSync(FILE_T *file)
{
    BOOL flushed = fflush(file) == 0;
    BOOL synced = fdatasync(fileno(file)) == 0;
    return flushed && synced;
}

BOOL FileTruncate(FILE_T *file, S64 length)
{
    // Drops buffered data unwritten; otherwise a later flush could put it back into the file after
    // the cut.
    __fpurge(file);
    clearerr(file);
    const BOOL isCut = ftruncate(fileno(file), (off_t)length) == 0;
    // Moves the position to the new end, so the next write continues there and leaves no gap.
    const BOOL isThere = fseeko(file, (off_t)length, SEEK_SET) == 0;
    return isCut && isThere;
}
