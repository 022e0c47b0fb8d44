// Opening a file that comes from outside without blocking.
#include "regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(const char *path, int flags, mode_t mode)
{
    return OpenRegularFileAt(AT_FDCWD, path, flags, mode);
}

int OpenRegularFileAt(int dirFd, const char *path, int flags, mode_t mode)
{
    // Calling openat itself can fail too, and its errno goes to the caller unchanged; a folder
    // opened for writing already ends here, with EISDIR.
    int fd = openat(dirFd, path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    struct stat st;
    int err = 0;
    int fl = -1;
    // The checks use the descriptor, not the path, so the file judged is the one opened even if
    // the path is replaced meanwhile. F_SETFL gets the flags just read less O_NONBLOCK, which
    // keeps O_APPEND.
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if ((fl = fcntl(fd, F_GETFL)) < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) < 0)
        err = errno;
    if (err == 0)
        return fd;
    // close may change errno, so the reason was kept in err and is put back afterwards.
    close(fd);
    errno = err;
    return -1;
}

FILE *FopenRegularFile(const char *path, const char *mode)
{
    return FopenRegularFileAt(AT_FDCWD, path, mode, 0);
}

FILE *FopenRegularFileAt(int dirFd, const char *path, const char *mode, int extraFlags, mode_t createMode)
{
    if (path == nullptr || mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    const bool update = strchr(mode, '+') != nullptr;
    int flags = extraFlags;
    // The first letter sets creation and truncation, '+' the access: "w+" gives O_RDWR | O_CREAT |
    // O_TRUNC. 'b' and 'e' need no flag, as the open sets O_CLOEXEC anyway.
    switch (mode[0]) {
    case 'r':
        flags |= update ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        errno = EINVAL;
        return nullptr;
    }
    if (strchr(mode, 'x') != nullptr)
        flags |= O_EXCL;
    int fd = OpenRegularFileAt(dirFd, path, flags, createMode);
    if (fd < 0)
        return nullptr;
    // the descriptor already carries creation, truncation and append
    const char streamMode[3] = {mode[0], update ? '+' : '\0', '\0'};
    FILE *f = fdopen(fd, streamMode);
    // A failed fdopen leaves the descriptor with us; after success fclose closes it.
    if (f == nullptr) {
        int err = errno;
        close(fd);
        errno = err;
    }
    return f;
}

const char *FileKindName(mode_t mode)
{
    // True only for a mode from lstat, since stat follows the link.
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "another kind of file";
}
