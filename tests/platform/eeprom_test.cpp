// The EEPROM image and its files, the CRC and the settings block store.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "crc.h"
#include "data.h"
#include "eeprom.h"
#include "eeprom_drv.h"
#include "interposed/sync_recorder.h"
#include "settings_fixture.h"

namespace {

std::vector<unsigned char> ReadImage()
{
    std::vector<unsigned char> img(EEPROM_SIZE);
    EXPECT_TRUE(eeprom_read(0, img.data(), EEPROM_SIZE));
    return img;
}

U32 Crc(const std::string &s)
{
    return uiCrcCalculation(reinterpret_cast<const U8 *>(s.data()), (U32)s.size());
}

}  // namespace

TEST(Crc, Xmodem)
{
    EXPECT_EQ(Crc("123456789"), 0x31C3u);
    EXPECT_EQ(Crc("A"), 0x58E5u);
    EXPECT_EQ(Crc(""), 0u);
    EXPECT_EQ(uiCrcCalculation(nullptr, 10), 0u);
    EXPECT_EQ(Crc(std::string(256, '\0')), 0u);  // initial value 0, no final XOR
    EXPECT_EQ(Crc(std::string(396, '\xFF')), 0xB250u);
}

// ---------------------------------------------------------------------------
// Which file the image comes from at start.

struct StartCase {
    const char *name;
    const char *current;  // "good", "short", "empty", "100", "long", "missing", "folder", "fifo"
    bool oldGood;
    char expect;  // 'C' the current file's content, 'O' the old file's, 'F' all 0xFF
};

class EepromStart : public EepromRootTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(EepromStart, TakesTheRightImage)
{
    const StartCase &c = GetParam();
    const auto cur = TaggedImage(0x10, 0x11);
    const auto old = TaggedImage(0x40, 0x44);
    std::string kind = c.current;
    if (kind == "good") {
        root.Write(CurrentName(), AsString(cur));
    } else if (kind == "short") {
        root.Write(CurrentName(), AsString(cur).substr(0, EEPROM_SIZE - 1));
    } else if (kind == "empty") {
        root.Write(CurrentName(), "");
    } else if (kind == "100") {
        root.Write(CurrentName(), AsString(cur).substr(0, 100));
    } else if (kind == "long") {
        root.Write(CurrentName(), AsString(cur) + std::string(1024 * 1024 - EEPROM_SIZE, '\x77'));
    } else if (kind == "folder") {
        ASSERT_EQ(mkdir(root.File(CurrentName()).c_str(), 0755), 0);
    } else if (kind == "fifo") {
        ASSERT_EQ(mkfifo(root.File(CurrentName()).c_str(), 0644), 0);  // would block a plain open
    }
    if (c.oldGood)
        root.Write(OldName(), AsString(old));

    eeprom_init();
    auto img = ReadImage();
    if (c.expect == 'C')
        EXPECT_EQ(img, cur);
    else if (c.expect == 'O')
        EXPECT_EQ(img, old);
    else
        EXPECT_EQ(img, std::vector<unsigned char>(EEPROM_SIZE, 0xFF));
    eeprom_deinit();

    // Starting does not touch the files.
    if (c.oldGood) {
        EXPECT_EQ(root.Read(OldName()), AsString(old));
    }
    if (kind == "long") {
        EXPECT_EQ(root.Read(CurrentName()).size(), 1024u * 1024u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, EepromStart,
    ::testing::Values(StartCase{"good_old", "good", true, 'C'}, StartCase{"good", "good", false, 'C'},
                      StartCase{"short_old", "short", true, 'O'}, StartCase{"short", "short", false, 'F'},
                      StartCase{"empty_old", "empty", true, 'O'}, StartCase{"empty", "empty", false, 'F'},
                      StartCase{"b100_old", "100", true, 'O'}, StartCase{"b100", "100", false, 'F'},
                      StartCase{"long_old", "long", true, 'C'}, StartCase{"long", "long", false, 'C'},
                      StartCase{"missing_old", "missing", true, 'O'}, StartCase{"missing", "missing", false, 'F'},
                      StartCase{"folder_old", "folder", true, 'O'}, StartCase{"folder", "folder", false, 'F'},
                      StartCase{"fifo_old", "fifo", true, 'O'}, StartCase{"fifo", "fifo", false, 'F'}),
    [](const ::testing::TestParamInfo<StartCase> &i) { return std::string(i.param.name); });

// A dangling link at the image's names is named as such at start, not
// taken for a missing file.
class EepromStartSays : public EepromRootTest {};

TEST_F(EepromStartSays, WhatStandsAtADanglingLink)
{
    ASSERT_EQ(symlink("nowhere", root.File(CurrentName()).c_str()), 0);
    ASSERT_EQ(symlink("nowhere.old", root.File(OldName()).c_str()), 0);
    testing::internal::CaptureStdout();
    eeprom_init();
    eeprom_deinit();
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    for (const std::string &name : {CurrentName(), OldName()}) {
        EXPECT_NE(out.find("EEPROM: " + root.File(name) + " is a symbolic link, not used"), std::string::npos)
            << out;
        EXPECT_EQ(out.find("No file " + root.File(name) + "\n"), std::string::npos) << out;
    }
    EXPECT_EQ(ReadImage(), std::vector<unsigned char>(EEPROM_SIZE, 0xFF));
}

// ---------------------------------------------------------------------------
// Writing.

class EepromWrite : public EepromRootTest {};

TEST_F(EepromWrite, FirstWriteCreatesTheCurrentFileOnly)
{
    const mode_t mask = umask(0);
    eeprom_init();
    const U8 block[4] = {1, 2, 3, 4};
    ASSERT_TRUE(eeprom_write(0, block, 4));
    eeprom_deinit();  // after the pending write
    umask(mask);

    auto expect = std::vector<unsigned char>(EEPROM_SIZE, 0xFF);
    memcpy(expect.data(), block, 4);
    EXPECT_EQ(root.Read(CurrentName()), AsString(expect));
    EXPECT_FALSE(root.Exists(OldName()));
    EXPECT_FALSE(root.Exists(NewName()));
    struct stat st;
    ASSERT_EQ(stat(root.File(CurrentName()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << "data, made under umask 0";
}

TEST_F(EepromWrite, EveryWriteKeepsThePreviousImageAsOld)
{
    const auto a = TaggedImage(0x10);
    root.Write(CurrentName(), AsString(a));
    eeprom_init();
    ImageWriteWatch watch(root.File(ConfigFolder()));
    const U8 b = 0xB0;
    ASSERT_TRUE(eeprom_write(0, &b, 1));
    ASSERT_EQ(watch.Moves(1, 2000), 1);
    auto second = a;
    second[0] = 0xB0;
    EXPECT_EQ(root.Read(CurrentName()), AsString(second));
    EXPECT_EQ(root.Read(OldName()), AsString(a));

    const U8 c = 0xC0;
    ASSERT_TRUE(eeprom_write(0, &c, 1));
    ASSERT_EQ(watch.Moves(2, 2000), 2);
    EXPECT_EQ(root.Read(OldName()), AsString(second));
}

TEST_F(EepromWrite, TenWritesWithinAMillisecondAreOneOrTwoFileWrites)
{
    eeprom_init();
    ImageWriteWatch watch(root.File(ConfigFolder()));
    for (U8 i = 0; i < 10; i++)
        ASSERT_TRUE(eeprom_write(i, &i, 1));
    eeprom_deinit();
    int moves = watch.Moves(1, 1000);
    EXPECT_GE(moves, 1);
    EXPECT_LE(moves, 2);
    std::string cur = root.Read(CurrentName());
    ASSERT_EQ(cur.size(), (size_t)EEPROM_SIZE);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ((unsigned char)cur[i], i);
}

// The current file was refused at start and the old one taken: the first
// write replaces the refused file and keeps the good old one.
TEST_F(EepromWrite, ARefusedCurrentFileNeverPushesTheGoodOldOneOut)
{
    const auto old = TaggedImage(0x40);
    root.Write(CurrentName(), "short");
    root.Write(OldName(), AsString(old));
    eeprom_init();
    ImageWriteWatch watch(root.File(ConfigFolder()));
    const U8 x = 0xEE;
    ASSERT_TRUE(eeprom_write(100, &x, 1));
    ASSERT_EQ(watch.Moves(1, 2000), 1);
    auto expect = old;
    expect[100] = 0xEE;
    EXPECT_EQ(root.Read(CurrentName()), AsString(expect));
    EXPECT_EQ(root.Read(OldName()), AsString(old));

    // From then on the usual rotation.
    ASSERT_TRUE(eeprom_write(101, &x, 1));
    ASSERT_EQ(watch.Moves(2, 2000), 2);
    EXPECT_EQ(root.Read(OldName()), AsString(expect));
}

TEST_F(EepromWrite, RangesOutsideTheImageAreRefused)
{
    eeprom_init();
    U8 buf[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    const auto before = ReadImage();
    struct Case {
        S32 offset, length;
    } bad[] = {{-1, 1}, {0, -1}, {EEPROM_SIZE, 1}, {EEPROM_SIZE - 4, 8}, {0x7FFFFFFF, 8}, {8, 0x7FFFFFFF}};
    for (const Case &c : bad) {
        EXPECT_FALSE(eeprom_write(c.offset, buf, c.length)) << c.offset << "," << c.length;
        EXPECT_FALSE(eeprom_read(c.offset, buf, c.length)) << c.offset << "," << c.length;
    }
    EXPECT_FALSE(eeprom_write(0, nullptr, 1));
    EXPECT_FALSE(eeprom_read(0, nullptr, 1));
    EXPECT_EQ(ReadImage(), before);
    for (U8 v : buf)
        EXPECT_EQ(v, 7);

    EXPECT_TRUE(eeprom_write(EEPROM_SIZE - 1, buf, 1));  // the last byte
    EXPECT_TRUE(eeprom_read(EEPROM_SIZE, buf, 0));
}

namespace {

// The folder syncs of `folder` recorded so far.
size_t FolderSyncs(const std::string &folder)
{
    size_t n = 0;
    for (const SyncCall &c : SyncRecordSoFar())
        n += c.path == folder && !c.isData;
    return n;
}

// Waits up to 10 s for `n` folder syncs of `folder`.
bool WaitForFolderSyncs(const std::string &folder, size_t n)
{
    for (int waited = 0; waited < 10000 && FolderSyncs(folder) < n; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return FolderSyncs(folder) >= n;
}

}  // namespace

// The renames are durable only once the folder is synced. A store whose
// folder sync fails is said to fail (once) and stays pending, and only the
// folder sync is tried again: the previous copy keeps the image from before
// the store, the current file the new one. Once a sync works the store is
// said to be done, and the next one rotates as usual.
TEST_F(EepromWrite, AFailedFolderSyncIsTriedAgainAloneAndKeepsThePreviousCopy)
{
    char folder[PATH_MAX];
    ASSERT_NE(realpath(root.File(ConfigFolder()).c_str(), folder), nullptr);
    const auto a = TaggedImage(0x10);
    auto b = a;
    b[0] = 0xB0;
    auto c = b;
    c[1] = 0xC1;
    for (int failures : {1, 2}) {
        SCOPED_TRACE(std::to_string(failures) + " failed folder syncs");
        eeprom_deinit();
        root.Remove(OldName());
        root.Write(CurrentName(), AsString(a));
        testing::internal::CaptureStdout();
        eeprom_init();
        ImageWriteWatch watch(folder);
        SyncFailPath(folder, EIO, failures);
        SyncRecordStart();
        ASSERT_TRUE(eeprom_write(0, b.data(), 1));
        const bool isDone = WaitForFolderSyncs(folder, (size_t)failures + 1);
        const int moves = watch.Moves(1, 2000);
        const std::string old = root.Read(OldName()), current = root.Read(CurrentName());
        ASSERT_TRUE(eeprom_write(0, c.data(), 2));  // the next store
        const int movesAfter = watch.Moves(2, 3000);
        SyncRecordStop();
        SyncFailPath("", 0);
        eeprom_deinit();
        fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();

        ASSERT_TRUE(isDone) << FolderSyncs(folder) << " folder syncs";
        EXPECT_EQ(moves, 1) << "the retries renamed nothing";
        EXPECT_TRUE(old == AsString(a)) << "the previous copy is the image before the store";
        EXPECT_TRUE(current == AsString(b)) << "the current file is the new image";
        const std::string failed = "EEPROM: Failed to sync " + std::string(folder) +
                                   " (Input/output error); the image stays in memory and is written again later";
        const size_t at = out.find(failed);
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_EQ(out.find("EEPROM: Failed to", at + 1), std::string::npos) << "said once: " << out;
        EXPECT_NE(out.find("EEPROM: Image written to " + root.File(CurrentName()) + " again", at), std::string::npos)
            << out;
        EXPECT_EQ(movesAfter, 2);
        EXPECT_TRUE(root.Read(OldName()) == AsString(b)) << "the store was complete: rotated as usual";
        EXPECT_TRUE(root.Read(CurrentName()) == AsString(c));
    }
}

// A change while the folder sync keeps failing replaces the current file
// without moving it over the previous copy, which stays the image from
// before the first store that did not complete.
TEST_F(EepromWrite, AChangeWhileTheFolderSyncFailsKeepsThePreviousCopy)
{
    char folder[PATH_MAX];
    ASSERT_NE(realpath(root.File(ConfigFolder()).c_str(), folder), nullptr);
    const auto a = TaggedImage(0x10);
    root.Write(CurrentName(), AsString(a));
    eeprom_init();
    ImageWriteWatch watch(folder);
    SyncFailPath(folder, EIO);
    const U8 b = 0xB0, c = 0xC0;
    ASSERT_TRUE(eeprom_write(0, &b, 1));
    ASSERT_EQ(watch.Moves(1, 2000), 1);
    ASSERT_TRUE(eeprom_write(0, &c, 1));
    const int moves = watch.Moves(2, 3000);
    SyncFailPath("", 0);
    eeprom_deinit();  // its last try works
    EXPECT_EQ(moves, 2);
    auto last = a;
    last[0] = 0xC0;
    EXPECT_TRUE(root.Read(CurrentName()) == AsString(last));
    EXPECT_TRUE(root.Read(OldName()) == AsString(a));
}

// No config folder: the change stays in memory and pending, the failure is
// said once; once the folder is there the change reaches the file.
TEST_F(EepromWrite, AMissingFolderKeepsTheChangePendingAndSaysSoOnce)
{
    std::filesystem::remove_all(root.File(ConfigFolder()));
    testing::internal::CaptureStdout();
    eeprom_init();
    const U8 v = 0x42;
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(eeprom_write(0, &v, 1));
        usleep(600 * 1000);
    }
    U8 back = 0;
    EXPECT_TRUE(eeprom_read(0, &back, 1));
    EXPECT_EQ(back, 0x42);

    ASSERT_EQ(mkdir(root.File(ConfigFolder()).c_str(), 0755), 0);
    for (int i = 0; i < 30 && !root.Exists(CurrentName()); i++)
        usleep(100 * 1000);  // retried within about a second, without a new change
    eeprom_deinit();
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();

    std::string cur = root.Read(CurrentName());
    ASSERT_EQ(cur.size(), (size_t)EEPROM_SIZE);
    EXPECT_EQ((unsigned char)cur[0], 0x42);
    size_t first = out.find("EEPROM: Failed to create");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find("EEPROM: Failed to", first + 1), std::string::npos) << out;
    EXPECT_NE(out.find("written to"), std::string::npos) << out;
}

// A folder where the image file should be: the previous copy is used, the
// writes fail without touching it, nothing crashes.
TEST_F(EepromWrite, AFolderInPlaceOfTheImageFile)
{
    const auto old = TaggedImage(0x40);
    ASSERT_EQ(mkdir(root.File(CurrentName()).c_str(), 0755), 0);
    root.Write(OldName(), AsString(old));
    eeprom_init();
    EXPECT_EQ(ReadImage(), old);
    const U8 v = 1;
    ASSERT_TRUE(eeprom_write(0, &v, 1));
    usleep(200 * 1000);
    eeprom_deinit();
    EXPECT_EQ(root.Read(OldName()), AsString(old));
    struct stat st;
    ASSERT_EQ(stat(root.File(CurrentName()).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_FALSE(root.Exists(NewName()));
}

// What stands at the temporary file's name when a store begins: a file, a
// link or an empty folder goes and the store makes a new regular file (a
// link is never written through); anything else is refused and named.
struct NewCase {
    const char *name;
    const char *kind;  // "file", "link", "dangling", "folder", "full", "fifo"
    const char *said;  // in the refusal; nullptr when the store goes on
};

class EepromNewName : public EepromRootTest, public ::testing::WithParamInterface<NewCase> {
  protected:
    UnitRootDir outside;  // a folder outside the unit root
};

TEST_P(EepromNewName, IsClearedOrRefusedAndNeverWrittenThrough)
{
    const NewCase &c = GetParam();
    const auto good = TaggedImage(0x10);
    root.Write(CurrentName(), AsString(good));
    const std::string target = outside.File("/target.dat");
    const std::string temp = root.File(NewName());
    const std::string kind = c.kind;
    if (kind == "file") {
        root.Write(NewName(), "left by a store cut short");
    } else if (kind == "link") {
        outside.Write("/target.dat", "outside");
        ASSERT_EQ(symlink(target.c_str(), temp.c_str()), 0);
    } else if (kind == "dangling") {
        ASSERT_EQ(symlink(target.c_str(), temp.c_str()), 0);
    } else if (kind == "folder") {
        ASSERT_EQ(mkdir(temp.c_str(), 0755), 0);
    } else if (kind == "full") {
        ASSERT_EQ(mkdir(temp.c_str(), 0755), 0);
        root.Write(NewName() + "/inside", "x");
    } else if (kind == "fifo") {
        ASSERT_EQ(mkfifo(temp.c_str(), 0644), 0);  // a plain open for writing would block
    }

    testing::internal::CaptureStdout();
    eeprom_init();
    ImageWriteWatch watch(root.File(ConfigFolder()));
    const U8 v = 0xA5;
    ASSERT_TRUE(eeprom_write(300, &v, 1));
    const int moves = watch.Moves(1, c.said ? 300 : 2000);
    eeprom_deinit();
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();

    if (kind == "link") {
        EXPECT_EQ(outside.Read("/target.dat"), "outside");
    } else if (kind == "dangling") {
        EXPECT_FALSE(outside.Exists("/target.dat"));
    }
    struct stat st;
    ASSERT_EQ(lstat(root.File(CurrentName()).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    if (c.said == nullptr) {
        EXPECT_EQ(moves, 1) << out;
        auto expect = good;
        expect[300] = 0xA5;
        EXPECT_EQ(root.Read(CurrentName()), AsString(expect));
        EXPECT_EQ(root.Read(OldName()), AsString(good));
        EXPECT_NE(lstat(temp.c_str(), &st), 0) << "the temporary file went into place";
        EXPECT_EQ(out.find("EEPROM: Failed"), std::string::npos) << out;
    } else {
        EXPECT_EQ(moves, 0);
        EXPECT_EQ(root.Read(CurrentName()), AsString(good));
        EXPECT_NE(out.find(temp + " is " + c.said + ", not removed"), std::string::npos) << out;
        ASSERT_EQ(lstat(temp.c_str(), &st), 0);
        EXPECT_EQ(kind == "fifo", S_ISFIFO(st.st_mode));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EepromNewName,
                         ::testing::Values(NewCase{"file", "file", nullptr}, NewCase{"link", "link", nullptr},
                                           NewCase{"dangling_link", "dangling", nullptr},
                                           NewCase{"empty_folder", "folder", nullptr},
                                           NewCase{"full_folder", "full", "a folder that is not empty"},
                                           NewCase{"fifo", "fifo", "a FIFO"}),
                         [](const ::testing::TestParamInfo<NewCase> &i) { return std::string(i.param.name); });

// Something other than a regular file at the current name: the store is
// refused, saying what is there, and the thing stays as it was.
TEST_F(EepromWrite, TheRefusalOfTheCurrentNameSaysWhatStandsThere)
{
    const struct {
        const char *kind;
        const char *said;
    } cases[] = {{"link", "a symbolic link"}, {"folder", "a folder"}, {"fifo", "a FIFO"}};
    const std::string current = root.File(CurrentName());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string kind = c.kind;
        if (kind == "link") {
            ASSERT_EQ(symlink("elsewhere", current.c_str()), 0);
        } else if (kind == "folder") {
            ASSERT_EQ(mkdir(current.c_str(), 0755), 0);
        } else {
            ASSERT_EQ(mkfifo(current.c_str(), 0644), 0);
        }
        testing::internal::CaptureStdout();
        eeprom_init();
        const U8 v = 1;
        ASSERT_TRUE(eeprom_write(0, &v, 1));
        usleep(200 * 1000);
        eeprom_deinit();
        fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(current + " is " + c.said + ", not replaced"), std::string::npos) << out;
        struct stat st;
        ASSERT_EQ(lstat(current.c_str(), &st), 0);
        EXPECT_EQ(kind == "link", S_ISLNK(st.st_mode));
        EXPECT_FALSE(root.Exists(NewName()));
        std::filesystem::remove_all(current);
    }
}

// A full disk (a file size limit): every attempt fails, the good file stays,
// the attempts come at most once a second however often the image changes,
// and the pending image is written once there is room.
TEST_F(EepromWrite, AFullDiskIsRetriedAtMostOnceASecond)
{
    const auto good = TaggedImage(0x10);
    root.Write(CurrentName(), AsString(good));
    eeprom_init();
    ImageWriteWatch watch(root.File(ConfigFolder()));

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    for (int i = 0; i < 250; i++) {  // 2.5 s of changes every 10 ms
        U8 v = (U8)i;
        eeprom_write(200, &v, 1);
        usleep(10 * 1000);
    }
    int attempts = watch.Creates();
    EXPECT_EQ(watch.Moves(), 0);
    EXPECT_EQ(root.Read(CurrentName()), AsString(good));

    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, oldHandler);
    EXPECT_GE(attempts, 2);
    EXPECT_LE(attempts, 4);

    EXPECT_EQ(watch.Moves(1, 2500), 1);
    std::string cur = root.Read(CurrentName());
    ASSERT_EQ(cur.size(), (size_t)EEPROM_SIZE);
    EXPECT_EQ((unsigned char)cur[200], 249);
    EXPECT_EQ(root.Read(OldName()), AsString(good));
}

// A folder the program may not write into (as another user when the tests
// run as root, who may write anywhere).
TEST_F(EepromWrite, AnUnwritableFolderChangesNothingOnDisk)
{
    const auto good = TaggedImage(0x10);
    root.Write(CurrentName(), AsString(good));
    ASSERT_EQ(chmod(root.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(root.File(ConfigFolder()).c_str(), 0555), 0);

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0 && setuid(65534) != 0)
            _exit(3);
        eeprom_init();
        U8 img[16];
        if (!eeprom_read(0, img, 16) || memcmp(img, good.data(), 16) != 0)
            _exit(4);
        const U8 v = 9;
        eeprom_write(0, &v, 1);
        usleep(100 * 1000);
        eeprom_deinit();
        if (!eeprom_read(0, img, 1) || img[0] != 9)  // the change stays in memory
            _exit(5);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    chmod(root.File(ConfigFolder()).c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(root.Read(CurrentName()), AsString(good));
    EXPECT_FALSE(root.Exists(OldName()));
    EXPECT_FALSE(root.Exists(NewName()));
}

// ---------------------------------------------------------------------------
// The settings block store (a test block of 64 bytes: CRC word, counter, contents).

namespace {

constexpr U32 kBlock = 64;

U32 Word(const U8 *p)
{
    return (U32)p[0] | ((U32)p[1] << 8) | ((U32)p[2] << 16) | ((U32)p[3] << 24);
}

bool BlockCrcOk(const U8 *b, U32 length)
{
    return Word(b) == uiCrcCalculation(b + 4, length - 4);
}

}  // namespace

class BlockStore : public EepromRootTest {};

TEST_F(BlockStore, StoresOnlyWhenAskedAndChanged)
{
    eeprom_init();
    U8 block[kBlock] = {};
    U8 copy[kBlock] = {};
    for (U32 i = 8; i < kBlock; i++)
        block[i] = (U8)i;

    gucStoreEepromRequired = 0;
    Store_eeprom(block, copy, kBlock);  // not asked
    U8 image[kBlock];
    eeprom_read(0, image, kBlock);
    EXPECT_EQ(image[8], 0xFF);

    gucStoreEepromRequired = 1;
    Store_eeprom(block, copy, kBlock);
    EXPECT_EQ(gucStoreEepromRequired, 0);
    eeprom_read(0, image, kBlock);
    EXPECT_EQ(Word(image + 4), 1u);
    EXPECT_TRUE(BlockCrcOk(image, kBlock));
    EXPECT_EQ(memcmp(image, block, kBlock), 0);  // CRC and counter went back into the block
    EXPECT_EQ(memcmp(copy, block, kBlock), 0);

    // Asked again without a change: nothing written, counter unchanged.
    image[20] ^= 1;
    eeprom_write(0, image, kBlock);  // marks the image so a write would show
    gucStoreEepromRequired = 1;
    Store_eeprom(block, copy, kBlock);
    EXPECT_EQ(gucStoreEepromRequired, 0);
    U8 after[kBlock];
    eeprom_read(0, after, kBlock);
    EXPECT_EQ(memcmp(after, image, kBlock), 0);
    EXPECT_EQ(Word(block + 4), 1u);

    // A change: exactly one more count.
    block[30] = 0xAB;
    gucStoreEepromRequired = 1;
    Store_eeprom(block, nullptr, kBlock);
    eeprom_read(0, after, kBlock);
    EXPECT_EQ(Word(after + 4), 2u);
    EXPECT_TRUE(BlockCrcOk(after, kBlock));
    EXPECT_EQ(after[30], 0xAB);
}

TEST_F(BlockStore, BadBlockArgumentsAreRefused)
{
    eeprom_init();
    U8 before[64], after[64];
    eeprom_read(0, before, 64);
    U8 block[16] = {};
    struct {
        void *block;
        U32 length;
    } bad[] = {{nullptr, 16}, {block, 0}, {block, 7}, {block, EEPROM_SIZE + 1}, {block, 0xFFFFFFFFu}};
    for (auto &c : bad) {
        gucStoreEepromRequired = 1;
        Store_eeprom(c.block, nullptr, c.length);
        EXPECT_EQ(gucStoreEepromRequired, 0);
        Restore_eeprom(c.block, nullptr, c.length);
        EXPECT_EQ(gucStoreEepromRequired, 0);
    }
    eeprom_read(0, after, 64);
    EXPECT_EQ(memcmp(before, after, 64), 0);
}

// Another thread keeps changing the block while it is stored: every block
// that reaches the image carries the CRC of its own bytes.
TEST_F(BlockStore, AStoreRacingWithChangesNeverWritesAMismatchedCrc)
{
    // The start of the settings shadow, the block the unit changes that way;
    // in memory only (no writer), so that only the store is exercised.
    const EEVariables_T saved = EEVariables_RAMShadow;
    U8 *block = reinterpret_cast<U8 *>(&EEVariables_RAMShadow);
    static_assert(kBlock <= sizeof EEVariables_RAMShadow);
    memset(block, 0x33, kBlock);
    gucStoreEepromRequired = 1;
    Store_eeprom(block, nullptr, kBlock);  // the image starts with a good block
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        U32 n = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            for (U32 i = 8; i < kBlock; i++)
                std::atomic_ref<U8>(block[i]).store((U8)(n + i), std::memory_order_relaxed);
            n++;
        }
    });
    int mismatches = 0;
    for (int i = 0; i < 20000; i++) {
        gucStoreEepromRequired = 1;
        Store_eeprom(block, nullptr, kBlock);
        U8 image[kBlock];
        eeprom_read(0, image, kBlock);
        if (!BlockCrcOk(image, kBlock))
            mismatches++;
    }
    stop = true;
    changer.join();
    EEVariables_RAMShadow = saved;
    EXPECT_EQ(mismatches, 0);
}
