// The running unit and its CAN server: a hub that goes away and comes back
// at the same address has the unit on it again, as a controller restarts
// after bus-off.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "host/layer/xcp_master.h"
#include "running_unit_fixture.h"

namespace {

class CanServerUnit : public RunningUnitTest {};

size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        n++;
    return n;
}

// Waits until the unit's standard error holds `what` `times` times.
bool waitErr(UnitProcess &unit, const std::string &what, size_t times, int timeoutMs)
{
    const U64 deadline = CanTestNowMs() + (U64)timeoutMs;
    while (count(unit.Err(), what) < times) {
        if (CanTestNowMs() >= deadline || !unit.Running())
            return false;
        usleep(20000);
    }
    return true;
}

// The next 0x131 on a client of can0 within timeoutMs.
bool receives0x131(CanTestClient *c, int timeoutMs)
{
    const U64 deadline = CanTestNowMs() + (U64)timeoutMs;
    SOCKETCAND_MSG_T msg;
    for (U64 now = CanTestNowMs(); now < deadline; now = CanTestNowMs())
        if (CanClientReceive(c, &msg, (int)(deadline - now)) && msg.frame.can_id == 0x131)
            return true;
    return false;
}

}  // namespace

// The hub stopped: each port says once that it lost its server and
// connects again, and goes on trying quietly while the hub is away; the hub
// started again at its address: 0x131 comes on the new hub within 2 s, XCP
// answers, and each port says once that it is back.
TEST_F(CanServerUnit, AHubStoppedAndStartedAgainHasTheUnitBackWithinTwoSeconds)
{
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();
    const std::string address = m_hub.address;
    {
        CanTestClient before;
        ASSERT_TRUE(CanClientOpen(&before, "can0"));
        EXPECT_TRUE(receives0x131(&before, 2000));
        CanClientClose(&before);
    }

    CanHubStop(&m_hub);
    const std::string lost = " lost its socketcand server at " + address;
    EXPECT_TRUE(waitErr(unit, "can0" + lost, 1, 3000)) << unit.Err();
    EXPECT_TRUE(waitErr(unit, "can1" + lost, 1, 3000)) << unit.Err();
    usleep(1500000);  // three attempts or so against nobody

    ASSERT_TRUE(CanHubStart(&m_hub, address));
    const U64 started = CanTestNowMs();
    CanTestClient after;
    ASSERT_TRUE(CanClientOpen(&after, "can0"));
    const U64 opened = CanTestNowMs();
    EXPECT_TRUE(receives0x131(&after, opened - started < 2000 ? (int)(2000 - (opened - started)) : 0))
        << unit.Err();
    CanClientClose(&after);

    XCP_MASTER_T *m = new XCP_MASTER_T;
    ASSERT_TRUE(XcpMasterOpen(m, "can0", 2000));
    XCP_ERR_T err;
    U8 answer[8];
    EXPECT_TRUE(XcpMasterConnect(m, answer, &err)) << err.text;
    XcpMasterDisconnect(m, &err);
    XcpMasterClose(m);
    delete m;

    const std::string back = " is connected again to the socketcand server at " + address;
    EXPECT_TRUE(waitErr(unit, "can1" + back, 1, 2000)) << unit.Err();
    const std::string err2 = unit.Err();
    for (const char *bus : {"can0", "can1"}) {
        EXPECT_EQ(count(err2, bus + lost), 1u) << err2;
        EXPECT_EQ(count(err2, bus + back), 1u) << err2;
    }
    Stop(unit);
}
