// GET_SEED and UNLOCK, the slots, the key algorithm and the secrets file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "xcp_fixture.h"
#include "xcp_target.h"

namespace {

class XcpSeedKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        XfReset();
        XfCmd("FF 00");
    }
    // GET_SEED mode 0: the seed bytes of the answer.
    std::vector<uint8> seed(uint8 resource)
    {
        char cmd[16];
        snprintf(cmd, sizeof cmd, "F8 00 %02X", resource);
        std::vector<uint8> a = XfBytes(XfCmd(cmd));
        EXPECT_GE(a.size(), 2u);
        EXPECT_EQ(a[0], 0xFF);
        return std::vector<uint8>(a.begin() + 2, a.end());
    }
    static std::string keyCmd(uint8 announced, uint32 key, const char *more = "")
    {
        char cmd[64];
        snprintf(cmd, sizeof cmd, "F7 %02X %02X %02X %02X %02X%s", announced, key >> 24, (key >> 16) & 0xFF,
                 (key >> 8) & 0xFF, key & 0xFF, more);
        return cmd;
    }
};

TEST_F(XcpSeedKey, SeedLayout)
{
    std::vector<uint8> a = XfBytes(XfCmd("F8 00 04"));
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(a[1], 6);
    EXPECT_EQ(a[2], 0x4B);  // project id, most significant byte first
    EXPECT_EQ(a[3], 0x56);
    std::vector<uint8> b = XfBytes(XfCmd("F8 00 04"));
    EXPECT_NE(XfHex(a), XfHex(b));  // random bytes 2 to 5
}

TEST_F(XcpSeedKey, GetSeedAnswers)
{
    const struct {
        const char *cmd, *answer;
    } kCases[] = {
        {"F8 00 03", "FE 22"},  // two resources
        {"F8 00 00", "FE 22"},
        {"F8 00 02", "FF 00"},  // shares no bit with the protection
        {"F8 00 20", "FF 00"},
        {"F8 01 04", "FE 29"},  // nothing left to send
    };
    for (const auto &c : kCases)
        EXPECT_EQ(XfCmd(c.cmd), c.answer) << c.cmd;
}

TEST_F(XcpSeedKey, UnlockSequences)
{
    EXPECT_EQ(XfCmd("F7 04 00 00 00 00"), "FE 29");  // before any seed
    std::vector<uint8> s = seed(0x01);
    EXPECT_EQ(XfCmd(keyCmd(4, XfKey(kXfCalSecret, s, 0x01))), "FF 1C");
    EXPECT_EQ(XfCmd("F8 00 01"), "FF 00");  // unlocked: no seed needed
    s = seed(0x04);
    EXPECT_EQ(XfCmd(keyCmd(4, XfKey(kXfDaqSecret, s, 0x04))), "FF 18");
    s = seed(0x10);
    EXPECT_EQ(XfCmd(keyCmd(4, XfKey(kXfPgmSecret, s, 0x10))), "FF 08");
    EXPECT_EQ(XfCmd("FD"), "FF 00 08 00 00 00");
}

TEST_F(XcpSeedKey, WrongKeyDisconnects)
{
    std::vector<uint8> s = seed(0x04);
    EXPECT_EQ(XfCmd(keyCmd(4, XfKey(kXfDaqSecret, s, 0x04) ^ 1)), "FE 25");
    EXPECT_EQ(XfCmd("FD"), "");
    XfCmd("FF 00");
    EXPECT_EQ(XfCmd("FD"), "FF 00 1D 00 00 00");
    EXPECT_EQ(XfCmd("F7 04 00 00 00 00"), "FE 29");  // the seed is gone
}

TEST_F(XcpSeedKey, KeyOfAnotherLengthIsRefused)
{
    std::vector<uint8> s = seed(0x01);
    EXPECT_EQ(XfCmd(keyCmd(5, XfKey(kXfCalSecret, s, 0x01), " 00")), "FE 25");
    EXPECT_EQ(XfCmd("FD"), "");
    XfCmd("FF 00");
    seed(0x01);
    EXPECT_EQ(XfCmd("F7 00"), "FE 25");
    XfCmd("FF 00");
    // eight bytes in two parts: the first is acknowledged, the last refused
    s = seed(0x01);
    EXPECT_EQ(XfCmd(keyCmd(8, XfKey(kXfCalSecret, s, 0x01), " 00 00")), "FF 1D");
    EXPECT_EQ(XfCmd("F7 02 00 00"), "FE 25");
}

// A later part must announce what the key buffer still expects; anything
// else is out of sequence, writes nothing and needs a new seed.
TEST_F(XcpSeedKey, LaterPartMustContinueTheKey)
{
    seed(0x01);
    EXPECT_EQ(XfCmd("F7 0A 01 02 03 04 05 06"), "FF 1D");
    EXPECT_EQ(XfCmd("F7 05 07 08 09 0A 0B"), "FE 29");
    EXPECT_EQ(XfCmd("F7 04 07 08 09 0A"), "FE 29");
    EXPECT_EQ(XfCmd("FD"), "FF 00 1D 00 00 00");  // still connected
    seed(0x01);
    EXPECT_EQ(XfCmd("F7 0A 01 02 03 04 05 06"), "FF 1D");
    EXPECT_EQ(XfCmd("F7 03 07 08 09"), "FE 29");  // short of the announced key
    // a 200-byte key takes 34 parts and is refused at the end
    seed(0x01);
    for (int left = 200; left > 0; left -= 6) {
        char cmd[64];
        snprintf(cmd, sizeof cmd, "F7 %02X 00 00 00 00 00 00", left);
        std::string a = XfCmd(std::string(cmd).substr(0, 6 + 3 * (left < 6 ? left : 6)));
        EXPECT_EQ(a, left > 6 ? "FF 1D" : "FE 25") << left;
    }
}

TEST_F(XcpSeedKey, ResourceWithoutSecretCannotBeUnlocked)
{
    std::vector<uint8> s = seed(0x08);  // STIM has no secret in the file
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(XfCmd(keyCmd(4, XfKey(0, s, 0x08))), "FE 25");
    XfCmd("FF 00");
    s = seed(0x08);
    EXPECT_EQ(XfCmd("F7 04 00 00 00 00"), "FE 25");
    // a seed for it leaves the slot fit for the next resource's seed
    XfCmd("FF 00");
    seed(0x08);
    s = seed(0x01);
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(XfCmd(keyCmd(4, XfKey(kXfCalSecret, s, 0x01))), "FF 1C");
}

TEST_F(XcpSeedKey, NoSecretsFileNothingUnlocks)
{
    char path[512];
    snprintf(path, sizeof path, "%s%s", getenv("UNIT_ROOT"), XCP_SECRETS_FILE);
    ASSERT_EQ(unlink(path), 0);
    Xcp_Initialize();
    XfCmd("FF 00");
    std::vector<uint8> s = seed(0x01);
    EXPECT_EQ(s[0], 0);  // no project id
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(XfCmd(keyCmd(4, XfKey(kXfCalSecret, s, 0x01))), "FE 25");
    XfCmd("FF 00");
    s = seed(0x01);
    EXPECT_EQ(XfCmd(keyCmd(4, XfKey(0, s, 0x01))), "FE 25");
    XfReset();  // writes the file again
}

// A seed longer than one answer comes in parts (a custom algorithm).
uint8 *m_longSeed;
void longSeedSecurity(uint8, uint8 *pSeedLen, uint8 **ppSeed, uint8 *, uint8 **)
{
    m_longSeed = (uint8 *)malloc(10);
    for (int i = 0; i < 10; i++)
        m_longSeed[i] = (uint8)(0xA0 + i);
    *ppSeed = m_longSeed;
    *pSeedLen = 10;
}

TEST_F(XcpSeedKey, SeedInParts)
{
    XCPSecurityFn saved = XcpCustSecurity;
    XcpCustSecurity = longSeedSecurity;
    EXPECT_EQ(XfCmd("F8 00 01"), "FF 0A A0 A1 A2 A3 A4 A5");
    EXPECT_EQ(XfCmd("F7 04 00 00 00 00"), "FE 29");  // seed not complete
    XfCmd("FF 00");
    EXPECT_EQ(XfCmd("F8 01 01"), "FF 04 A6 A7 A8 A9");
    EXPECT_EQ(XfCmd("F8 01 01"), "FE 29");
    XcpCustSecurity = saved;
    XfCmd("FE");
}

TEST(XcpKeyAlgorithm, Fnv1aOverSecretSeedResource)
{
    const uint8 seed[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(XcpVorlixKey(0x12345678, seed, 6, 0x04), 0xBB68344Au);
    EXPECT_EQ(XcpVorlixKey(0x12345678, seed, 6, 0x04), XfKey(0x12345678, {1, 2, 3, 4, 5, 6}, 0x04));
    EXPECT_NE(XcpVorlixKey(0x12345678, seed, 6, 0x01), 0xBB68344Au);
    EXPECT_EQ(flipEndian(0x11223344), 0x44332211u);
}

TEST(XcpSecretsFile, Parse)
{
    char path[] = "/tmp/xcp-secrets-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char text[] =
        "# demo\n"
        "  project_id = 4660\n"
        "cal_pag=0xFFFFFFFF\r\n"
        "daq = 0x100000000\n"   // too large: not set
        "stim = -1\n"           // not set
        "pgm = 12x\n"           // not set
        "unknown = 5\n"
        "no equals sign\n";
    ASSERT_EQ(write(fd, text, sizeof text - 1), (ssize_t)(sizeof text - 1));
    close(fd);
    XCP_SECRETS_T s;
    ASSERT_TRUE(XcpSecretsRead(path, &s));
    unlink(path);
    EXPECT_TRUE(s.projectIdSet);
    EXPECT_EQ(s.projectId, 0x1234);
    uint32 v = 0;
    EXPECT_TRUE(XcpSecretOf(&s, 0x01, &v));
    EXPECT_EQ(v, 0xFFFFFFFFu);
    EXPECT_FALSE(XcpSecretOf(&s, 0x04, &v));
    EXPECT_FALSE(XcpSecretOf(&s, 0x08, &v));
    EXPECT_FALSE(XcpSecretOf(&s, 0x10, &v));
    EXPECT_FALSE(XcpSecretOf(&s, 0x02, &v));
    EXPECT_FALSE(XcpSecretsRead("/nonexistent/xcp_secrets.conf", &s));
}

}  // namespace
