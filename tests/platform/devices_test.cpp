// Keys, GPIO, sysfs attributes, buzzer and watchdog on a unit root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "buzzer_drv.h"
#include "gpio_drv.h"
#include "host/layer/watchdog_record.h"
#include "keypad_drv.h"
#include "platform_utils.h"
#include "timer_drv.h"
#include "unit_root_fixture.h"
#include "watchdog_drv.h"

namespace {

// Counts the writes (closes after writing) to one file. The kernel merges
// an event with an unread identical one, so count after every call.
class WriteCounter {
  public:
    // The watch is on the file itself, so the file must exist before the counter is made. A
    // missing path adds no watch and the count would stay 0.
    explicit WriteCounter(const std::string &path)
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(m_fd, path.c_str(), IN_CLOSE_WRITE);
    }
    ~WriteCounter() { close(m_fd); }
    // Empties the queue and adds to a running total that is never reset, so tests take a count
    // before a step and compare the difference after it. The descriptor is non-blocking: with no
    // event left, read returns -1 and the loop ends instead of waiting for the next write.
    int Count()
    {
        // Events are read in place through a cast pointer, hence the alignment. One read may
        // return several, each a header followed by len bytes of name, and the step in the loop
        // has to include both.
        alignas(inotify_event) char buf[4096];
        ssize_t n;
        while ((n = read(m_fd, buf, sizeof buf)) > 0)
            for (char *p = buf; p < buf + n; p += sizeof(inotify_event) + ((inotify_event *)p)->len)
                m_count++;
        return m_count;
    }

  private:
    int m_fd;
    int m_count = 0;
};

class Devices : public UnitRootInProcessTest {};

// Each key owns one bit and the bits do not follow the GPIO numbers: 68 gives 0x01 and 70 gives
// 0x10. Those two stay held while the others go down and up in turn, so 69 must read 0x11 | 0x02 =
// 0x13, which shows that one key leaves the others' bits alone.
TEST_F(Devices, KeysPressedWithUnitsimFormTheMask)
{
    keypad_init();
    EXPECT_EQ(keypad_read(), 0u);
    EXPECT_EQ(RunUnitsim({"key", root.Path(), "68", "down"}), 0);
    EXPECT_EQ(keypad_read(), 0x01u);
    EXPECT_EQ(RunUnitsim({"key", root.Path(), "70", "down"}), 0);
    EXPECT_EQ(keypad_read(), 0x11u);
    const struct {
        const char *gpio;
        U32 bit;
    } keys[] = {{"69", 0x02}, {"71", 0x04}, {"99", 0x08}};
    for (const auto &k : keys) {
        EXPECT_EQ(RunUnitsim({"key", root.Path(), k.gpio, "down"}), 0);
        EXPECT_EQ(keypad_read(), 0x11u | k.bit) << k.gpio;
        EXPECT_EQ(RunUnitsim({"key", root.Path(), k.gpio, "up"}), 0);
    }
    EXPECT_EQ(RunUnitsim({"key", root.Path(), "68", "up"}), 0);
    EXPECT_EQ(RunUnitsim({"key", root.Path(), "70", "up"}), 0);
    EXPECT_EQ(keypad_read(), 0u);
    // not a key, not a state
    EXPECT_EQ(RunUnitsim({"key", root.Path(), "67", "down"}), 2);
    EXPECT_EQ(RunUnitsim({"key", root.Path(), "68", "sideways"}), 2);
    // The whole argument has to be a number: "6x8" must not pass as 6. Exit code 2 stands for bad
    // arguments, unlike the 1 given for an absent watchdog record further down.
    EXPECT_EQ(RunUnitsim({"key", root.Path(), "6x8", "down"}), 2);
}

// The result follows the leading decimal number, with any nonzero value giving 1: "7x" counts as 7
// and gives 1, "0x1" stops at the x and gives 0, and text without a number gives 0.
TEST_F(Devices, GpioValuesOfEveryShape)
{
    const struct {
        const char *value;
        U32 expected;
    } cases[] = {
        {"1\n", 1}, {"0\n", 0}, {"1", 1}, {"0", 0}, {"", 0}, {"abc", 0},
        {"-1", 1},  {" 1", 1},  {"7x", 1}, {"0x1", 0},
    };
    for (const auto &c : cases) {
        root.Write("/sys/class/gpio/gpio69/value", c.value);
        EXPECT_EQ(gpio_in(69), c.expected) << "'" << c.value << "'";
    }
    // Far more digits than any integer type holds: the overflow must still come out as 1, not wrap
    // to 0.
    root.Write("/sys/class/gpio/gpio69/value", std::string(5000, '9'));
    EXPECT_EQ(gpio_in(69), 1u);
    root.Remove("/sys/class/gpio/gpio69/value");
    testing::internal::CaptureStdout();
    // A failed read returns 0, the same as a low line, so the caller cannot tell the two apart.
    // That is also why the key check below sees the bit set.
    EXPECT_EQ(gpio_in(69), 0u);
    // an unreadable key reads as pressed
    EXPECT_EQ(keypad_read() & 0x02u, 0x02u);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error opening attribute /sys/class/gpio/gpio69/value!\n"), std::string::npos) << out;
    EXPECT_EQ(gpio_in(-5), 0u);
    EXPECT_EQ(gpio_in(2147483647), 0u);
}

// A FIFO (which would block libsysfs's open) or a folder at an attribute
// is refused as an unreadable file is: the same message, a key reads as
// pressed, and nothing waits.
TEST_F(Devices, AFifoOrFolderAtAnAttributeIsRefusedAsUnreadable)
{
    const char *value = "/sys/class/gpio/gpio69/value";
    for (bool isFifo : {true, false}) {
        SCOPED_TRACE(isFifo ? "FIFO" : "folder");
        root.Remove(value);
        // The drivers take paths as the unit sees them, while mkfifo, mkdir and remove need the
        // real path below the test's root.
        const std::string real = root.File(value);
        ASSERT_EQ(isFifo ? mkfifo(real.c_str(), 0644) : mkdir(real.c_str(), 0755), 0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(gpio_in(69), 0u);
        EXPECT_EQ(keypad_read() & 0x02u, 0x02u);
        EXPECT_FALSE(write_attribute(value, "1"));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Error reading attribute /sys/class/gpio/gpio69/value!\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Error writing attribute /sys/class/gpio/gpio69/value with value 1!\n"),
                  std::string::npos)
            << out;
        // remove() deletes a FIFO as well as an empty folder. The name has to be free again, or
        // mkdir on the second pass would fail.
        ASSERT_EQ(remove(real.c_str()), 0);
    }
}

TEST_F(Devices, GpioExportsOnlyWhenNeeded)
{
    // The gpio68 folder is already there, so only the direction is written. The export file, still
    // empty after both calls, proves that no export was tried.
    EXPECT_TRUE(gpio_set(68, 1));
    EXPECT_EQ(root.Read("/sys/class/gpio/gpio68/direction"), "out\n");
    EXPECT_TRUE(gpio_set(68, 0));
    EXPECT_EQ(root.Read("/sys/class/gpio/gpio68/direction"), "in\n");
    EXPECT_EQ(root.Read("/sys/class/gpio/export"), "");
    // not exported yet: the number goes to the export file first
    testing::internal::CaptureStdout();
    EXPECT_FALSE(gpio_set(42, 1));  // the stand-in makes no gpio42 folder
    testing::internal::GetCapturedStdout();
    // The export is written even though the call as a whole failed, since the number goes out
    // before the direction is tried.
    EXPECT_EQ(root.Read("/sys/class/gpio/export"), "42\n");
    // Any nonzero level is written as 1, so 7 must not reach the file as it is.
    EXPECT_TRUE(gpio_out(68, 7));
    EXPECT_EQ(root.Read("/sys/class/gpio/gpio68/value"), "1\n");
    EXPECT_TRUE(gpio_out(68, 0));
    EXPECT_EQ(root.Read("/sys/class/gpio/gpio68/value"), "0\n");
}

TEST_F(Devices, AttributesReadAndWriteWhole)
{
    const char *led = "/sys/class/leds/keyled-pwm/brightness";
    EXPECT_TRUE(write_attribute(led, "255"));
    EXPECT_TRUE(write_attribute(led, "0"));
    EXPECT_EQ(root.Read(led), "0\n");  // as sysfs shows it, not "055"

    char buf[4];
    // Filled with a non-zero byte, so that the end of the string can only come from
    // read_attribute. With 4 bytes it stores three characters of "12345" and the terminator; with
    // 1 byte there is room for the terminator alone.
    memset(buf, 'x', sizeof buf);
    root.Write(led, "12345");
    EXPECT_TRUE(read_attribute(led, buf, sizeof buf));
    EXPECT_STREQ(buf, "123");  // cut, and ended within its size
    char one[1] = {'x'};
    EXPECT_TRUE(read_attribute(led, one, 1));
    EXPECT_EQ(one[0], '\0');

    testing::internal::CaptureStdout();
    EXPECT_FALSE(read_attribute("/sys/class/leds/none/brightness", buf, sizeof buf));
    // The buffer still held "123" from the earlier read; a failed read must empty it so that no
    // caller takes the old text for a new value.
    EXPECT_STREQ(buf, "");
    EXPECT_FALSE(write_attribute("/sys/class/leds/none/brightness", "1"));
    // At 5005 characters the path is longer than Linux accepts (4096). It has to be refused whole,
    // because a cut path could name a different file.
    std::string longPath = "/sys/" + std::string(5000, 'a');
    EXPECT_FALSE(read_attribute(longPath.c_str(), buf, sizeof buf));
    EXPECT_FALSE(write_attribute(longPath.c_str(), "1"));
    EXPECT_FALSE(file_exists(longPath.c_str()));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error opening attribute /sys/class/leds/none/brightness!\n"), std::string::npos);
    EXPECT_TRUE(file_exists(led));
    EXPECT_FALSE(file_exists("/sys/class/leds/none"));
}

TEST_F(Devices, KeyBacklightWritesOnlyChanges)
{
    const char *led = "/sys/class/leds/keyled-pwm/brightness";
    WriteCounter writes(root.File(led));
    // The driver's remembered level outlives a single test, so this call may or may not write. The
    // base count is therefore taken after it.
    keypad_set_backlight_level(0);  // whatever an earlier test left
    int before = writes.Count();
    EXPECT_EQ(keypad_set_backlight_level(0), 0);  // same level: nothing written, the level back
    EXPECT_EQ(writes.Count(), before);
    // A call that writes returns 1 rather than the new level; the level itself comes back only
    // when nothing had to change.
    EXPECT_EQ(keypad_set_backlight_level(255), 1);
    EXPECT_EQ(writes.Count(), before + 1);
    EXPECT_EQ(root.Read(led), "255\n");
    EXPECT_EQ(keypad_set_backlight_level(255), 255);
    EXPECT_EQ(writes.Count(), before + 1);
    EXPECT_EQ(keypad_set_backlight_level(7), 1);
    EXPECT_EQ(root.Read(led), "7\n");
    EXPECT_EQ(writes.Count(), before + 2);
    EXPECT_EQ(keypad_get_backlight_level(), 7);
}

TEST_F(Devices, BuzzerWritesOnceAndNotWhileMuted)
{
    const char *path = "/sys/class/leds/buzzer-pwm/brightness";
    WriteCounter writes(root.File(path));
    // The mute and on/off states also carry over from earlier tests. Unmuting comes first, so that
    // the buzzer starts unmuted and off before writes are counted.
    buzzer_mute(0);
    buzzer_out(0);
    int before = writes.Count();
    EXPECT_EQ(buzzer_out(1), 1);
    EXPECT_EQ(writes.Count(), before + 1);
    EXPECT_EQ(buzzer_out(1), 1);
    EXPECT_EQ(writes.Count(), before + 1);
    EXPECT_EQ(root.Read(path), "127\n");
    // muting switches it off first, then nothing is written
    EXPECT_EQ(buzzer_mute(1), 1);
    EXPECT_EQ(root.Read(path), "0\n");
    int muted = writes.Count();
    EXPECT_EQ(buzzer_out(1), 1);
    EXPECT_EQ(writes.Count(), muted);
    buzzer_out_timed(100);
    EXPECT_EQ(writes.Count(), muted);
    EXPECT_TRUE(buzzer_is_muted());
    // Unmuting writes nothing either: the tones asked for while muted are dropped, not made up
    // for, and the count stays where muting left it.
    EXPECT_EQ(buzzer_mute(0), 0);
    EXPECT_EQ(buzzer_out(0), 0);  // still off: nothing to write
    EXPECT_EQ(writes.Count(), muted);
}

// Time is driven by hand, one timer_process call being a 10 ms tick. The beeps start at ticks 0, 5
// and 10, so the merged tone ends at tick 20. If each beep kept its own end, the second one's at
// tick 15 would silence the third, and the check at tick 19 would fail.
TEST_F(Devices, OverlappingBeepsMergeIntoOne)
{
    const char *path = "/sys/class/leds/buzzer-pwm/brightness";
    ASSERT_TRUE(timer_init(20));
    buzzer_mute(0);
    buzzer_out(0);
    // three beeps of 100 ms, 50 ms (5 ticks) apart
    for (int beep = 0; beep < 3; beep++) {
        buzzer_out_timed(100);
        EXPECT_EQ(root.Read(path), "127\n");
        if (beep < 2)
            for (int t = 0; t < 5; t++)
                timer_process();
    }
    for (int t = 0; t < 9; t++)
        timer_process();
    EXPECT_EQ(root.Read(path), "127\n");  // 90 ms after the last beep
    timer_process();
    EXPECT_EQ(root.Read(path), "0\n");    // 100 ms after it
    timer_deinit();
}

// Reads the record afresh on each call, so a copy kept by a test stays a snapshot while later
// calls show newer state.
WatchdogRecord record(const UnitRootDir &root)
{
    WatchdogRecord r = {};
    WatchdogRecordRead(root.File("/dev/watchdog").c_str(), &r);
    return r;
}

TEST_F(Devices, WatchdogArmsRefreshesAndClosesWithV)
{
    // If the variable were set in the environment of the test run, watchdog_init would leave the
    // device unopened and the checks below would fail.
    unsetenv("WATCHDOG_OFF");
    root.Write("/dev/watchdog", "bootstatus=1\n");  // the last reset came from the watchdog
    watchdog_init();
    WatchdogRecord r = record(root);
    EXPECT_EQ(r.timeout, 3);
    EXPECT_EQ(r.enabled, 1);
    EXPECT_EQ(r.magicClose, 0);
    EXPECT_TRUE(watchdog_caused_last_reset());
    EXPECT_TRUE(watchdog_is_enabled());
    // Arming may itself count more than one keep-alive, so the later checks are relative to this
    // value.
    U64 armed = r.keepalives;
    EXPECT_GE(armed, 1u);
    watchdog_refresh();
    // usleep never returns early without a signal, so the two refreshes lie at least 30 ms, or
    // 30000000 ns, apart.
    usleep(30000);
    watchdog_refresh();
    EXPECT_EQ(record(root).keepalives, armed + 2);
    EXPECT_GE(record(root).longestGapNs, 30000000);  // the stand-in's own stamps
    EXPECT_EQ(watchdog_get_timeout_seconds(), 3u);
    // A timeout of 0 is raised to 1 second, the smallest the driver sets.
    watchdog_set_timeout_seconds(0);
    EXPECT_EQ(watchdog_get_timeout_seconds(), 1u);
    watchdog_set_timeout_seconds(3);

    watchdog_enable(0);
    EXPECT_FALSE(watchdog_is_enabled());
    EXPECT_EQ(record(root).enabled, 0);
    U64 disabled = record(root).keepalives;
    watchdog_refresh();  // a disabled card is not refreshed
    EXPECT_EQ(record(root).keepalives, disabled);
    const S64 longest = record(root).longestGapNs;
    // Were the gap measured across the disabled time, it would come to at least 500000000 ns and
    // show up as the longest one.
    usleep(500000);  // a disabled card misses nothing
    watchdog_enable(1);
    watchdog_refresh();
    EXPECT_LT(record(root).longestGapNs, std::max<S64>(longest, 500000000));

    watchdog_deinit();
    EXPECT_EQ(record(root).magicClose, 1);
    watchdog_deinit();  // closed: nothing
    watchdog_refresh();
    EXPECT_EQ(watchdog_get_timeout_seconds(), 0u);
}

// Being set is what counts, not the value. The variable can go right after watchdog_init, as the
// timeout query afterwards still finds no open device.
TEST_F(Devices, WatchdogOffEvenWhenEmpty)
{
    setenv("WATCHDOG_OFF", "", 1);
    watchdog_init();
    unsetenv("WATCHDOG_OFF");
    EXPECT_EQ(record(root).keepalives, 0u);
    EXPECT_EQ(record(root).timeout, 60);
    EXPECT_EQ(watchdog_get_timeout_seconds(), 0u);
}

// The record is written by hand with a keep-alive of a chosen age. Against a timeout of 3 s, an
// age of 5 s is expired and 0.1 s is running; the same 5 s after a magic close is stopped, so the
// close outranks the age.
TEST_F(Devices, UnitsimSeesAMissedRefresh)
{
    struct timespec ts;
    // The stamps must come from the clock unitsim compares them with; wall-clock time would make
    // the ages meaningless.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    long long now = (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
    const struct {
        long long ageNs;
        int magic;
        const char *state;
    } cases[] = {
        {5000000000LL, 0, "state: expired"},
        {100000000LL, 0, "state: running"},
        {5000000000LL, 1, "state: stopped"},
    };
    for (const auto &c : cases) {
        root.Write("/dev/watchdog", "timeout=3\nenabled=1\nkeepalives=9\nlast_keepalive_ns=" +
                                        std::to_string(now - c.ageNs) + "\nmagic_close=" + std::to_string(c.magic) +
                                        "\n");
        std::string out;
        EXPECT_EQ(RunUnitsim({"watchdog", root.Path()}, &out), 0);
        EXPECT_NE(out.find(c.state), std::string::npos) << out;
        EXPECT_NE(out.find("keepalives: 9\n"), std::string::npos) << out;
    }
    root.Remove("/dev/watchdog");
    EXPECT_EQ(RunUnitsim({"watchdog", root.Path()}), 1);
}

}  // namespace
