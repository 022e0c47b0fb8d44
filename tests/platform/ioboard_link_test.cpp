// The I/O board driver against the board simulator on a pseudo-terminal,
// in this process: probe, version check, firmware update, start, the
// measurement sentences, the settings, and every misbehaviour.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/layer/ioboard_sim.h"
#include "ioboard_fixture.h"
#include "ioboard_internal.h"
#include "iouser.h"
#include "mmi.h"
#include "timer_drv.h"
#include "uart_drv.h"
#include "unit_root_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

float value(BOOL (*getter)(U32, float *), U32 n)
{
    float v = -99.0f;
    getter(n, &v);
    return v;
}

class IoboardLinkTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        setenv("UNIT_ROOT", m_root.Path().c_str(), 1);
        std::string slave, err;
        m_master = IoboardSimOpenPty(m_root.Path().c_str(), IOBOARD_UART_PORT, slave, &m_held, err);
        ASSERT_GE(m_master, 0) << err;
        m_sim = IoboardSimCreate(m_root.Path().c_str(), IOBOARD_SIM_APP_VERSION, nullptr);
        m_thread = std::thread([this] { IoboardSimRun(m_sim, m_master, m_stop); });
        ioboard_forget_probe();
    }
    void TearDown() override
    {
        ioboard_close();
        ioboard_forget_probe();
        m_stop = true;
        m_thread.join();
        IoboardSimDestroy(m_sim);
        close(m_master);
        close(m_held);
        unsetenv("UNIT_ROOT");
    }
    void layImage(const std::vector<U8> &image)
    {
        m_root.Write("/app/bin/ioboard0.bin", std::string(image.begin(), image.end()));
    }
    void layOwnImage()
    {
        std::vector<U8> image(IOBOARD_FIRMWARE_SIZE);
        IoboardSimApplicationImage(IOBOARD_SIM_APP_VERSION, image.data());
        layImage(image);
    }
    bool running(int timeoutMs = 5000)
    {
        return waitUntil([] { return ioboard_is_running() == TRUE; }, timeoutMs);
    }
    IOBOARD_SIM_FAULTS_T &faults() { return IoboardSimFaults(m_sim); }

    StdoutTap m_out;
    UnitRootDir m_root;
    int m_master = -1, m_held = -1;
    IOBOARD_SIM_T *m_sim = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST_F(IoboardLinkTest, BoardOfTheImagesVersionRunsWithoutUpdateAndTakesTheSettings)
{
    layOwnImage();
    ASSERT_TRUE(ioboard_open());
    EXPECT_TRUE(ioboard_open());  // already open
    ASSERT_TRUE(running());
    EXPECT_TRUE(m_out.Contains("I/O Board: Update Check - Bootloader v3, Application v12\n"));
    EXPECT_TRUE(m_out.Contains("I/O Board: Init - Bootloader v3, Application v12, Hardware 0x21\n"));
    EXPECT_FALSE(m_out.Contains("Flashing"));
    U32 b = 0, a = 0;
    EXPECT_TRUE(ioboard_get_version_info(&b, &a));
    EXPECT_EQ(b, 3u);
    EXPECT_EQ(a, 12u);
    // first start: mode '0', then the wanted mode 1 on the first pass
    ASSERT_TRUE(waitUntil([this] { return IoboardSimStats(m_sim).connectorMode == 1; }, 2000));

    // settings reach the board through its reports
    ioboard_set_adc_mux_config(3, TRUE, FALSE);
    bSetIODigOutput(DIG_OUT_CHANNEL_1, FALSE);
    bSetIODigOutput(DIG_OUT_CHANNEL_2, TRUE);
    ASSERT_TRUE(waitUntil([this] { return IoboardSimStats(m_sim).resistanceMask == 4; }, 2000));
    ASSERT_TRUE(waitUntil([this] { return IoboardSimStats(m_sim).duty[1] == 255; }, 2000));
    EXPECT_EQ(IoboardSimStats(m_sim).duty[0], 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));  // filters settle

    float supply = 0;
    ASSERT_TRUE(ioboard_get_supply_voltage(&supply));
    EXPECT_NEAR(supply, 13.8f, 0.3f);
    EXPECT_NEAR(value(ioboard_get_adc_mux_data, 1), 0.8f, 0.2f);    // 0.5 + 0.3 V
    EXPECT_NEAR(value(ioboard_get_adc_mux_data, 7), 2.6f, 0.2f);    // 0.5 + 7 x 0.3 V
    EXPECT_NEAR(value(ioboard_get_adc_mux_data, 3), 250.0f, 30.0f);  // 100 + 3 x 50 ohm
    EXPECT_NEAR(value(ioboard_get_relay_out_data, 2), 13.0f, 1.0f);
    EXPECT_NEAR(value(ioboard_get_relay_out_data, 1), 0.0f, 0.05f);
    float hz = 0;
    ASSERT_TRUE(ioboard_get_rpm_frequency_data(&hz));
    EXPECT_NEAR(hz, 100.0f, 25.0f);
    BOOL closed = 0;
    U16 count = 0;
    ASSERT_TRUE(ioboard_get_switch_in_data(2, &closed, &count));
    EXPECT_EQ(closed, 1);

    // user I/O copies the inputs on each pass of the screen manager
    MMIInit(10, 10, 10);
    ASSERT_TRUE(IOUserInit());
    MMIProcess();
    IOUSER_READINGS_T r = IOUserReadings();
    EXPECT_NEAR(r.supplyVoltage, 13.8f, 0.3f);
    EXPECT_NEAR(r.analogue[0], 0.8f, 0.2f);
    EXPECT_NEAR(r.analogue[2], 250.0f, 30.0f);
    EXPECT_NEAR(r.outputVolts[1], 13.0f, 1.0f);
    EXPECT_NEAR(r.tachFrequency, 100.0f, 25.0f);
    EXPECT_EQ(r.switchStates[1], 1);
    // the copies follow the board: switch 1 closes and opens every 2 s
    const U16 before = r.switchCounts[0];
    ASSERT_TRUE(waitUntil(
        [before] {
            MMIProcess();
            return IOUserReadings().switchCounts[0] != before;
        },
        5000));
    // the timed alarm is on at once and off a tick later
    timer_init(8);
    IOUserActivateAlarmTimed(0);
    BOOL on = 0;
    ioboard_get_relay_out_config(1, &on);
    EXPECT_EQ(on, 1);
    timer_process();
    ioboard_get_relay_out_config(1, &on);
    EXPECT_EQ(on, 0);
    timer_deinit();
    MMIDeInit();

    // a lost board: the copies keep their last values, the getters fail
    const size_t checksBefore = m_out.Count("I/O Board: Update Check");
    faults().silent = true;
    ASSERT_TRUE(m_out.WaitFor("I/O Board: Timeout receiving data!\n", 3000));
    EXPECT_FALSE(ioboard_is_running());
    EXPECT_EQ(value(ioboard_get_adc_mux_data, 1), -1.0f);
    EXPECT_EQ(fGetIOSupplyVoltage(), -1.0f);
    faults().silent = false;
    ASSERT_TRUE(running());
    // the link went through a reset (a busy machine may have given it one
    // more before the silence)
    EXPECT_GE(m_out.Count("I/O Board: Update Check"), checksBefore + 1);
    // after the reset the start check sends the last mode again
    EXPECT_EQ(IoboardSimStats(m_sim).connectorMode, 1u);
}

// Flash contents: mostly erased, a first sector of mixed bytes.
std::vector<U8> sparseImage(U8 version)
{
    std::vector<U8> image(IOBOARD_FIRMWARE_SIZE, 0xFF);
    for (U32 i = 0; i < 40; i++)
        image[i] = (U8)(i * 13);  // 0x00 ... and one 0xFF among them? no: 13 i < 0xFF ...
    image[5] = 0xFF;              // ... so one by hand
    image[0x3456] = 0x42;
    image[0x7DFA] = 0x00;
    image[IOBOARD_VERSION_OFFSET] = version;
    IoboardSimSealImage(image.data(), IOBOARD_CHECKSUM_OFFSET);
    // never sent: the part above 0xF9FF
    image[0x7F00] = 0x12;
    return image;
}

TEST_F(IoboardLinkTest, BoardWithoutApplicationIsFlashedWithASparseImage)
{
    IoboardSimLayApplication(m_sim, 255);
    const std::vector<U8> image = sparseImage(13);
    layImage(image);
    U32 programs = 0;
    for (U32 i = 0; i < IOBOARD_APP_END - IOBOARD_FLASH_START; i++)
        programs += image[i] != 0xFF;

    ASSERT_TRUE(ioboard_open());
    EXPECT_TRUE(waitUntil([] { return ioboard_is_upgrading() == TRUE; }, 3000));
    ASSERT_TRUE(m_out.WaitFor("I/O Board: Succeeded flashing new Application v13\n", 20000));
    EXPECT_FALSE(ioboard_is_upgrading());
    ASSERT_TRUE(running());
    EXPECT_TRUE(m_out.Contains("I/O Board: Update Check - Bootloader v3, Application v255\n"
                               "I/O Board: Flashing new Application v13...\n"));
    EXPECT_TRUE(m_out.Contains("I/O Board: Init - Bootloader v3, Application v13, Hardware 0x21\n"));

    const IOBOARD_SIM_STATS_T st = IoboardSimStats(m_sim);
    EXPECT_EQ(st.erases, 42u);
    EXPECT_EQ(st.lowestErase, 0x7C00u);  // from 0xF700 down
    EXPECT_EQ(st.programs, programs);
    EXPECT_EQ(st.programmed0xFF, 0u);
    EXPECT_EQ(st.checksums, 1u);
    EXPECT_EQ(IoboardSimAppVersion(m_sim), 13u);
    // the board's flash holds the image (below 0xFA00) and keeps it in the root
    const std::string flash = m_root.Read("/run/ioboard-flash.bin");
    ASSERT_EQ(flash.size(), (size_t)IOBOARD_FIRMWARE_SIZE);
    EXPECT_EQ(flash.substr(0, 0x7E00), std::string(image.begin(), image.begin() + 0x7E00));
    EXPECT_EQ((U8)flash[0x7F00], 0xFF);
}

TEST_F(IoboardLinkTest, BoardWithoutApplicationAndNoImageIsResetAgainAndAgain)
{
    IoboardSimLayApplication(m_sim, 255);
    ASSERT_TRUE(ioboard_open());
    ASSERT_TRUE(m_out.WaitFor("I/O Board: Application cannot be flashed as no firmware file present!\n", 4000, 2));
    EXPECT_TRUE(m_out.Contains("I/O Board: Failed to open firmware file /app/bin/ioboard0.bin!\n"));
    EXPECT_FALSE(ioboard_is_running());
    EXPECT_EQ(IoboardSimStats(m_sim).erases, 0u);
}

TEST_F(IoboardLinkTest, ShortImageOrLengthBeyondItFlashesNothing)
{
    std::vector<U8> beyond = sparseImage(13);
    beyond[IOBOARD_LENGTH_OFFSET] = 0x84;  // 0x8401 > 33792
    beyond[IOBOARD_LENGTH_OFFSET + 1] = 0x01;
    std::vector<U8> shorter = sparseImage(13);
    shorter.pop_back();  // 33791 bytes
    for (const std::vector<U8> &image : {beyond, shorter}) {
        SCOPED_TRACE(image.size());
        layImage(image);
        ASSERT_TRUE(ioboard_open());
        ASSERT_TRUE(running());  // the board's own application is started
        EXPECT_EQ(IoboardSimStats(m_sim).erases + IoboardSimStats(m_sim).programs, 0u);
        EXPECT_EQ(IoboardSimAppVersion(m_sim), IOBOARD_SIM_APP_VERSION);
        ioboard_close();
    }
}

TEST_F(IoboardLinkTest, BoardSumThatDiffersFailsTheUpdateWhichIsTriedAgain)
{
    // a length word covering the checksum itself: the corrected word goes to
    // the flash, so the board's sum over L bytes differs from it
    std::vector<U8> image = sparseImage(13);
    IoboardSimSealImage(image.data(), IOBOARD_FIRMWARE_SIZE);
    layImage(image);
    ASSERT_TRUE(ioboard_open());
    ASSERT_TRUE(m_out.WaitFor("I/O Board: Flashing new Application v13...\n", 20000, 2));
    const std::string out = m_out.Text();
    EXPECT_NE(out.find("corrected\n"), std::string::npos);
    EXPECT_NE(out.find("I/O Board: Failed to verify flash checksum!\nI/O Board: Failed flashing new Application v13\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Failed to calculate"), std::string::npos);
    EXPECT_FALSE(ioboard_is_running());
}

TEST_F(IoboardLinkTest, BadChecksumsJunkAndOverlongSentencesAreSkipped)
{
    layOwnImage();
    faults().badChecksums = true;
    faults().junk = true;
    faults().overlong = true;
    ASSERT_TRUE(ioboard_open());
    ASSERT_TRUE(running());
    ASSERT_TRUE(m_out.WaitFor("I/O Board: Sentence buffer overrun!\n", 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(ioboard_is_running());
    EXPECT_NEAR(fGetIOSupplyVoltage(), 13.8f, 0.3f);
    EXPECT_FALSE(m_out.Contains("Timeout"));
}

TEST_F(IoboardLinkTest, ContinuousJunkEndsEachWaitWithinItsDeadline)
{
    layOwnImage();
    ASSERT_TRUE(ioboard_open());
    ASSERT_TRUE(running());
    faults().flood = true;
    const auto t0 = Clock::now();
    ASSERT_TRUE(m_out.WaitFor("I/O Board: Timeout receiving data!\n", 2000));
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1500));
    EXPECT_FALSE(ioboard_is_running());
    // the reset passes' version queries end too
    ASSERT_TRUE(m_out.WaitFor("I/O Board: Failed to get version information!\n", 4000, 2));
    const auto t1 = Clock::now();
    ioboard_close();
    EXPECT_LT(Clock::now() - t1, std::chrono::milliseconds(1500));

    // and the probe of a flooding line ends with "not found"
    ioboard_forget_probe();
    const auto t2 = Clock::now();
    EXPECT_FALSE(ioboard_open());
    EXPECT_LT(Clock::now() - t2, std::chrono::milliseconds(2000));
    EXPECT_TRUE(m_out.Contains("I/O Board hardware not found!\n"));
}

TEST_F(IoboardLinkTest, LateBootLoaderIsAskedAgainByTheNextReset)
{
    layOwnImage();
    ASSERT_TRUE(ioboard_probe());
    faults().lateMs = 1500;  // past the reply wait, once
    faults().lateCount = 1;
    ASSERT_TRUE(ioboard_open());
    ASSERT_TRUE(running(6000));
    const std::string out = m_out.Text();
    const size_t failed = out.find("I/O Board: Timeout receiving data!\nI/O Board: Failed to get version information!\n");
    ASSERT_NE(failed, std::string::npos) << out;
    EXPECT_NE(out.find("I/O Board: Update Check", failed), std::string::npos);
    EXPECT_GE(IoboardSimStats(m_sim).resets, 3u);  // probe, the failed pass, the next

    // a boot loader late within the second still answers in time
    ioboard_close();
    faults().lateMs = 600;
    faults().lateCount = -1;
    const size_t timeouts = m_out.Count("Timeout");
    ASSERT_TRUE(ioboard_open());
    ASSERT_TRUE(running(6000));
    EXPECT_EQ(m_out.Count("Timeout"), timeouts);
}

TEST_F(IoboardLinkTest, SilentOrMissingBoardIsNotFound)
{
    faults().silent = true;
    EXPECT_FALSE(ioboard_open());
    EXPECT_TRUE(m_out.Contains("I/O Board: Timeout receiving data!\nI/O Board: Failed to get version information!\n"
                               "I/O Board hardware not found!\n"));
    EXPECT_FALSE(ioboard_open());  // the probe ran once: asked no more
    EXPECT_EQ(IoboardSimStats(m_sim).resets, 0u);

    ioboard_forget_probe();
    m_root.Remove("/dev/ttySP2");
    EXPECT_FALSE(ioboard_open());
    EXPECT_TRUE(m_out.Contains("I/O Board: Probe failed to open UART port! (No such file or directory)\n"));
    MMIInit(10, 10, 10);
    EXPECT_FALSE(IOUserInit());
    MMIDeInit();
}

}  // namespace

extern std::atomic<int> g_failPthreadCreate;

namespace {

TEST_F(IoboardLinkTest, BoardThreadThatDoesNotStartLeavesTheDriverClosed)
{
    layOwnImage();
    ASSERT_TRUE(ioboard_probe());
    g_failPthreadCreate = 1;
    EXPECT_FALSE(ioboard_open());
    EXPECT_TRUE(m_out.Contains("I/O Board: Failed creating thread!\n"));
    EXPECT_EQ(uart_get_porthandle(IOBOARD_UART_PORT), -1);
    EXPECT_TRUE(ioboard_close());  // nothing to join
    ASSERT_TRUE(ioboard_open());   // a later open starts it
    EXPECT_TRUE(running());
}

}  // namespace
