// Files and folders named by a base folder and a path relative to it.
//
// The full path is "<base>/<path>" with every backslash made a slash and
// trailing slashes dropped; a full path that does not fit 4096 bytes is
// refused (the call fails), never cut.
//   FOLDERLOC_MEDIA, "disk_sda1\\log.csv" -> "/media/disk_sda1/log.csv"
//   FOLDERLOC_MEDIA, "stick/"             -> "/media/stick"
//   FOLDERLOC_MEDIA, ""                   -> "/media"
#pragma once

#include <cstdio>

#include "platform_types.h"

typedef enum {
    FOLDERLOC_APP = 0,     // "/app"
    FOLDERLOC_BIN = 1,     // "/app/bin"
    FOLDERLOC_DATA = 2,    // "/app/data"
    FOLDERLOC_CONFIG = 3,  // "/app/data/config"
    FOLDERLOC_LOG = 4,     // "/app/data/log"
    FOLDERLOC_EVENT = 5,   // "/app/event"
    FOLDERLOC_MEDIA = 6,   // "/media"
    FOLDERLOC_TMP = 7,     // "/tmp"
    FOLDERLOC_MAX = 8
} FOLDERLOC_T;

typedef FILE FILE_T;

enum { FILESEEK_SET = 0, FILESEEK_CUR = 1, FILESEEK_END = 2 };

// Capacity of a full path, its NUL included.
constexpr unsigned FILEFOLDER_PATH_SIZE = 4096;

// Free blocks x block size of the file system holding the path; 0 on failure.
U64 FolderGetFreeSpace(FOLDERLOC_T loc, const char *path);
// TRUE when the path is a folder.
BOOL FolderExists(FOLDERLOC_T loc, const char *path);
// The normalised full path into buffer; FALSE when it does not fit.
BOOL FolderGetFullPath(FOLDERLOC_T loc, const char *path, char *buffer, U32 size);
BOOL FolderCreate(FOLDERLOC_T loc, const char *path);
// Creates every missing folder along the path; TRUE when the whole path is
// a folder afterwards (also when it was one already).
BOOL FolderCreateRecursive(FOLDERLOC_T loc, const char *path);
BOOL FolderRemove(FOLDERLOC_T loc, const char *path);
// fsync of the folder itself: the names made in it (a new file) outlast a
// power cut, which the file's own syncs do not promise on every file
// system. TRUE when the folder opened and synced; errno says why not.
BOOL FolderSync(FOLDERLOC_T loc, const char *path);
// TRUE when the path exists and is not a folder.
BOOL FileExists(FOLDERLOC_T loc, const char *path);
// What stands at the path when it is no regular file (a link is not
// followed), as FileKindName names it; null for a regular file or nothing.
const char *FileKind(FOLDERLOC_T loc, const char *path);
// The size in bytes, -1 when it cannot be had.
S64 FileSize(FOLDERLOC_T loc, const char *path);
BOOL FileRename(FOLDERLOC_T fromLoc, const char *fromPath, FOLDERLOC_T toLoc, const char *toPath);
BOOL FileRemove(FOLDERLOC_T loc, const char *path);
// fopen of the full path; null on failure, and for anything but a regular
// file (opened without blocking: a FIFO there never holds the caller).
FILE_T *FileOpen(FOLDERLOC_T loc, const char *path, const char *mode);
// FileOpen where neither the file nor its folder may be a symbolic link:
// the folder (the full path up to its last '/') is opened with O_DIRECTORY
// and O_NOFOLLOW, the file in it with openat and O_NOFOLLOW. A link at
// either place fails the open and nothing is made at its target. A file it
// makes gets mode 0644 (less the umask): it is data.
FILE_T *FileOpenNoLinks(FOLDERLOC_T loc, const char *path, const char *mode);

// Stream calls: `file` is a stream from FileOpen that is not closed yet.
S32 FileClose(FILE_T *file);
U32 FileRead(FILE_T *file, void *buffer, U32 count);
// One line with its line end, at most size - 1 characters; null at the end.
char *FileGetString(FILE_T *file, char *buffer, S32 size);
U32 FileWrite(FILE_T *file, const void *buffer, U32 count);
S32 FilePutString(FILE_T *file, const char *text);
S64 FilePosition(FILE_T *file);
// origin FILESEEK_CUR or FILESEEK_END; any other value seeks from the start.
BOOL FileSeek(FILE_T *file, S32 offset, U32 origin);
BOOL FileIsEof(FILE_T *file);
BOOL FileFlush(FILE_T *file);
// fflush, then fdatasync; TRUE only when both succeed.
BOOL FileSync(FILE_T *file);
// Cuts the file back to `length` bytes and goes there: what the stream
// still holds is dropped unwritten and its error flag cleared. FALSE when
// the file cannot be cut or positioned.
BOOL FileTruncate(FILE_T *file, S64 length);
