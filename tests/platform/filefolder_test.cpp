// Files and folders under the base folders of a unit root.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "filefolder.h"
#include "interposed/sync_recorder.h"
#include "unit_root_fixture.h"

namespace {

// Each test works under the unit root held by the fixture. The functions under test take a base
// folder and a relative path, while root.Write, root.Read and root.Exists take unit paths such as
// "/media/stick". Plain system calls know nothing of the root, so they need root.File to turn a
// unit path into a host path.
class FileFolder : public UnitRootInProcessTest {};

TEST_F(FileFolder, FullPathsAreNormalised)
{
    // Backslashes become slashes and trailing separators are dropped, however many there are. A
    // leading slash is kept after the joining one, hence "/app//x". A path of separators alone
    // leaves just the base folder.
    const struct {
        FOLDERLOC_T loc;
        const char *path;
        const char *full;
    } cases[] = {
        {FOLDERLOC_MEDIA, "disk_sda1\\log.csv", "/media/disk_sda1/log.csv"},
        {FOLDERLOC_MEDIA, "stick/", "/media/stick"},
        {FOLDERLOC_MEDIA, "stick///", "/media/stick"},
        {FOLDERLOC_MEDIA, "", "/media"},
        {FOLDERLOC_CONFIG, "a\\b\\", "/app/data/config/a/b"},
        {FOLDERLOC_APP, "/x", "/app//x"},
        {FOLDERLOC_TMP, "\\", "/tmp"},
    };
    for (const auto &c : cases) {
        char buf[FILEFOLDER_PATH_SIZE];
        EXPECT_TRUE(FolderGetFullPath(c.loc, c.path, buf, sizeof buf)) << c.path;
        EXPECT_STREQ(buf, c.full) << c.path;
    }
    // Indexed by FOLDERLOC_T value, so the order must follow the enum. A new base folder without a
    // name here leaves a null entry, which fails the string comparison below.
    const char *names[FOLDERLOC_MAX] = {"/app", "/app/bin", "/app/data", "/app/data/config",
                                        "/app/data/log", "/app/event", "/media", "/tmp"};
    for (int loc = 0; loc < FOLDERLOC_MAX; loc++) {
        char buf[64];
        EXPECT_TRUE(FolderGetFullPath((FOLDERLOC_T)loc, "", buf, sizeof buf));
        EXPECT_STREQ(buf, names[loc]);
        EXPECT_TRUE(FolderExists((FOLDERLOC_T)loc, "")) << names[loc];  // laid out by the root
    }
}

TEST_F(FileFolder, PathsThatDoNotFitAreRefused)
{
    // "/media/stick" needs 13 bytes with its terminator and gets 8. The buffer starts filled so
    // that the empty string checked afterwards can only come from the refused call.
    char small[8] = "xxxxxxx";
    EXPECT_FALSE(FolderGetFullPath(FOLDERLOC_MEDIA, "stick", small, sizeof small));
    EXPECT_STREQ(small, "");
    std::string huge(5000, 'a');
    char buf[FILEFOLDER_PATH_SIZE];
    EXPECT_FALSE(FolderGetFullPath(FOLDERLOC_TMP, huge.c_str(), buf, sizeof buf));
    // Each function reports the path that does not fit through its own failure value: false,
    // nullptr, -1 for a size, 0 for free space.
    EXPECT_FALSE(FolderCreateRecursive(FOLDERLOC_TMP, huge.c_str()));
    EXPECT_FALSE(FolderExists(FOLDERLOC_TMP, huge.c_str()));
    EXPECT_FALSE(FileExists(FOLDERLOC_TMP, huge.c_str()));
    EXPECT_EQ(FileOpen(FOLDERLOC_TMP, huge.c_str(), "w"), nullptr);
    EXPECT_EQ(FileSize(FOLDERLOC_TMP, huge.c_str()), -1);
    EXPECT_FALSE(FileRemove(FOLDERLOC_TMP, huge.c_str()));
    EXPECT_FALSE(FileRename(FOLDERLOC_TMP, "a", FOLDERLOC_TMP, huge.c_str()));
    EXPECT_EQ(FolderGetFreeSpace(FOLDERLOC_TMP, huge.c_str()), 0u);
    // a path just short of the limit after the root still fails cleanly,
    // one that fits the unit but not under the root is refused too
    std::string nearLimit(FILEFOLDER_PATH_SIZE - 10, 'b');
    // "/tmp/" adds 5 characters, so the unit path has FILEFOLDER_PATH_SIZE - 5 and still fits a
    // buffer of that size with its terminator.
    EXPECT_EQ(FileOpen(FOLDERLOC_TMP, nearLimit.c_str(), "w"), nullptr);
    // an unknown base folder
    EXPECT_FALSE(FolderExists(FOLDERLOC_MAX, ""));
    // The cast reaches the value below the first base folder, as FOLDERLOC_MAX is the first one
    // past the last.
    EXPECT_FALSE(FolderExists((FOLDERLOC_T)-1, ""));
    EXPECT_EQ(FileOpen(FOLDERLOC_MAX, "x", "w"), nullptr);
}

TEST_F(FileFolder, FilesAndFolders)
{
    FILE_T *f = FileOpen(FOLDERLOC_MEDIA, "disk_sda1\\log.csv", "w");
    EXPECT_EQ(f, nullptr);  // no folder yet
    ASSERT_TRUE(FolderCreate(FOLDERLOC_MEDIA, "disk_sda1"));
    EXPECT_FALSE(FolderCreate(FOLDERLOC_MEDIA, "disk_sda1"));  // exists
    f = FileOpen(FOLDERLOC_MEDIA, "disk_sda1\\log.csv", "w");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(root.Exists("/media/disk_sda1/log.csv"));
    EXPECT_EQ(FileWrite(f, "line one\nline two\n", 18), 18u);
    EXPECT_GE(FilePutString(f, "three"), 0);
    EXPECT_TRUE(FileFlush(f));
    EXPECT_TRUE(FileSync(f));
    EXPECT_EQ(FileClose(f), 0);
    // 18 bytes from FileWrite and 5 from FilePutString, which adds neither a newline nor a
    // terminator.
    EXPECT_EQ(FileSize(FOLDERLOC_MEDIA, "disk_sda1/log.csv"), 23);

    f = FileOpen(FOLDERLOC_MEDIA, "disk_sda1/log.csv", "r");
    ASSERT_NE(f, nullptr);
    char line[6];
    EXPECT_STREQ(FileGetString(f, line, sizeof line), "line ");  // size - 1 characters
    // Reading stops after the newline and keeps it, though the buffer has room for one more
    // character.
    EXPECT_STREQ(FileGetString(f, line, sizeof line), "one\n");
    EXPECT_TRUE(FileSeek(f, 0, FILESEEK_END));
    EXPECT_EQ(FilePosition(f), 23);
    // 23 - 5 = 18, the start of "three".
    EXPECT_TRUE(FileSeek(f, -5, FILESEEK_CUR));
    char buf[8] = {};
    // Asking for 8 bytes with 5 left gives a short count and sets the end-of-file state checked
    // below. The zeroed buffer supplies the terminator for the string comparison.
    EXPECT_EQ(FileRead(f, buf, 8), 5u);
    EXPECT_STREQ(buf, "three");
    EXPECT_TRUE(FileIsEof(f));
    EXPECT_TRUE(FileSeek(f, 5, 7));  // any other origin seeks from the start
    EXPECT_EQ(FilePosition(f), 5);
    // Reading works again once the seek has left the end, and the result is the caller's own
    // buffer.
    EXPECT_EQ(FileGetString(f, line, sizeof line), line);
    EXPECT_EQ(FileClose(f), 0);

    EXPECT_TRUE(FileExists(FOLDERLOC_MEDIA, "disk_sda1/log.csv"));
    EXPECT_FALSE(FileExists(FOLDERLOC_MEDIA, "disk_sda1"));  // a folder
    EXPECT_FALSE(FileExists(FOLDERLOC_MEDIA, "missing.csv"));
    EXPECT_TRUE(FolderExists(FOLDERLOC_MEDIA, "disk_sda1/"));
    EXPECT_FALSE(FolderExists(FOLDERLOC_MEDIA, "disk_sda1/log.csv"));  // a file

    // Source and target each have their own base folder, so a rename can move a file between them.
    EXPECT_TRUE(FileRename(FOLDERLOC_MEDIA, "disk_sda1/log.csv", FOLDERLOC_TMP, "moved.csv"));
    EXPECT_TRUE(root.Exists("/tmp/moved.csv"));
    EXPECT_TRUE(FileRemove(FOLDERLOC_TMP, "moved.csv"));
    EXPECT_FALSE(FileRemove(FOLDERLOC_TMP, "moved.csv"));
    EXPECT_TRUE(FolderRemove(FOLDERLOC_MEDIA, "disk_sda1"));
    EXPECT_FALSE(FolderRemove(FOLDERLOC_MEDIA, "disk_sda1"));
    EXPECT_GT(FolderGetFreeSpace(FOLDERLOC_TMP, ""), 0u);
}

TEST_F(FileFolder, CreateRecursiveReportsTheOutcome)
{
    EXPECT_TRUE(FolderCreateRecursive(FOLDERLOC_TMP, "a/b/c"));
    EXPECT_TRUE(FolderExists(FOLDERLOC_TMP, "a"));
    EXPECT_TRUE(FolderExists(FOLDERLOC_TMP, "a/b"));
    EXPECT_TRUE(FolderExists(FOLDERLOC_TMP, "a/b/c"));
    // An existing folder counts as success here, unlike with FolderCreate.
    EXPECT_TRUE(FolderCreateRecursive(FOLDERLOC_TMP, "a\\b\\c\\"));  // exists already
    // a file in the way: the folder cannot be made
    root.Write("/tmp/file", "x");
    EXPECT_FALSE(FolderCreateRecursive(FOLDERLOC_TMP, "file/sub"));
    // Something existing at the path is not enough: it has to be a folder.
    EXPECT_FALSE(FolderCreateRecursive(FOLDERLOC_TMP, "file"));
}

TEST_F(FileFolder, SizesAreNotCutTo32Bits)
{
    FILE_T *f = FileOpen(FOLDERLOC_TMP, "sparse", "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FileClose(f), 0);
    // Cut to 32 bits, 5 GiB would read as 1 GiB, a believable positive size, so only the exact
    // value shows the error.
    ASSERT_EQ(truncate(root.File("/tmp/sparse").c_str(), 5LL << 30), 0);  // sparse 5 GiB
    EXPECT_EQ(FileSize(FOLDERLOC_TMP, "sparse"), 5LL << 30);
}

// The open for files on removable media: a symbolic link as the file or as
// its folder fails the open, and nothing is written or made where it points.
TEST_F(FileFolder, OpenWithoutLinksRefusesThemWhereTheyPoint)
{
    root.Write("/tmp/outside/kept", "kept");
    ASSERT_EQ(mkdir(root.File("/media/stick").c_str(), 0755), 0);
    // The link targets are host paths too. A bare "/tmp/outside" would lead out of the unit root,
    // and the checks at the end would look in the wrong place.
    ASSERT_EQ(symlink(root.File("/tmp/outside/kept").c_str(), root.File("/media/stick/to-file").c_str()), 0);
    ASSERT_EQ(symlink(root.File("/tmp/outside/made").c_str(), root.File("/media/stick/dangling").c_str()), 0);
    ASSERT_EQ(symlink(root.File("/tmp/outside").c_str(), root.File("/media/linked").c_str()), 0);
    // The order of the rows matters: "r+" does not create a file, so the last row needs the
    // "stick/plain" made by the row before it.
    const struct {
        const char *path, *mode;
        bool opens;
    } cases[] = {
        {"stick/to-file", "r+", false}, {"stick/to-file", "w", false}, {"stick/dangling", "w", false},
        {"stick/dangling", "a", false}, {"linked/kept", "r+", false},  {"linked/new", "w", false},
        {"stick\\plain", "w", true},    {"stick/plain", "r+", true},
    };
    for (const auto &c : cases) {
        FILE_T *f = FileOpenNoLinks(FOLDERLOC_MEDIA, c.path, c.mode);
        EXPECT_EQ(f != nullptr, c.opens) << c.path << " " << c.mode;
        if (f != nullptr) {
            EXPECT_EQ(FileWrite(f, "x", 1), 1u);
            EXPECT_EQ(FileClose(f), 0);
        }
    }
    // Opening "stick/to-file" with "w" through the link would have emptied this file.
    EXPECT_EQ(root.Read("/tmp/outside/kept"), "kept");
    EXPECT_FALSE(root.Exists("/tmp/outside/made"));
    EXPECT_FALSE(root.Exists("/tmp/outside/new"));
    // One "x", not two: "r+" writes from the start, over the byte of the row before.
    EXPECT_EQ(root.Read("/media/stick/plain"), "x");
    // a FIFO never holds the open
    ASSERT_EQ(mkfifo(root.File("/media/stick/fifo").c_str(), 0644), 0);
    EXPECT_EQ(FileOpenNoLinks(FOLDERLOC_MEDIA, "stick/fifo", "r+"), nullptr);
}

// What stands at a path, for a message: the link itself, never its target.
TEST_F(FileFolder, FileKindNamesWhatIsNoRegularFile)
{
    ASSERT_EQ(mkdir(root.File("/media/stick").c_str(), 0755), 0);
    root.Write("/media/stick/plain", "x");
    ASSERT_EQ(symlink(root.File("/media/stick/plain").c_str(), root.File("/media/stick/to-file").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", root.File("/media/stick/dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(root.File("/media/stick/fifo").c_str(), 0644), 0);
    // A null kind stands for a regular file, for nothing at the path and for a path leading
    // through a file, so it does not prove that a file exists.
    const struct {
        const char *path, *kind;
    } cases[] = {
        {"stick/plain", nullptr},
        {"stick/missing", nullptr},
        {"stick/plain/below", nullptr},
        {"stick/to-file", "a symbolic link"},
        {"stick/dangling", "a symbolic link"},
        {"stick/fifo", "a FIFO"},
        {"stick", "a folder"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(FileKind(FOLDERLOC_MEDIA, c.path), c.kind) << c.path;
}

// The folder's own sync: an fsync of the folder (not of a file in it), its
// failure and a path that is no folder reported with errno.
TEST_F(FileFolder, FolderSyncSyncsTheFolderItself)
{
    ASSERT_EQ(mkdir(root.File("/media/stick").c_str(), 0755), 0);
    root.Write("/media/stick/file", "x");
    char folder[PATH_MAX];
    // The recorded path is compared with the resolved host path, so a link in the path of the root
    // itself has to be resolved first.
    ASSERT_NE(realpath(root.File("/media/stick").c_str(), folder), nullptr);
    // Recording starts after the setup, so the single call counted below belongs to FolderSync.
    SyncRecordStart();
    EXPECT_TRUE(FolderSync(FOLDERLOC_MEDIA, "stick\\"));
    const std::vector<SyncCall> calls = SyncRecordStop();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, folder);
    EXPECT_FALSE(calls[0].isData);
    const struct {
        const char *path;
        int err;
    } fails[] = {{"missing", ENOENT}, {"stick/file", ENOTDIR}};
    for (const auto &c : fails) {
        // Cleared so that a value left by an earlier call cannot pass for the one expected.
        errno = 0;
        EXPECT_FALSE(FolderSync(FOLDERLOC_MEDIA, c.path)) << c.path;
        EXPECT_EQ(errno, c.err) << c.path;
    }
    // The same folder synced without error above, so EIO can only come from the failure set here.
    SyncFailPath(folder, EIO);
    errno = 0;
    EXPECT_FALSE(FolderSync(FOLDERLOC_MEDIA, "stick"));
    EXPECT_EQ(errno, EIO);
    SyncFailPath("", 0);
}

// The cut drops what the stream still holds, so the next write goes on
// from the cut.
TEST_F(FileFolder, TruncateDropsTheUnwrittenRest)
{
    FILE_T *f = FileOpen(FOLDERLOC_TMP, "cut.csv", "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FileWrite(f, "whole\nlost\n", 11), 11u);
    EXPECT_TRUE(FileFlush(f));
    EXPECT_EQ(FileWrite(f, "held", 4), 4u);  // still in the stream
    // Keeps "whole\n", 6 bytes. "held" must go as well, or closing the file would still write it
    // out.
    EXPECT_TRUE(FileTruncate(f, 6));
    // Without moving back, the position would be 15 and "next\n" would land behind a gap of zero
    // bytes.
    EXPECT_EQ(FilePosition(f), 6);
    EXPECT_EQ(FileWrite(f, "next\n", 5), 5u);
    EXPECT_EQ(FileClose(f), 0);
    EXPECT_EQ(root.Read("/tmp/cut.csv"), "whole\nnext\n");
}

}  // namespace
