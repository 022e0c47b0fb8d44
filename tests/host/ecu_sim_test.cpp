// The engine simulator: its values fit the fields they travel in, frames
// it encodes decode to the same values (round trip through the unit's
// receive steps), the options, and `unitsim ecu` on a hub end to end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "Timer_7Je7r_rx.h"
#include "Torvyn_Kolvar_V5z_texts.h"
#include "can_hub_fixture.h"
#include "decode_fixture.h"
#include "host/layer/ecu_sim.h"

namespace {

// The value a field decodes to, from the block outputs or the run locals.
double decoded(const RX_FIELD_T &f, const TIMER_7JE7R_LOCALS_T &run)
{
    // The kind says which member pointer of the destination is in use. The first three read the
    // global block outputs, the last reads the caller's locals, so DecodeRun must have filled run
    // before this is called.
    switch (f.dest.kind) {
    case RX_TO_B_REAL:
        return Torvyn_Kolvar_V5z_B.*f.dest.bReal;
    case RX_TO_B_U16:
        return Torvyn_Kolvar_V5z_B.*f.dest.bU16;
    case RX_TO_B_U8:
        return Torvyn_Kolvar_V5z_B.*f.dest.bU8;
    case RX_TO_RUN_REAL:
        return run.*f.dest.run;
    }
    // A kind outside the four gives NAN, which fails any ASSERT_NEAR because no comparison with it
    // holds.
    return NAN;
}

// The lowest and highest value a field carries.
void fieldRange(const RX_FIELD_T &f, double *lo, double *hi)
{
    // A 16-bit output cannot hold more than 65535, so a longer field that lands in one counts as
    // 16 bits.
    unsigned bits = f.dest.kind == RX_TO_B_U16 && f.length > 16 ? 16 : f.length;
    double rlo = 0.0, rhi = std::ldexp(1.0, (int)bits) - 1.0;
    // Two's complement reaches one further down than up: 8 bits give -128 to 127. The raw limits
    // are then turned into physical ones by dividing first and taking off the offset after.
    if (f.sign == RX_SIGNED) {
        rlo = -std::ldexp(1.0, (int)bits - 1);
        rhi = -rlo - 1.0;
    }
    *lo = rlo / f.divisor - f.offset;
    *hi = rhi / f.divisor - f.offset;
}

// Encodes every message of the simulator at t into the slots and decodes.
void sendAll(const ECU_SIM_T *sim, double t, uint32_t count, TIMER_7JE7R_LOCALS_T *run)
{
    // A stopped message yields no frame and is skipped, so its slot stays as it was. DecodeRun
    // follows once, after all the frames are in.
    for (unsigned m = 0; m < RXMSG_COUNT; m++) {
        uint8_t data[8];
        if (EcuSimFrame(sim, (RXMSG_T)m, t, count, data))
            DecodeFrame(kRxMessages[m].id, data);
    }
    DecodeRun(run);
}

class EcuSim : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The decoder's slots and outputs are global, so each test starts by clearing what an
        // earlier one left there.
        DecodeReset();
        EcuSimInit(&sim);
    }
    ECU_SIM_T sim;
    TIMER_7JE7R_LOCALS_T run{};
};

}  // namespace

// Compares two paths at 657 moments: the value the simulator states directly, and the same value
// encoded into frames and decoded again. The range check comes first, since a value outside its
// field would be limited on the way and could not come back equal.
TEST_F(EcuSim, ValuesFitTheirFieldsAndComeBackThroughTheDecoder)
{
    for (double t = 0.0; t < 900.0; t += 1.37) {
        // The count moves on by 13 or 14 per sample, so both odd and even counts occur.
        sendAll(&sim, t, (uint32_t)(t * 10), &run);
        for (size_t i = 0; i < RX_FIELD_COUNT; i++) {
            const RX_FIELD_T &f = kRxFields[i];
            const double v = EcuSimFieldValue(&sim, i, t);
            double lo, hi;
            fieldRange(f, &lo, &hi);
            ASSERT_GE(v, lo) << f.dest.name << " at " << t;
            ASSERT_LE(v, hi) << f.dest.name << " at " << t;
            // Rounding to the nearest raw step loses at most half a step, which is 0.05 for a
            // divisor of 10. The 1e-9 covers floating-point noise.
            ASSERT_NEAR(decoded(f, run), v, 0.5 / f.divisor + 1e-9) << f.dest.name << " at " << t;
        }
        for (size_t r = 0; r < RX_FAULT_COUNT; r++)
            ASSERT_EQ(Torvyn_Kolvar_V5z_B.*kRxFaults[r].flag, EcuSimFaultBit(&sim, r, t) ? 1.0 : 0.0)
                << kRxFaults[r].flagName << " at " << t;
    }
    EXPECT_STREQ(S_StringText(&s1177__0004), ECU_SIM_FIRMWARE_1 ECU_SIM_FIRMWARE_2);  // 13 characters: all fit
    EXPECT_STREQ(S_StringText(&s2705__0004), ECU_SIM_PART_NUMBER);
    EXPECT_STREQ(S_StringText(&s2896__0004), ECU_SIM_SERIAL_NUMBER);
}

TEST_F(EcuSim, TheDriveMovesTheMainValues)
{
    // Lowest and highest start from a field's first value; starting from zero would report a low
    // of 0 for a field that never gets there.
    std::map<std::string, std::pair<double, double>> seen;  // name -> lowest, highest
    std::set<size_t> faultsSeen;
    // A step of 0.25 is exact in binary, so t gathers no rounding error and the loop takes exactly
    // 1600 samples.
    for (double t = 0.0; t < 400.0; t += 0.25) {
        for (size_t i = 0; i < RX_FIELD_COUNT; i++) {
            const double v = EcuSimFieldValue(&sim, i, t);
            auto it = seen.find(kRxFields[i].dest.name);
            if (it == seen.end())
                seen[kRxFields[i].dest.name] = {v, v};
            else
                it->second = {std::min(it->second.first, v), std::max(it->second.second, v)};
        }
        for (size_t r = 0; r < RX_FAULT_COUNT; r++)
            if (EcuSimFaultBit(&sim, r, t))
                faultsSeen.insert(r);
    }
    // The names must match the receive table. operator[] returns {0, 0} for an unknown one, and
    // every name used here has at least one check that zero fails.
    EXPECT_LE(seen["RPM"].first, 800.0);
    EXPECT_GE(seen["RPM"].second, 6900.0);
    EXPECT_EQ(seen["Calculated_Gear"].first, 1.0);
    EXPECT_EQ(seen["Calculated_Gear"].second, 6.0);
    EXPECT_LT(seen["Coolant_Temp"].first, 25.0);  // cold start
    EXPECT_GT(seen["Coolant_Temp"].second, 80.0);  // warmed up
    EXPECT_GT(seen["DrivenWheelSpeed"].second, 100.0);
    EXPECT_GT(seen["TPS_g"].second, 90.0);
    EXPECT_GT(seen["MAP_p"].second, 140.0);  // the throttle-gated peaks open
    // The set holds table rows, so a fault that comes back several times counts once.
    EXPECT_GE(faultsSeen.size(), 4u);
    EXPECT_LE(faultsSeen.size(), 10u);
    // they come and go
    for (size_t r : faultsSeen) {
        int on = 0;
        for (double t = 0.0; t < 400.0; t += 0.25)
            on += EcuSimFaultBit(&sim, r, t);
        // At most 1199 of the 1600 samples may have the fault on, just under 300 of the 400
        // seconds.
        EXPECT_LT(on, 1600 * 3 / 4) << kRxFaults[r].flagName;
    }
}

TEST_F(EcuSim, RatesAreTenToOneHundredHertz)
{
    for (unsigned m = 0; m < RXMSG_COUNT; m++) {
        EXPECT_GE(EcuSimRateHz((RXMSG_T)m), 10u);
        EXPECT_LE(EcuSimRateHz((RXMSG_T)m), 100u);
    }
    EXPECT_EQ(EcuSimRateHz(M_108), 100u);
}

TEST_F(EcuSim, SetAndStop)
{
    struct SetCase {
        const char *text;
        bool ok;
    };
    // Names are matched by case. An empty name, a missing or unreadable number, an overflow to
    // infinity and NaN are all refused. The accepted settings stay in sim for the checks at the
    // end of the test.
    const SetCase cases[] = {
        {"RPM=3000", true},          {"OilTemp=-10.5", true},    {"Valet_Mode=1", true},
        {"rtb_TurboSpeed1=90000", true}, {"Rpm=3000", false},     {"RPM=", false},
        {"RPM=fast", false},         {"RPM", false},              {"=3", false},
        {"RPM=1e999", false},        {"RPM=nan", false},
    };
    for (const SetCase &c : cases)
        EXPECT_EQ(EcuSimSet(&sim, c.text), c.ok) << c.text;

    EXPECT_TRUE(EcuSimStop(&sim, "0x121"));
    // The id is read as hexadecimal with or without the prefix: "130" stops M_130, as the frame
    // check below shows.
    EXPECT_TRUE(EcuSimStop(&sim, "130"));
    EXPECT_FALSE(EcuSimStop(&sim, "0x131"));  // the unit's own message
    // 0x1081 is above 0x7FF, the highest 11-bit CAN id, although its leading digits are those of
    // message 0x108.
    EXPECT_FALSE(EcuSimStop(&sim, "0x1081"));
    EXPECT_FALSE(EcuSimStop(&sim, "ecu"));
    uint8_t data[8];
    EXPECT_FALSE(EcuSimFrame(&sim, M_121, 1.0, 0, data));
    EXPECT_FALSE(EcuSimFrame(&sim, M_130, 1.0, 0, data));

    sendAll(&sim, 12.0, 0, &run);
    // Still 3000 after "RPM=", "RPM=fast" and "RPM=1e999": a refused setting must leave the
    // earlier one in place.
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.RPM, 3000.0);
    // -10.5 lies halfway between two raw steps, and this fixes the tie at -10 rather than -11.
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.OilTemp, -10.0);  // whole degrees on the wire
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Valet_Mode, 1.0);
    EXPECT_EQ(run.rtb_TurboSpeed1, 90000.0);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Age, 65535);  // 0x121 never came
    EXPECT_EQ(run.rtb_Age_ff, 65535);
}

TEST_F(EcuSim, ValuesOutsideAFieldAreLimitedToIt)
{
    struct RawCase {
        const char *name;
        double value;
        uint32_t raw;
    };
    // Raw values are cut to the field's own width: -10 in 16 bits is 65536 - 10 = 0xFFF6, and -200
    // in a signed 8-bit field stops at -128, which is 0x80. A zero acceleration travels as 400
    // because of the field's offset. NAN becomes 0.
    const RawCase cases[] = {
        {"RPM", 3000.4, 3000},        {"RPM", -5.0, 0},           {"RPM", 1e9, 65535},
        {"OilTemp", -10.0, 0xFFF6},   {"OilTemp", -1e6, 0x8000},  {"OilTemp", 1e6, 0x7FFF},
        {"X_Axis_AccelG", 0.0, 400},  {"Knock_CYL1_RTD", -200, 0x80}, {"Ref_Win_Int7", 1e9, 0xFFFF},
        {"rtb_TurboSpeed1", 1e12, 0xFFFFFFFF}, {"MIL", 3.0, 1}, {"RPM", NAN, 0},
    };
    for (const RawCase &c : cases) {
        size_t i = 0;
        while (i < RX_FIELD_COUNT && strcmp(kRxFields[i].dest.name, c.name) != 0)
            i++;
        // The search ends at RX_FIELD_COUNT for an unknown name, so this must stop the test before
        // the table is indexed.
        ASSERT_LT(i, RX_FIELD_COUNT) << c.name;
        EXPECT_EQ(EcuSimRaw(kRxFields[i], c.value), c.raw) << c.name << " " << c.value;
    }
}

// --- end to end: unitsim ecu on a hub -------------------------------------

namespace {

// Runs a hub for each test, with a listening client per bus. TearDown closes whatever the test
// used, so its calls must accept clients that were never opened, a simulator that was never
// started and a hub the test has already stopped.
class EcuOnHub : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(CanHubStart(&hub)); }
    void TearDown() override
    {
        // Users of the hub go first and the hub last.
        CanClientClose(&can0);
        CanClientClose(&can1);
        StopChild(&ecu);
        CanHubStop(&hub);
    }
    // Frames of both buses for ms milliseconds, or until done() holds:
    // count and last data per id.
    template <typename Done = bool (*)()>
    void collect(int ms, Done done = [] { return false; })
    {
        // done() is asked once per pass over both buses, so frames already waiting are still
        // counted after its condition comes true. The counts add up over repeated calls.
        for (U64 end = CanTestNowMs() + ms; CanTestNowMs() < end && !done();) {
            SOCKETCAND_MSG_T msg;
            for (CanTestClient *c : {&can0, &can1}) {
                while (CanClientReceive(c, &msg, 1)) {
                    const unsigned id = msg.frame.can_id;
                    (c == &can0 ? counts0 : counts1)[id]++;
                    memcpy(last[id], msg.frame.data, 8);
                    lengths[id] = msg.frame.can_dlc;
                }
            }
        }
    }
    CanHub hub;
    CanTestClient can0, can1;
    CanChild ecu;
    std::map<unsigned, int> counts0, counts1;
    // Keyed by id alone: a later frame replaces the earlier one, whichever bus it came from.
    std::map<unsigned, uint8_t[8]> last;
    std::map<unsigned, int> lengths;
};

}  // namespace

TEST_F(EcuOnHub, BroadcastsTheMessagesOnTheirBusesAndTheUnitDecodesThem)
{
    // The clients listen before the simulator starts, so its first frames are not missed.
    ASSERT_TRUE(CanClientOpen(&can0, "can0"));
    ASSERT_TRUE(CanClientOpen(&can1, "can1"));
    ASSERT_TRUE(StartUnitsim({"ecu", "-t", "5", "--stop", "0x121", "--set", "RPM=4321", "--set",
                              "TransmissionTempFault=1"},
                             &ecu));
    std::set<unsigned> expected0;
    for (const RX_MESSAGE_T &m : kRxMessages)
        if (m.bus == RX_CAN0 && m.id != 0x121)
            expected0.insert(m.id);
    // a loaded machine starts the simulator late: wait for a few frames of
    // its slowest messages rather than for a fixed time
    auto seen = [](const std::map<unsigned, int> &counts, unsigned id) {
        // find() adds no entry. operator[] would put an id that was never received into the map,
        // and the sets built from its keys below would then list it as seen.
        const auto it = counts.find(id);
        return it == counts.end() ? 0 : it->second;
    };
    // Ends early once the frames are there. If the 8 seconds run out, the comparisons below report
    // what is missing.
    collect(8000, [&] {
        if (seen(counts0, 0x151) < 4 || seen(counts1, 0x130) < 4)
            return false;
        for (const unsigned id : expected0)
            if (seen(counts0, id) < 2)
                return false;
        return true;
    });
    std::set<unsigned> got0, got1;
    for (auto &[id, n] : counts0)
        got0.insert(id);
    for (auto &[id, n] : counts1)
        got1.insert(id);
    // Equal sets catch both a missing message and an unwanted one, such as the stopped 0x121.
    EXPECT_EQ(got0, expected0);
    EXPECT_EQ(got1, std::set<unsigned>{0x130});
    // The nominal ratio is ten; asking for more than two leaves room for uneven timing.
    EXPECT_GT(counts0[0x108], 2 * counts0[0x151]);  // 100 Hz against 10 Hz

    // what went over the bus decodes as the simulator meant it
    DecodeReset();
    for (auto &[id, data] : last) {
        EXPECT_EQ(lengths[id], 8);
        DecodeFrame((uint16_t)id, data);
    }
    TIMER_7JE7R_LOCALS_T run{};
    DecodeRun(&run);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.RPM, 4321.0);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.TransmissionTempFault, 1.0);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Age, 65535);
    EXPECT_STREQ(S_StringText(&s2896__0004), ECU_SIM_SERIAL_NUMBER);
    EXPECT_GT(Torvyn_Kolvar_V5z_B.Coolant_Temp, 15.0);
}

TEST_F(EcuOnHub, AHeldDriveSendsTheFramesOfItsTime)
{
    ASSERT_TRUE(CanClientOpen(&can0, "can0"));
    ASSERT_TRUE(CanClientOpen(&can1, "can1"));
    ASSERT_TRUE(StartUnitsim({"ecu", "-t", "5", "--at", "12.5", "--set", "RPM=4321"}, &ecu));
    collect(1200);
    // A second simulator inside the test, given the same setting and the same time, must produce
    // the frames byte for byte.
    ECU_SIM_T held;
    EcuSimInit(&held);
    ASSERT_TRUE(EcuSimSet(&held, "RPM=4321"));
    unsigned compared = 0;
    for (unsigned m = 0; m < RXMSG_COUNT; m++) {
        const unsigned id = kRxMessages[m].id;
        if (id == 0x122 || last.count(id) == 0)
            continue;  // 0x122 takes turns with its halves
        uint8_t want[8];
        ASSERT_TRUE(EcuSimFrame(&held, (RXMSG_T)m, 12.5, 0, want));
        EXPECT_EQ(memcmp(last[id], want, 8), 0) << std::hex << id;
        compared++;
    }
    // Ids that never arrived are skipped above without an error, so this count is what proves that
    // every message except 0x122 was compared.
    EXPECT_EQ(compared, RXMSG_COUNT - 1);
}

TEST_F(EcuOnHub, ReplaysACandumpLog)
{
    ASSERT_TRUE(CanClientOpen(&can0, "can0"));
    ASSERT_TRUE(CanClientOpen(&can1, "can1"));
    // mkstemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/ecu_replay_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The first frame carries 0x0BB8, which is 3000 with the high byte first; its second byte,
    // 0xB8, is checked at the end.
    const char log[] = "(1700000000.000000) can0 108#0BB8000000000000\n"
                       "(1700000000.010000) can1 130#0000000001000000\n"
                       "(1700000000.020000) can0 121#FF00000000000000\n";
    ASSERT_EQ(write(fd, log, sizeof log - 1), (ssize_t)(sizeof log - 1));
    close(fd);
    // The replay has finished before collect() starts. The frames wait in the clients' sockets,
    // which is why both were opened beforehand.
    EXPECT_EQ(RunUnitsim({"ecu", "--replay", path}), 0);
    collect(300);
    unlink(path);
    EXPECT_EQ(counts0[0x108], 1);
    EXPECT_EQ(counts0[0x121], 1);
    EXPECT_EQ(counts1[0x130], 1);
    EXPECT_EQ(last[0x108][1], 0xB8);
}

TEST_F(EcuOnHub, RefusesBadOptionsAndAMissingHub)
{
    // Status 2 stands for a bad command line. These are refused while the hub is running, so a
    // missing hub cannot be the cause.
    EXPECT_EQ(RunUnitsim({"ecu", "--stop", "0x999"}), 2);
    EXPECT_EQ(RunUnitsim({"ecu", "--set", "NoSuchField=1"}), 2);
    EXPECT_EQ(RunUnitsim({"ecu", "-t"}), 2);
    EXPECT_EQ(RunUnitsim({"ecu", "-t", "0"}), 2);
    EXPECT_EQ(RunUnitsim({"ecu", "--at", "-1"}), 2);
    EXPECT_EQ(RunUnitsim({"ecu", "--at", "soon"}), 2);
    // With the hub gone, a valid command line ends in status 1 instead.
    CanHubStop(&hub);
    EXPECT_EQ(RunUnitsim({"ecu", "-t", "1"}), 1);
}
