// The parsers of the version texts, the identity record, the platform
// record, the gate and the exit flag.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform.h"
#include "platform_sysinfo.h"
#include "unit_root_fixture.h"

namespace {

// Checks the parsers and lookups with fixed inputs, then the getters that read through a unit
// root. The getters keep values for the life of the process, so their scenarios run in death-test
// children. Each scenario helper sets UNIT_ROOT before its first getter call and returns 0 for
// success or a nonzero code, which becomes the child's exit code.
TEST(SysInfo, BootloaderLines)
{
    // The number is read right after the first underscore: "a_5_7" gives 5, and "x__3" gives 0
    // because another underscore follows. Without an underscore the result is 1, as for null.
    // Leading zeros stay decimal, so "0009" is 9.
    const struct {
        const char *line;
        U32 version;
    } cases[] = {
        {"2017.03_12\n", 12}, {"a_5_7", 5}, {"2017.03", 1}, {"", 1}, {"_", 0},
        {"x_abc", 0},         {"_42", 42},  {"v_0009", 9},  {"x__3", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseBootloaderVersion(c.line), c.version) << c.line;
    EXPECT_EQ(ParseBootloaderVersion(nullptr), 1u);
}

TEST(SysInfo, KernelReleases)
{
    // The last hyphen counts: "5.10.0-1-amd64" gives 0 because "amd64" does not start with a
    // digit, while "4.9-142xyz" gives 142.
    const struct {
        const char *release;
        S32 build;
    } cases[] = {
        {"4.9.88-142", 142}, {"4.9-100", 100}, {"4.9.88", 0}, {"", 0}, {"-7", 7},
        {"5.10.0-1-amd64", 0}, {"4.9-142xyz", 142}, {"4.9-", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseKernelBuildNumber(c.release), c.build) << c.release;
    EXPECT_EQ(ParseKernelBuildNumber(nullptr), 0);
}

TEST(SysInfo, RootFsTexts)
{
    EXPECT_EQ(ParseRootFSVersion("120\n"), 120u);
    EXPECT_EQ(ParseRootFSVersion("99"), 99u);
    EXPECT_EQ(ParseRootFSVersion("abc"), 0u);
    EXPECT_EQ(ParseRootFSVersion(""), 0u);
    EXPECT_EQ(ParseRootFSVersion(nullptr), 0u);
}

TEST(SysInfo, Gate)
{
    // The cases pin both limits: the first argument passes at 101 but not at 100, the second at
    // 100 but not at 99, and both must pass.
    EXPECT_TRUE(PlatformVersionGate(142, 100));
    EXPECT_TRUE(PlatformVersionGate(101, 100));
    EXPECT_FALSE(PlatformVersionGate(100, 120));
    EXPECT_FALSE(PlatformVersionGate(142, 99));
    EXPECT_FALSE(PlatformVersionGate(0, 0));
}

TEST(SysInfo, IdentityRecordAndPlatformRecord)
{
    // Words are little-endian: 45 23 01 00 reads as 0x00012345, and 00 01 00 00 as 0x100.
    const U8 bytes[16] = {0x45, 0x23, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8};
    PLATFORMOTP_T id;
    EXPECT_FALSE(ParseIdentityRecord(bytes, 0, &id));
    EXPECT_FALSE(ParseIdentityRecord(bytes, 15, &id));
    ASSERT_TRUE(ParseIdentityRecord(bytes, 16, &id));
    EXPECT_EQ(id.serial, 0x012345u);
    EXPECT_EQ(id.productId, 0x100u);

    // An unreadable record gives the 320 x 240 entry whatever the product argument says. A
    // readable record with an unknown product gives type -1 and zeros instead.
    const struct {
        BOOL readable;
        U32 product;
        PLATFORMINFO_T info;
    } cases[] = {
        {TRUE, 0, {0, 0, 320, 240, 0x02040207}},
        {FALSE, 256, {0, 0, 320, 240, 0x02040207}},
        {TRUE, 256, {256, 1, 800, 480, 0x0208020E}},
        {TRUE, 0x200, {-1, 0, 0, 0, 0}},
        {TRUE, 0xFFFFFFFF, {-1, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        PLATFORMINFO_T got = PlatformInfoFor(c.readable, c.product);
        EXPECT_EQ(got.productType, c.info.productType) << c.product;
        EXPECT_EQ(got.hasTouch, c.info.hasTouch);
        EXPECT_EQ(got.width, c.info.width);
        EXPECT_EQ(got.height, c.info.height);
        EXPECT_EQ(got.hardwareCode, c.info.hardwareCode);
    }
}

// The callbacks take no argument, so they record their order in a global.
std::string g_shutdownCalls;
void first(void) { g_shutdownCalls += "1"; }
void second(void) { g_shutdownCalls += "2"; }

TEST(SysInfo, ShutdownCallbacksAndExitFlag)
{
    EXPECT_TRUE(PlatformShutdownRegisterCallback(first));
    EXPECT_TRUE(PlatformShutdownRegisterCallback(second));
    // Starts at 2 for the callbacks already registered. The bound of 100 ends the loop even if
    // registration never refuses.
    unsigned taken = 2;
    while (taken < 100 && PlatformShutdownRegisterCallback(first))
        taken++;
    EXPECT_EQ(taken, MAX_PLATFORM_SHUTDOWN_FUNCS);
    DoPlatformShutdownCallbacks();
    // Callbacks run in registration order, and a function registered several times runs once for
    // each registration.
    EXPECT_EQ(g_shutdownCalls, "12" + std::string(MAX_PLATFORM_SHUTDOWN_FUNCS - 2, '1'));

    EXPECT_FALSE(IsPlatformExitSignaled());
    SetPlatformExitCode(3);
    EXPECT_TRUE(IsPlatformExitSignaled());
    EXPECT_EQ(GetPlatformExitCode(), 3);
}

}  // namespace

namespace {

// The getters' caching rules, each in a fresh process (the values are kept
// for the process's life).
class SysInfoCache : public UnitRootTest {
  protected:
    // The threadsafe style starts the test program anew for the child, so it does not inherit
    // values cached by earlier tests, as a plain fork would.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

int bootloaderRunsOnce(const UnitRootDir &root)
{
    setenv("UNIT_ROOT", root.Path().c_str(), 1);
    U32 a = GetPlatformBootloaderVersion();
    U32 b = GetPlatformBootloaderVersion();
    std::string runs = root.Read("/tmp/runs");
    return a == 3 && b == 3 && runs == "x" ? 0 : 1;
}

TEST_F(SysInfoCache, BootloaderCommandRunsOnce)
{
    // Each run of the script appends one x to the runs file, so a second run would leave "xx". The
    // mode makes it executable, and "v_3" parses to version 3.
    root.Write("/usr/sbin/fw_printenv", "#!/bin/sh\nprintf x >> \"$UNIT_ROOT/tmp/runs\"\necho v_3\n", 0755);
    EXPECT_EXIT(exit(bootloaderRunsOnce(root)), ::testing::ExitedWithCode(0), "");
}

int zeroIsReadAgain(const UnitRootDir &root)
{
    setenv("UNIT_ROOT", root.Path().c_str(), 1);
    root.Write("/proc/sys/kernel/osrelease", "4.9\n");
    root.Write("/etc/VERSION", "none");
    // "4.9" has no hyphen and "none" no digits, so both parse to 0. That result must not be
    // cached, or the new contents below would go unseen.
    if (GetPlatformOSVersion() != 0 || GetPlatformRootFSVersion() != 0)
        return 1;
    root.Write("/proc/sys/kernel/osrelease", "4.9-142\n");
    root.Write("/etc/VERSION", "120");
    if (GetPlatformOSVersion() != 142 || GetPlatformRootFSVersion() != 120)
        return 2;
    // a value once found is kept
    root.Write("/proc/sys/kernel/osrelease", "4.9-150\n");
    root.Write("/etc/VERSION", "130");
    return GetPlatformOSVersion() == 142 && GetPlatformRootFSVersion() == 120 ? 0 : 3;
}

TEST_F(SysInfoCache, VersionsReadAgainWhileZero)
{
    EXPECT_EXIT(exit(zeroIsReadAgain(root)), ::testing::ExitedWithCode(0), "");
}

// The return value names the failed stage: 1 the short record, 2 the whole record, 3 the MAC
// address, 4 the platform record.
int identityTriedUntilRead(const UnitRootDir &root)
{
    setenv("UNIT_ROOT", root.Path().c_str(), 1);
    unsetenv("PRODUCT_ID");
    // One byte short of a record. The bytes are nonzero, so wrongly parsing them would give a
    // serial of 0x01010101 rather than 0.
    root.Write("/sys/uid/otp/id.bin", std::string(15, '\x01'));
    if (GetPlatformProductSerial() != 0 || GetPlatformProductId() != 0 || PlatformHasTouch())
        return 1;
    std::string rec(16, '\0');
    rec[0] = 0x56, rec[1] = 0x34, rec[2] = 0x12, rec[5] = 0x01;  // serial 0x123456, product 256
    root.Write("/sys/uid/otp/id.bin", rec);
    if (GetPlatformProductSerial() != 0x123456 || !PlatformHasTouch())
        return 2;
    // The last three address bytes carry the low 24 bits of the serial, high byte first: 0x123456
    // becomes 12 34 56, the reverse of its order in the record.
    U8 mac[ETHERNETMACADDR_LEN];
    GetPlatformEthernetMACAddress(mac);
    if (mac[3] != 0x12 || mac[4] != 0x34 || mac[5] != 0x56)
        return 3;
    PLATFORMINFO_T info;
    GetPlatformInfo(&info);
    return info.width == 800 && info.height == 480 && info.hasTouch == 1 ? 0 : 4;
}

TEST_F(SysInfoCache, IdentityRecordTriedUntilWhole)
{
    EXPECT_EXIT(exit(identityTriedUntilRead(root)), ::testing::ExitedWithCode(0), "");
}

}  // namespace
