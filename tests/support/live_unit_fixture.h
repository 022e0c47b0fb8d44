// The running unit of RunningUnitTest with, when asked, the engine simulator
// on its hub; driven by its keys as `unitsim key` drives them and watched by
// screenshots as `unitsim screenshot` takes them.
//
//   class MyLive : public LiveUnitTest {};
//   TEST_F(MyLive, ShowsTheKnockScreen) {
//       EEVariables_T s = EEVariables_DEFAULT;
//       s.CURRENT_SCREEN = 3;
//       WriteSettings(s);
//       ASSERT_NE(StartEcu({"--at", "15"}), nullptr);
//       UnitProcess unit = StartDashboard();
//       WaitForMainLoop();
//       EXPECT_TRUE(Shows("my_knock"));
//       Click(1);
//       ...
//   }
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <list>
#include <string>
#include <vector>

#include "can_hub_fixture.h"
#include "data.h"
#include "running_unit_fixture.h"

class LiveUnitTest : public RunningUnitTest {
  protected:
    void TearDown() override;  // the simulators, then the hub

    // The settings block in the unit's EEPROM image, as the settings store
    // leaves it (before the unit starts).
    void WriteSettings(const EEVariables_T &block);
    // Waits until the unit's main loop runs (its watchdog keep-alives come).
    void WaitForMainLoop();
    // Waits until the splash screen (reference "screens_splash") has come
    // and gone: the remembered screen shows.
    void WaitPastSplash();

    // Keys by index 0..4, through `unitsim key` on their GPIO lines.
    void Down(int key);
    void Up(int key);
    // Down long enough for a pass of the key bar and a run of the task to
    // see it, then up as long; `times` over.
    void Click(int key, int times = 1);
    void Hold(int key, std::chrono::milliseconds time);

    // The unit comes to show the reference picture NAME within timeoutMs
    // (screenshots polled). With UPDATE_REFERENCE=1 the reference is
    // written instead, once the picture has stopped changing.
    ::testing::AssertionResult Shows(const std::string &name, int timeoutMs = 5000);
    // UPDATE_REFERENCE=1: the references are being written.
    static bool UpdatingReferences();

    // `unitsim ecu ARGS...` on the hub, waited for until it sends; nullptr
    // when it does not start. Stopped at the end of the test unless
    // StopEcu stops it first.
    CanChild *StartEcu(const std::vector<std::string> &args);
    void StopEcu(CanChild *ecu);

  private:
    std::list<CanChild> m_ecus;
};
