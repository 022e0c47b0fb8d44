// Serial port driver on a pseudo-terminal linked at $UNIT_ROOT/dev/ttySP1.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "host/layer/ioboard_sim.h"
#include "uart_drv.h"
#include "unit_root_fixture.h"

namespace {

constexpr U32 kPort = 1;

// The ARM build's tests run under qemu-arm, which passes a line speed up to
// 460800 and reads 500000 and above back as 0: there only the others are
// checked.
constexpr bool EmulatorDropsSpeed(speed_t speed)
{
#if defined(__arm__)
    return speed >= B500000;
#else
    (void)speed;
    return false;
#endif
}

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point t)
{
    return (long)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

class UartTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        std::string err;
        m_master = IoboardSimOpenPty(m_root.Path().c_str(), kPort, m_slave, &m_heldSlave, err);
        ASSERT_GE(m_master, 0) << err;
        setenv("UNIT_ROOT", m_root.Path().c_str(), 1);
    }
    void TearDown() override
    {
        uart_close(kPort);
        unsetenv("UNIT_ROOT");
        if (m_master >= 0)
            close(m_master);
        if (m_heldSlave >= 0)
            close(m_heldSlave);
    }
    void masterWrite(const std::string &s) { ASSERT_EQ(write(m_master, s.data(), s.size()), (ssize_t)s.size()); }
    std::string masterRead()
    {
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = read(m_master, buf, sizeof buf)) > 0)
            out.append(buf, (size_t)n);
        return out;
    }
    // Waits until the port holds n bytes to read (true), or 5 s: a pty
    // hands bytes over later on a busy machine.
    bool portHolds(int n)
    {
        for (const auto end = Clock::now() + std::chrono::seconds(5); Clock::now() < end;) {
            int queued = 0;
            if (ioctl(uart_get_porthandle(kPort), FIONREAD, &queued) == 0 && queued >= n)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // What the other side got, once it is want.size() bytes long or after 5 s.
    std::string masterReadFor(const std::string &want)
    {
        std::string out;
        for (const auto end = Clock::now() + std::chrono::seconds(5); out.size() < want.size() && Clock::now() < end;) {
            out += masterRead();
            if (out.size() < want.size())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return out;
    }
    struct termios slaveAttributes()
    {
        struct termios t {};
        EXPECT_EQ(tcgetattr(uart_get_porthandle(kPort), &t), 0);
        return t;
    }

    UnitRootDir m_root;
    std::string m_slave;
    int m_master = -1;
    int m_heldSlave = -1;
};

TEST_F(UartTest, OpenSetsRawModeWithTheSpeedAndFrameOfItsArguments)
{
    struct Case {
        U32 index, dataBits, stopBits, parity;
        speed_t speed;
        tcflag_t cflag;  // besides the speed
    };
    const Case cases[] = {
        {9, 1, 0, 0, B115200, CREAD | CS8},                           // the board link
        {13, 1, 0, 0, B1200, CREAD | CS8},                            // above the table
        {200, 1, 0, 0, B1200, CREAD | CS8},
        // 7O2 and 8E1: a pty forces 8 bits and clears the parity enable, the rest stays
        {0, 0, 1, 1, B110, CREAD | CS8 | CSTOPB | PARODD},
        {12, 5, 2, 2, B921600, CREAD | CS8},
        {5, 1, 0, 0, B9600, CREAD | CS8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_TRUE(uart_open(kPort, c.index, c.dataBits, c.stopBits, c.parity, nullptr));
        const struct termios t = slaveAttributes();
        if (!EmulatorDropsSpeed(c.speed)) {
            EXPECT_EQ(cfgetospeed(&t), c.speed);
            EXPECT_EQ(cfgetispeed(&t), c.speed);
        }
        EXPECT_EQ(t.c_cflag & ~CBAUD, c.cflag);
        EXPECT_EQ(t.c_iflag, 0u);
        EXPECT_EQ(t.c_oflag, 0u);
        EXPECT_EQ(t.c_lflag, 0u);
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(t.c_cc[VTIME], 0);
    }
    // the custom divisor's ioctl fails on a pty: the port opens with the 38400 code
    ASSERT_TRUE(uart_open_custom(kPort, 250000, 1, 0, 0, nullptr));
    const struct termios custom = slaveAttributes();
    EXPECT_EQ(cfgetospeed(&custom), B38400);
}

TEST_F(UartTest, ReadsWithoutWaitingAndWithATimeOut)
{
    ASSERT_TRUE(uart_open(kPort, 9, 1, 0, 0, nullptr));
    U8 byte = 0x55;
    U8 buf[64];
    U32 count = 99;
    EXPECT_FALSE(uart_read_byte(kPort, &byte));
    EXPECT_EQ(byte, 0);
    EXPECT_FALSE(uart_read_buffer(kPort, buf, sizeof buf, &count));
    EXPECT_EQ(count, 0u);

    // a time-out of 0 does not wait: the thread is never put to sleep
    struct rusage before, after;
    count = 99;
    getrusage(RUSAGE_THREAD, &before);
    EXPECT_FALSE(uart_read_buffer_wait(kPort, buf, sizeof buf, 0, &count));
    getrusage(RUSAGE_THREAD, &after);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(after.ru_nvcsw, before.ru_nvcsw) << "it waited";
    auto t0 = Clock::now();
    EXPECT_FALSE(uart_read_buffer_wait(kPort, buf, sizeof buf, 120, &count));
    EXPECT_GE(msSince(t0), 110);

    masterWrite("AB");
    ASSERT_TRUE(portHolds(2));
    EXPECT_TRUE(uart_read_byte(kPort, &byte));
    EXPECT_EQ(byte, 'A');
    EXPECT_TRUE(uart_read_buffer(kPort, buf, sizeof buf, &count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(buf[0], 'B');

    // data arriving within the wait end it early
    std::thread later([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        masterWrite("hello");
    });
    t0 = Clock::now();
    EXPECT_TRUE(uart_read_buffer_wait(kPort, buf, sizeof buf, 2000, &count));
    later.join();
    EXPECT_LT(msSince(t0), 1000);
    EXPECT_EQ(std::string((char *)buf, count), "hello");

    // writes reach the other side whole
    EXPECT_TRUE(uart_write_buffer(kPort, (const U8 *)"$W*7E\r", 6));
    EXPECT_TRUE(uart_write_byte(kPort, 'z'));
    EXPECT_TRUE(uart_write_buffer(kPort, buf, 0));
    EXPECT_EQ(masterReadFor("$W*7E\rz"), "$W*7E\rz");
}

TEST_F(UartTest, FlushDiscardsOnlyWhereTheFlagIsOne)
{
    ASSERT_TRUE(uart_open(kPort, 9, 1, 0, 0, nullptr));
    U8 buf[16];
    U32 count = 0;
    masterWrite("xyz");
    ASSERT_TRUE(portHolds(3));
    EXPECT_TRUE(uart_flush(kPort, 2, 0));
    EXPECT_TRUE(uart_flush(kPort, 0, 2));
    EXPECT_TRUE(uart_read_buffer(kPort, buf, 1, &count));  // still there
    EXPECT_TRUE(uart_flush(kPort, 1, 0));
    EXPECT_FALSE(uart_read_buffer(kPort, buf, sizeof buf, &count));
}

std::atomic<U32> m_received{0};
std::atomic<U32> m_largestChunk{0};
std::atomic<bool> m_inOrder{true};

void countingCallback(U8 *data, U32 count)
{
    for (U32 i = 0; i < count; i++)
        if (data[i] != (U8)((m_received + i) % 251))
            m_inOrder = false;
    m_received += count;
    if (count > m_largestChunk)
        m_largestChunk = count;
}

TEST_F(UartTest, CallbackPortDeliversEveryByteInChunksOfAtMost255)
{
    m_received = 0;
    m_largestChunk = 0;
    ASSERT_TRUE(uart_open(kPort, 9, 1, 0, 0, countingCallback));
    std::string data;
    for (int i = 0; i < 1000; i++)
        data += (char)(i % 251);
    masterWrite(data);
    for (int i = 0; i < 100 && m_received < 1000; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(m_received.load(), 1000u);
    EXPECT_TRUE(m_inOrder);
    EXPECT_LE(m_largestChunk.load(), UART_RX_CHUNK);
    EXPECT_GT(m_largestChunk.load(), 1u);

    // the thread owns the input: all three reads refuse
    masterWrite("q");
    U8 byte = 7;
    U8 buf[8];
    U32 count = 7;
    EXPECT_FALSE(uart_read_byte(kPort, &byte));
    EXPECT_EQ(byte, 0);
    EXPECT_FALSE(uart_read_buffer(kPort, buf, sizeof buf, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(uart_read_buffer_wait(kPort, buf, sizeof buf, 50, &count));

    // a second open stops the thread and applies its own settings
    ASSERT_TRUE(uart_open(kPort, 2, 1, 0, 0, nullptr));
    const struct termios reopened = slaveAttributes();
    EXPECT_EQ(cfgetospeed(&reopened), B1200);
    masterWrite("r");
    ASSERT_TRUE(portHolds(1));
    EXPECT_TRUE(uart_read_byte(kPort, &byte));
    EXPECT_EQ(byte, 'r');
}

TEST_F(UartTest, FullLineGivesAPartialWriteReportedAsFailure)
{
    ASSERT_TRUE(uart_open(kPort, 9, 1, 0, 0, nullptr));
    std::vector<U8> big(1 << 20, 'x');  // far more than a pty holds; nobody reads
    EXPECT_FALSE(uart_write_buffer(kPort, big.data(), (U32)big.size()));
}

TEST_F(UartTest, ClosedPortFailsQuietly)
{
    U8 byte = 1;
    U8 buf[4];
    U32 count = 1;
    EXPECT_EQ(uart_get_porthandle(kPort), -1);
    EXPECT_FALSE(uart_read_byte(kPort, &byte));
    EXPECT_FALSE(uart_read_buffer_wait(kPort, buf, sizeof buf, 10, &count));
    EXPECT_FALSE(uart_write_byte(kPort, 'a'));
    EXPECT_TRUE(uart_flush(kPort, 1, 1));
    EXPECT_TRUE(uart_close(kPort));
    // a port without its device: FALSE, still closed
    EXPECT_FALSE(uart_open(3, 9, 1, 0, 0, nullptr));
    EXPECT_EQ(uart_get_porthandle(3), -1);
}

TEST_F(UartTest, HungUpLineSleepsOutTheWait)
{
    ASSERT_TRUE(uart_open(kPort, 9, 1, 0, 0, nullptr));
    close(m_master);  // the far side goes: the line reads as hung up from now on
    m_master = -1;
    U8 buf[8];
    U32 count = 5;
    const auto t0 = Clock::now();
    EXPECT_FALSE(uart_read_buffer_wait(kPort, buf, sizeof buf, 200, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_GE(msSince(t0), 190);
    EXPECT_LT(msSince(t0), 1000);
}

}  // namespace

extern std::atomic<int> g_failPthreadCreate;

namespace {

void ignoreBytes(U8 *, U32) {}

TEST_F(UartTest, ReceiveThreadThatDoesNotStartLeavesAnOpenPortWithoutCallback)
{
    g_failPthreadCreate = 1;
    EXPECT_FALSE(uart_open(kPort, 9, 1, 0, 0, ignoreBytes));
    EXPECT_GE(uart_get_porthandle(kPort), 0);  // stays open
    masterWrite("k");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    U8 byte = 0;
    EXPECT_TRUE(uart_read_byte(kPort, &byte));  // no callback owns the input
    EXPECT_EQ(byte, 'k');
    // a reopen and a close join no thread that never ran
    ASSERT_TRUE(uart_open(kPort, 9, 1, 0, 0, ignoreBytes));
    EXPECT_TRUE(uart_close(kPort));
    EXPECT_EQ(uart_get_porthandle(kPort), -1);
}

}  // namespace

namespace {

double cpuSeconds(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

TEST_F(UartTest, ReceiveThreadOfAHungUpLineDoesNotSpin)
{
    ASSERT_TRUE(uart_open(kPort, 9, 1, 0, 0, ignoreBytes));
    close(m_master);
    m_master = -1;
    const double cpu0 = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_LT(cpuSeconds() - cpu0, 0.2);  // a spinning thread would use the whole 0.4 s
    const auto t0 = Clock::now();
    EXPECT_TRUE(uart_close(kPort));
    EXPECT_LT(msSince(t0), 500);
}

}  // namespace

// A wait longer than poll's int time-out still has an end: the kernel is
// given at most INT_MAX ms, never a negative (endless) time-out. The wait is
// seen in the waiting thread's system call as /proc shows it.
TEST_F(UartTest, AWaitAboveIntMaxMillisecondsHasAnEnd)
{
    ASSERT_TRUE(uart_open(kPort, 9, 1, 0, 0, nullptr));
    std::atomic<long> tid{0};
    U8 buf[16];
    U32 count = 0;
    std::atomic<bool> got{false};
    std::thread reader([&] {
        tid = syscall(SYS_gettid);
        got = uart_read_buffer_wait(kPort, buf, sizeof buf, 0xFFFFFFFFu, &count) == TRUE;
    });
    // "NR ARG1 ARG2 ARG3 ..." of the call the reader waits in
    long nr = -1;
    unsigned long long args[3] = {};
    long long timeoutMs = 0;
    for (int i = 0; i < 300 && timeoutMs == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string path = "/proc/self/task/" + std::to_string(tid.load()) + "/syscall";
        FILE *f = tid != 0 ? fopen(path.c_str(), "r") : nullptr;
        if (f == nullptr)
            continue;
        const int n = fscanf(f, "%ld %llx %llx %llx", &nr, &args[0], &args[1], &args[2]);
        fclose(f);
#ifdef SYS_poll
        if (n == 4 && nr == SYS_poll)
            timeoutMs = (int)(unsigned)args[2];
#endif
        if (n == 4 && nr == SYS_ppoll) {
            // the time-out's timespec lies on the waiting thread's stack; null waits for ever
            const struct timespec *ts = reinterpret_cast<const struct timespec *>((uintptr_t)args[2]);
            timeoutMs = ts == nullptr ? -1 : (long long)ts->tv_sec * 1000 + ts->tv_nsec / 1000000;
        }
    }
    masterWrite("x");
    reader.join();
    EXPECT_TRUE(got.load());
    if (timeoutMs == 0)
        GTEST_SKIP() << "the wait is not seen here (last system call " << nr << ")";
    EXPECT_GT(timeoutMs, 0) << "an endless wait";
    EXPECT_LE(timeoutMs, (long long)INT_MAX);
    EXPECT_GT(timeoutMs, (long long)INT_MAX - 10000);
}
