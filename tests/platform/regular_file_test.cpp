// Opening files from outside without blocking: what is opened, what is
// refused and how, and the readers built on it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "regular_file.h"
#include "unit_root_fixture.h"
#include "xcp_target.h"

namespace {

class RegularFile : public UnitRootInProcessTest {
  protected:
    std::string Path(const char *name) { return root.File(std::string("/tmp/") + name); }
    std::string Content(const char *name) { return root.Read(std::string("/tmp/") + name); }
};

TEST_F(RegularFile, ModesWorkAsFopensOnARegularFile)
{
    const struct {
        const char *mode;
        const char *write;   // written after opening ("" none)
        const char *expect;  // the file afterwards; the file held "old" before
    } kCases[] = {
        {"r", "", "old"},
        {"r+", "N", "Nld"},
        {"w", "new", "new"},
        {"w+", "", ""},
        {"a", "+", "old+"},
        {"a+", "+", "old+"},
        {"rb", "", "old"},
        {"re", "", "old"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.mode);
        root.Write("/tmp/f", "old");
        FILE *f = FopenRegularFile(Path("f").c_str(), c.mode);
        ASSERT_NE(f, nullptr) << strerror(errno);
        EXPECT_EQ(fcntl(fileno(f), F_GETFL) & O_NONBLOCK, 0) << "reads block as before";
        EXPECT_NE(fcntl(fileno(f), F_GETFD) & FD_CLOEXEC, 0);
        if (c.write[0] != '\0') {
            EXPECT_GE(fputs(c.write, f), 0);
        }
        EXPECT_EQ(fclose(f), 0);
        EXPECT_EQ(Content("f"), c.expect);
    }
    root.Remove("/tmp/f");
    FILE *created = FopenRegularFile(Path("f").c_str(), "w");
    ASSERT_NE(created, nullptr);
    fclose(created);
    EXPECT_EQ(FopenRegularFile(Path("f").c_str(), "wx"), nullptr);
    EXPECT_EQ(errno, EEXIST);
}

TEST_F(RegularFile, AnythingElseIsRefusedWithoutWaiting)
{
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(Path("written").c_str(), 0644), 0);
    // a FIFO with a writer waiting opens, and is refused all the same
    const int writer = open(Path("written").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const struct {
        const char *name;
        const char *mode;
        int err;
    } kCases[] = {
        {"missing", "r", ENOENT}, {"folder", "r", EISDIR},  {"folder", "w", EISDIR},
        {"fifo", "r", EINVAL},    {"fifo", "w", ENXIO},     // no reader: the open fails at once
        {"written", "r", EINVAL}, {"written", "a", EINVAL}, {"f", "z", EINVAL},  // not a mode
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.mode);
        errno = 0;
        EXPECT_EQ(FopenRegularFile(Path(c.name).c_str(), c.mode), nullptr);
        EXPECT_EQ(errno, c.err) << strerror(errno);
    }
    errno = 0;
    EXPECT_EQ(OpenRegularFile("/dev/null", O_RDONLY), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(OpenRegularFile(Path("written").c_str(), O_RDONLY), -1);
    close(writer);

    // the secrets file reads as missing
    XCP_SECRETS_T secrets;
    EXPECT_FALSE(XcpSecretsRead(Path("fifo").c_str(), &secrets));
    EXPECT_FALSE(XcpSecretsRead(Path("folder").c_str(), &secrets));
    root.Write("/tmp/secrets", "cal_pag = 0x11\n");
    EXPECT_TRUE(XcpSecretsRead(Path("secrets").c_str(), &secrets));
    EXPECT_EQ(secrets.cal, 0x11u);
}

}  // namespace
