// The attribute helpers with the unit's own device bottom (host/target/):
// every path goes to libsysfs as it is, with no look at the file first. A
// FIFO that holds a value shows it: it is read and written like any
// attribute, where the host layer refuses it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform_utils.h"

namespace {

class TargetAttribute : public testing::Test {
  protected:
    void SetUp() override
    {
        char dir[] = "/tmp/target-attribute-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        m_fifo = m_dir + "/value";
        ASSERT_EQ(mkfifo(m_fifo.c_str(), 0644), 0);
        // reader and writer in one: neither open of libsysfs waits
        m_fd = open(m_fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(m_fd, 0);
        alarm(20);  // a read that waited would end the test here
    }
    void TearDown() override
    {
        alarm(0);
        close(m_fd);
        unlink(m_fifo.c_str());
        rmdir(m_dir.c_str());
    }
    std::string Drain()
    {
        char buf[64];
        const ssize_t n = read(m_fd, buf, sizeof buf);
        return n > 0 ? std::string(buf, (size_t)n) : std::string();
    }

    std::string m_dir, m_fifo;
    int m_fd = -1;
};

TEST_F(TargetAttribute, ReadsAndWritesWhatIsThereWithoutLookingFirst)
{
    ASSERT_EQ(write(m_fd, "1\n", 2), 2);
    char buf[8] = "x";
    EXPECT_TRUE(read_attribute(m_fifo.c_str(), buf, sizeof buf));
    EXPECT_STREQ(buf, "1\n");

    // libsysfs reads the old value before it writes: there is one
    ASSERT_EQ(write(m_fd, "0\n", 2), 2);
    EXPECT_TRUE(write_attribute(m_fifo.c_str(), "127"));
    const std::string left = Drain();
    EXPECT_EQ(left.substr(left.size() < 3 ? 0 : left.size() - 3), "127") << left;
}

}  // namespace
