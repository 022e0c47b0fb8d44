// The running unit with its hub, keys, screenshots and engine simulator.
#include "live_unit_fixture.h"

#include <cstdlib>
#include <cstring>
#include <thread>

#include "gfxcore_screen.h"
#include "host/layer/png_file.h"
#include "host/layer/watchdog_record.h"
#include "model_unit_fixture.h"

namespace {

using namespace std::chrono_literals;

// The same lines in the same order as kKeyGpios in model_unit_fixture.cpp; a change to one needs
// the other.
constexpr int kKeyGpio[5] = {68, 69, 71, 99, 70};  // key index 0..4
constexpr auto kKeyTime = 100ms;                    // a click's down and up time each
constexpr int kMainLoopMs = 10000;
constexpr int kEcuStartMs = 5000;
constexpr int kSplashMs = 10000;  // up to the splash, and past it
// A picture has settled when this many screenshots this far apart agree.
constexpr int kSettledShots = 3;
constexpr auto kSettleGap = 200ms;
constexpr int kSettleMs = 8000;

}  // namespace

void LiveUnitTest::TearDown()
{
    // An engine simulator stopped by StopEcu is still in the list, so StopChild is called on it
    // again here.
    for (CanChild &ecu : m_ecus)
        StopChild(&ecu);
    m_ecus.clear();
    RunningUnitTest::TearDown();
}

void LiveUnitTest::WriteSettings(const EEVariables_T &block)
{
    // The program is named because the default would be the name of the test's own process, and
    // the image has to be that of the unit's program.
    ModelWriteSettingsImage(root, block, "dashboard");
}

void LiveUnitTest::WaitForMainLoop()
{
    const U64 deadline = CanTestNowMs() + kMainLoopMs;
    while (CanTestNowMs() < deadline) {
        WatchdogRecord r = {};
        // Three keep-alives are asked for, so a record that was merely opened, or written once at
        // start-up, does not count as a running loop.
        if (WatchdogRecordRead(root.File("/dev/watchdog").c_str(), &r) && r.keepalives >= 3)
            return;
        std::this_thread::sleep_for(10ms);
    }
    FAIL() << "the main loop does not run";
}

// Has to be called while the splash is still to come or showing: a splash that has already gone is
// never seen, and the wait ends in a failure.
void LiveUnitTest::WaitPastSplash()
{
    std::vector<U8> splash;
    U32 w = 0, h = 0;
    std::string err;
    ASSERT_TRUE(PngReadRgb(std::string(SOURCE_DIR) + "/tests/reference/screens_splash.png", &splash, &w, &h, &err))
        << err;
    bool seen = false;
    const U64 deadline = CanTestNowMs() + kSplashMs;
    while (CanTestNowMs() < deadline) {
        U32 sw = 0, sh = 0;
        const std::vector<U16> shown = ShownPixels(root.Path(), &sw, &sh);
        // The size is compared first, so that the loop below cannot read past the end of the
        // reference.
        bool same = sw == w && sh == h && shown.size() == (size_t)w * h;
        for (size_t i = 0; same && i < shown.size(); i++) {
            U8 rgb[3];
            // The screen holds 16-bit pixels and the reference three bytes each, so pixel i is
            // widened and compared with the bytes from i * 3 on.
            Rgb565ToRgb888(shown[i], rgb);
            same = memcmp(rgb, &splash[i * 3], 3) == 0;
        }
        // A different picture before the first match is start-up and is waited through; the first
        // different one after a match means the splash has gone. Both waits share the one
        // deadline.
        if (same)
            seen = true;
        else if (seen)
            return;
        std::this_thread::sleep_for(20ms);
    }
    FAIL() << (seen ? "the splash screen stays" : "no splash screen");
}

void LiveUnitTest::Down(int key)
{
    ASSERT_EQ(RunUnitsim({"key", root.Path(), std::to_string(kKeyGpio[key]), "down"}), 0);
}

void LiveUnitTest::Up(int key)
{
    ASSERT_EQ(RunUnitsim({"key", root.Path(), std::to_string(kKeyGpio[key]), "up"}), 0);
}

// Two clicks take at least 400 ms. A failed ASSERT in Down or Up leaves only that method, so the
// remaining steps still run.
void LiveUnitTest::Click(int key, int times)
{
    for (int n = 0; n < times; n++) {
        Down(key);
        std::this_thread::sleep_for(kKeyTime);
        Up(key);
        std::this_thread::sleep_for(kKeyTime);
    }
}

void LiveUnitTest::Hold(int key, std::chrono::milliseconds time)
{
    Down(key);
    std::this_thread::sleep_for(time);
    Up(key);
}

bool LiveUnitTest::UpdatingReferences()
{
    const char *update = getenv("UPDATE_REFERENCE");
    return update != nullptr && strcmp(update, "1") == 0;
}

::testing::AssertionResult LiveUnitTest::Shows(const std::string &name, int timeoutMs)
{
    if (UpdatingReferences()) {
        // the reference is what the unit shows once nothing changes any more
        std::vector<std::vector<U16>> shots;
        const U64 deadline = CanTestNowMs() + kSettleMs;
        for (;;) {
            shots.push_back(ShownPixels(root.Path()));
            const size_t n = shots.size();
            bool settled = n >= kSettledShots;
            // Compares the shots before the last with the last: with n = 5, shots 2 and 3 against
            // shot 4. Fewer than three shots never count as settled.
            for (size_t i = n >= kSettledShots ? n - kSettledShots : 0; settled && i + 1 < n; i++)
                settled = shots[i] == shots[n - 1];
            if (settled)
                return ScreenshotMatchesReference(root.Path(), name);
            if (CanTestNowMs() >= deadline)
                return ::testing::AssertionFailure() << "the picture for " << name << " does not settle";
            std::this_thread::sleep_for(kSettleGap);
        }
    }
    const U64 deadline = CanTestNowMs() + (U64)timeoutMs;
    while (CanTestNowMs() < deadline) {
        if (ScreenshotMatchesReference(root.Path(), name))
            return ::testing::AssertionSuccess();
        std::this_thread::sleep_for(30ms);
    }
    // One more look after the deadline: it catches a picture that came during the last sleep, and
    // its result carries the reason of a failure. With timeoutMs 0 it is the only look.
    return ScreenshotMatchesReference(root.Path(), name);
}

CanChild *LiveUnitTest::StartEcu(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {"ecu"};
    argv.insert(argv.end(), args.begin(), args.end());
    // A list keeps its elements in place, so a pointer returned earlier stays valid when another
    // simulator is started. It ends with the clear in TearDown.
    CanChild &ecu = m_ecus.emplace_back();
    if (!StartUnitsim(argv, &ecu))
        return nullptr;
    const U64 deadline = CanTestNowMs() + kEcuStartMs;
    // Reads in slices of 50 ms until the line is there; the text is searched as a whole, so a line
    // that arrives in two pieces is found.
    while (ecu.text.find("ecu: sending") == std::string::npos && CanTestNowMs() < deadline)
        ReadChild(&ecu, 50);
    if (ecu.text.find("ecu: sending") == std::string::npos) {
        StopChild(&ecu);
        return nullptr;
    }
    return &ecu;
}

// The entry stays in m_ecus, so the caller's pointer, and the text read so far, can be used until
// TearDown.
void LiveUnitTest::StopEcu(CanChild *ecu)
{
    StopChild(ecu);
}
