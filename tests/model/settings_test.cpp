// The settings image: restore at start-up, store when changed, the write
// counter rules, and surviving a kill at any moment.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "CANTransport/xcp_can.h"
#include "Torvyn_Kolvar_V5z.h"
#include "XcpDriver/xcp.h"
#include "crc.h"
#include "data.h"
#include "eeprom.h"
#include "eeprom_drv.h"
#include "platform_sysinfo.h"
#include "settings_fixture.h"

namespace {

uint32_T ImageCrc(const EEVariables_T &e)
{
    return uiCrcCalculation(reinterpret_cast<const U8 *>(&e) + 4, EEVARIABLES_SIZE - 4);
}

// The settings block at the start of an image file's content.
EEVariables_T BlockOf(const std::string &file)
{
    EEVariables_T e{};
    if (file.size() >= sizeof e)
        memcpy(&e, file.data(), sizeof e);
    return e;
}

bool SameBlock(const EEVariables_T &a, const EEVariables_T &b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Restore table: the current file good, short, long, missing or with a bad
// CRC, times the old file good or missing.

struct RestoreCase {
    const char *name;
    const char *current;  // "good", "short", "long", "missing", "badcrc", "layout", "layoutFF", "layoutlow", "badcrcbig"
    bool oldGood;
    const char *expect;       // "current", "old", "defaults"
    unsigned counter;         // write counter after the restore
    unsigned storedCounter;   // counter of the first store (0: no store follows)
};

class SettingsRestore : public EepromRootTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(SettingsRestore, TakesTheRightImageWithTheCounterRules)
{
    const RestoreCase &c = GetParam();
    const auto cur = SettingsImage(7, 70);
    const auto old = SettingsImage(5, 50);
    std::string kind = c.current;
    std::string curFile;
    if (kind == "good")
        curFile = AsString(cur);
    else if (kind == "short")
        curFile = AsString(cur).substr(0, 100);
    else if (kind == "long")
        curFile = AsString(cur) + std::string(1024 * 1024 - EEPROM_SIZE, '\x55');
    else if (kind == "badcrc")
        curFile = AsString(SettingsImage(9, 90, false));
    else if (kind == "badcrcbig")
        curFile = AsString(SettingsImage(600000, 90, false));
    else if (kind == "layout")
        curFile = AsString(SettingsImage(600000, 90, true, 0x12345678));
    else if (kind == "layoutFF")
        curFile = AsString(SettingsImage(0xFFFFFFFFu, 90, true, 0x12345678));
    else if (kind == "layoutlow")
        curFile = AsString(SettingsImage(500000, 90, true, 0x12345678));
    if (kind != "missing")
        root.Write(CurrentName(), curFile);
    if (c.oldGood)
        root.Write(OldName(), AsString(old));

    gucStoreEepromRequired = 0;
    eeprom_init();
    ImageWriteWatch watch(root.File(ConfigFolder()));
    App_EE_Init();

    EEVariables_T expect = EEVariables_DEFAULT;
    if (std::string(c.expect) == "current")
        expect = BlockOf(AsString(cur));
    else if (std::string(c.expect) == "old")
        expect = BlockOf(AsString(old));
    expect.ulEECounter = c.counter;
    if (std::string(c.expect) == "defaults") {
        EXPECT_EQ(gucStoreEepromRequired, 1);
        EXPECT_TRUE(SameBlock(EEVariables_RAMShadow, expect));
    } else {
        EXPECT_EQ(gucStoreEepromRequired, 0);
        EXPECT_TRUE(SameBlock(EEVariables_RAMShadow, expect));
        EXPECT_EQ(EEVariables_RAMShadow.uiCRC, ImageCrc(EEVariables_RAMShadow));
    }
    EXPECT_EQ(EEVariables_RAMShadow.ulEECounter, c.counter);

    App_EE_Store();  // the 1 s task
    if (c.storedCounter == 0) {
        usleep(100 * 1000);
        EXPECT_EQ(watch.Moves(), 0);  // an unchanged image is not written
    } else {
        ASSERT_EQ(watch.Moves(1, 2000), 1);
        EEVariables_T stored = BlockOf(root.Read(CurrentName()));
        EXPECT_EQ(stored.ulEECounter, c.storedCounter);
        EXPECT_EQ(stored.uiCRC, ImageCrc(stored));
        EXPECT_EQ(stored.EE_UniqID, EEVARIABLES_UNIQID);
        EXPECT_TRUE(SameBlock(stored, EEVariables_RAMShadow));
    }

    // A change after all of it is stored, and a good old file is never
    // replaced by a file that was refused.
    EEVariables_RAMShadow.SPEED_UNITS = 2;
    App_EE_Store();
    eeprom_deinit();
    EEVariables_T stored = BlockOf(root.Read(CurrentName()));
    EXPECT_EQ(stored.SPEED_UNITS, 2);
    EXPECT_EQ(stored.uiCRC, ImageCrc(stored));
    if (c.oldGood && std::string(c.expect) == "old") {
        EXPECT_EQ(root.Read(OldName()), AsString(old));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsRestore,
    ::testing::Values(
        RestoreCase{"good_old", "good", true, "current", 7, 0},
        RestoreCase{"good", "good", false, "current", 7, 0},
        RestoreCase{"short_old", "short", true, "old", 5, 0},
        RestoreCase{"short", "short", false, "defaults", 0, 1},
        RestoreCase{"long_old", "long", true, "current", 7, 0},
        RestoreCase{"long", "long", false, "current", 7, 0},
        RestoreCase{"missing_old", "missing", true, "old", 5, 0},
        RestoreCase{"missing", "missing", false, "defaults", 0, 1},  // an image of 0xFF
        RestoreCase{"badcrc_old", "badcrc", true, "old", 5, 0},
        RestoreCase{"badcrc", "badcrc", false, "defaults", 0, 1},
        RestoreCase{"badcrc_600000", "badcrcbig", false, "defaults", 0, 1},
        RestoreCase{"layout_600000", "layout", false, "defaults", 1000, 1001},
        RestoreCase{"layout_FFFFFFFF", "layoutFF", false, "defaults", 0, 1},
        RestoreCase{"layout_500000", "layoutlow", false, "defaults", 0, 1}),
    [](const ::testing::TestParamInfo<RestoreCase> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------

class SettingsStore : public EepromRootTest {};

TEST_F(SettingsStore, OneChangeGivesExactlyOneStore)
{
    root.Write(CurrentName(), AsString(SettingsImage(7, 70)));
    eeprom_init();
    App_EE_Init();
    ImageWriteWatch watch(root.File(ConfigFolder()));

    ASSERT_EQ(EEVariables_RAMShadow.SPEED_UNITS, 1);
    EEVariables_RAMShadow.SPEED_UNITS = 2;
    for (int second = 0; second < 4; second++)
        App_EE_Store();
    EXPECT_EQ(watch.Moves(1, 2000), 1);
    usleep(100 * 1000);
    EXPECT_EQ(watch.Moves(), 1);
    EEVariables_T stored = BlockOf(root.Read(CurrentName()));
    EXPECT_EQ(stored.ulEECounter, 8u);
    EXPECT_EQ(stored.SPEED_UNITS, 2);
    EXPECT_EQ(stored.uiCRC, ImageCrc(stored));
    EXPECT_EQ(EEVariables_RAMShadow.ulEECounter, 8u);
    EXPECT_EQ(BlockOf(root.Read(OldName())).ulEECounter, 7u);
}

TEST_F(SettingsStore, TenChangesWithinAMillisecondAreAtMostTwoFileWrites)
{
    eeprom_init();
    App_EE_Init();
    ImageWriteWatch watch(root.File(ConfigFolder()));
    auto start = std::chrono::steady_clock::now();
    for (uint32_T i = 1; i <= 10; i++) {
        EEVariables_RAMShadow.LogNumber = i;
        App_EE_Store();
    }
    auto took = std::chrono::steady_clock::now() - start;
    eeprom_deinit();
    int moves = watch.Moves(1, 1000);
    EXPECT_GE(moves, 1);
    EXPECT_LE(moves, 2);
    if (took > std::chrono::milliseconds(1))
        GTEST_LOG_(INFO) << "the ten stores took longer than a millisecond";
    EEVariables_T stored = BlockOf(root.Read(CurrentName()));
    EXPECT_EQ(stored.LogNumber, 10u);
    EXPECT_EQ(stored.ulEECounter, 10u);  // defaults (0), then ten stores
    EXPECT_EQ(stored.uiCRC, ImageCrc(stored));
}

// The write-back keeps the live image equal to the stored one, so XCP sees
// the counter and CRC of the last store.
TEST_F(SettingsStore, TheStoredCrcAndCounterGoBackIntoTheLiveImage)
{
    eeprom_init();
    App_EE_Init();
    App_EE_Store();
    EXPECT_EQ(EEVariables_RAMShadow.ulEECounter, 1u);
    EXPECT_EQ(EEVariables_RAMShadow.uiCRC, ImageCrc(EEVariables_RAMShadow));
    EXPECT_TRUE(SameBlock(EEVariables_RAMShadow, EEVariables_RAMShadowCopy));
    EEVariables_T image;
    ASSERT_TRUE(eeprom_read(0, &image, sizeof image));
    EXPECT_TRUE(SameBlock(EEVariables_RAMShadow, image));
}

// A tool downloads into a 2-byte setting while the 1 s store runs: every
// stored image holds the bytes of one DOWNLOAD whole, never one byte of
// each of two.
TEST_F(SettingsStore, ADownloadRacingTheStoresIsStoredWhole)
{
    eeprom_init();
    App_EE_Init();
    Xcp_Initialize();
    // one command frame on 0x200, run at once as the main loop's drain
    // does; the first byte of the answer
    auto command = [](std::vector<uint8> bytes) {
        XcpCan_RxCallback(0x200, (uint8)bytes.size(), bytes.data());
        Xcp_CmdProcessor();
        return Torvyn_Kolvar_V5z_B.vorlix_xcp_tx_o5[0];
    };
    ASSERT_EQ(command({0xFF, 0x00}), 0xFF);  // CONNECT
    // calibration unlocked as after seed and key, which are not tried here
    ASSERT_TRUE(Xcp_Lock());
    Xcp_Sessions[0].ctResourceProtection &= (uint8)~XCP_RESOURCE_CAL_PAG;
    Xcp_Unlock();

    // AN1_Voffset at 0x25D; a torn store shows as 00 00 or FF FF
    constexpr uint8 kPatterns[2][2] = {{0x00, 0xFF}, {0xFF, 0x00}};
    auto download = [&](int i) {
        return command({0xF6, 0, 0, 0, 0x5D, 0x02, 0, 0}) == 0xFF &&
               command({0xF0, 2, kPatterns[i & 1][0], kPatterns[i & 1][1]}) == 0xFF;
    };
    ASSERT_TRUE(download(0));
    std::atomic<bool> stop{false}, refused{false};
    std::atomic<unsigned> downloads{0};
    std::thread tool([&] {
        for (int i = 1; !stop.load(); i++) {
            if (!download(i)) {
                refused = true;
                return;
            }
            downloads++;
        }
    });
    unsigned stores = 0, torn = 0;
    uint32_T lastCounter = 0;
    // about a second here; a sanitizer build takes as long as it needs for
    // as many stores and downloads (at most 20 s)
    const auto start = std::chrono::steady_clock::now();
    auto running = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (now - start >= std::chrono::seconds(20))
            return false;
        return now - start < std::chrono::seconds(1) || stores <= 1000u || downloads.load() <= 1000u;
    };
    while (running()) {
        App_EE_Store();
        EEVariables_T image;
        ASSERT_TRUE(eeprom_read(0, &image, sizeof image));
        if (image.ulEECounter == lastCounter)
            continue;
        lastCounter = image.ulEECounter;
        stores++;
        uint8 bytes[2];
        memcpy(bytes, &image.AN1_Voffset, sizeof bytes);
        torn += memcmp(bytes, kPatterns[0], 2) != 0 && memcmp(bytes, kPatterns[1], 2) != 0;
    }
    stop = true;
    tool.join();
    eeprom_deinit();
    EXPECT_FALSE(refused.load()) << "a download was refused";
    EXPECT_GT(downloads.load(), 1000u);
    EXPECT_GT(stores, 1000u);
    EXPECT_EQ(torn, 0u) << "of " << stores << " stores during " << downloads.load() << " downloads";
    RecordProperty("stores", std::to_string(stores));
    RecordProperty("downloads", std::to_string(downloads.load()));
}

// ---------------------------------------------------------------------------
// A child stores changing settings in a loop and is killed at random moments;
// every restart restores the last complete store or the one being written,
// never the defaults, never a block whose CRC does not match.

namespace {

constexpr uint32_T kDied = 0xFFFFFFFFu;

// LogNumber follows the counter, so a block mixed from two stores shows.
uint32_T LogFor(uint32_T counter)
{
    return counter * 7 + 3;
}

[[noreturn]] void StoreForever(int reportFd, const std::string &folder)
{
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0)
        dup2(devnull, STDOUT_FILENO);
    const std::string current = std::string(GetPlatformAppName()) + "-eeprom.dat";
    int in = inotify_init1(IN_CLOEXEC);
    if (in < 0 || inotify_add_watch(in, folder.c_str(), IN_MOVED_TO) < 0)
        _exit(2);
    eeprom_init();
    App_EE_Init();
    if (gucStoreEepromRequired) {  // the defaults were loaded
        if (write(reportFd, &kDied, sizeof kDied) < 0)
            _exit(2);
        _exit(1);
    }
    for (;;) {
        EEVariables_RAMShadow.LogNumber = LogFor(EEVariables_RAMShadow.ulEECounter + 1);
        App_EE_Store();
        // Report the counter once its file is in place.
        alignas(struct inotify_event) char buf[sizeof(struct inotify_event) + NAME_MAX + 1];
        bool done = false;
        while (!done) {
            ssize_t n = read(in, buf, sizeof buf);
            if (n <= 0)
                _exit(2);
            for (char *q = buf; q < buf + n;) {
                auto *ev = reinterpret_cast<struct inotify_event *>(q);
                if (ev->len && current == ev->name)
                    done = true;
                q += sizeof(struct inotify_event) + ev->len;
            }
        }
        uint32_T c = EEVariables_RAMShadow.ulEECounter;
        if (write(reportFd, &c, sizeof c) != (ssize_t)sizeof c)
            _exit(2);
    }
}

}  // namespace

class SettingsCrash : public EepromRootTest {};

TEST_F(SettingsCrash, EveryKillLeavesTheLastStoreOrTheOneBefore)
{
    // A stored image to start from.
    eeprom_init();
    App_EE_Init();
    EEVariables_RAMShadow.LogNumber = LogFor(1);
    App_EE_Store();
    eeprom_deinit();
    ASSERT_EQ(BlockOf(root.Read(CurrentName())).ulEECounter, 1u);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 8000);
    const std::string folder = root.File(ConfigFolder());
    const auto start = std::chrono::steady_clock::now();
    uint32_T verified = 1;
    int kills = 0, reports = 0, midWrite = 0;

    for (; kills < 220; kills++) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            StoreForever(fds[1], folder);
        }
        close(fds[1]);
        // Kill at a random moment of the store loop: after its first report.
        uint32_T first = verified;
        struct pollfd p = {fds[0], POLLIN, 0};
        bool started = poll(&p, 1, 5000) == 1 && read(fds[0], &first, sizeof first) == (ssize_t)sizeof first;
        usleep((useconds_t)delayUs(rng));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << status;

        ASSERT_TRUE(started) << "the child made no store before kill " << kills;
        ASSERT_NE(first, kDied) << "the child restored the defaults after kill " << kills;
        uint32_T last = first, v;
        reports++;
        while (read(fds[0], &v, sizeof v) == (ssize_t)sizeof v) {
            ASSERT_NE(v, kDied) << "the child restored the defaults after kill " << kills;
            last = v;
            reports++;
        }
        close(fds[0]);
        // A kill inside a file write leaves the temporary file, or no current file.
        if (root.Exists(NewName()) || !root.Exists(CurrentName()))
            midWrite++;

        gucStoreEepromRequired = 0;
        eeprom_init();
        App_EE_Init();
        eeprom_deinit();
        ASSERT_EQ(gucStoreEepromRequired, 0) << "defaults after kill " << kills;
        const EEVariables_T &e = EEVariables_RAMShadow;
        ASSERT_EQ(e.uiCRC, ImageCrc(e));
        ASSERT_EQ(e.EE_UniqID, EEVARIABLES_UNIQID);
        ASSERT_TRUE(e.ulEECounter == last || e.ulEECounter == last + 1)
            << "kill " << kills << ": restored " << e.ulEECounter << ", last complete " << last;
        ASSERT_EQ(e.LogNumber, LogFor(e.ulEECounter));
        verified = e.ulEECounter;
    }
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(60));
    EXPECT_GE(kills, 200);
    EXPECT_GE(verified, 1u + kills);  // every child stored at least once
    EXPECT_GT(midWrite, kills / 10);  // and many kills cut a file write short
    RecordProperty("kills", kills);
    RecordProperty("stores", (int)verified);
    RecordProperty("reports", reports);
    RecordProperty("midWrite", midWrite);
}
