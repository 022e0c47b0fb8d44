// Opening a file that comes from outside without blocking.
//
// A FIFO, device or socket put where a file is expected could hold open()
// or read() until another process acts, and the unit with it. These calls
// open with O_NONBLOCK, check with fstat that a regular file was opened,
// and then clear O_NONBLOCK again, so the file reads as before.
//   regular file          -> opened
//   folder                -> refused, errno EISDIR
//   FIFO, device, socket  -> refused, errno EINVAL (a FIFO without a writer
//                            never blocks the open)
#pragma once

#include <cstdio>
#include <sys/types.h>

// open(path, flags | O_CLOEXEC, mode) of a regular file only; the
// descriptor, or -1 with errno.
int OpenRegularFile(const char *path, int flags, mode_t mode = 0666);
// The same with openat: a relative path is taken in the folder dirFd.
int OpenRegularFileAt(int dirFd, const char *path, int flags, mode_t mode = 0666);

// fopen(path, mode) of a regular file only ("r", "w", "a", each with "+",
// "b", "e", "x" as fopen takes them); null with errno.
FILE *FopenRegularFile(const char *path, const char *mode);
// The same in the folder dirFd, with `flags` added to the open's flags
// (O_NOFOLLOW: a symbolic link is refused, errno ELOOP); a file it makes
// gets createMode less the umask.
FILE *FopenRegularFileAt(int dirFd, const char *path, const char *mode, int extraFlags, mode_t createMode = 0666);

// What stands at a path that is no regular file, for a message: "a symbolic
// link", "a folder", "a FIFO", "a socket", "a device" or "another kind of
// file".
const char *FileKindName(mode_t mode);
