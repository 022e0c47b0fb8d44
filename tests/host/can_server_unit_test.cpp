// The running unit and its CAN server: a hub that goes away and comes back
// at the same address, or comes only after the unit started, has the unit
// on it again, as a controller restarts after bus-off; a server that floods
// frames, one that never greets, or one whose name does not resolve or
// stops resolving, leaves the start-up and the main loop feeding the
// watchdog.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

#include "gfxcore_screen.h"
#include "host/layer/watchdog_record.h"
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

// An XCP session on can0 connects (and disconnects again).
void ExpectXcpConnects()
{
    XCP_MASTER_T *m = new XCP_MASTER_T;
    ASSERT_TRUE(XcpMasterOpen(m, "can0", 2000));
    XCP_ERR_T err;
    U8 answer[8];
    EXPECT_TRUE(XcpMasterConnect(m, answer, &err)) << err.text;
    EXPECT_TRUE(XcpMasterDisconnect(m, &err)) << err.text;
    XcpMasterClose(m);
    delete m;
}

WatchdogRecord watchdog(const UnitRootDir &root)
{
    WatchdogRecord r = {};
    WatchdogRecordRead(root.File("/dev/watchdog").c_str(), &r);
    return r;
}

// The watchdog has had no gap of a third of its time-out or more between
// keep-alives since its enabling, by the watchdog stand-in's own stamps.
void expectNoWideGap(const WatchdogRecord &r, UnitProcess &unit)
{
    EXPECT_EQ(r.enabled, 1);
    EXPECT_LT(r.longestGapNs, (S64)r.timeout * 1000000000 / 3)
        << "no keep-alive for " << r.longestGapNs / 1000000 << " ms, the time-out " << r.timeout << " s\n"
        << unit.Err();
}

// The watchdog stays fed over the next 5 s: keep-alives go on, none of its
// gaps is wide, and the last is no older than a third of the time-out.
void expectFedOverFiveSeconds(const UnitRootDir &root, UnitProcess &unit)
{
    const WatchdogRecord first = watchdog(root);
    usleep(5000000);
    const WatchdogRecord last = watchdog(root);
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    EXPECT_GT(last.keepalives, first.keepalives);
    expectNoWideGap(last, unit);
    const S64 sinceLast = (S64)now.tv_sec * 1000000000 + now.tv_nsec - last.lastKeepaliveNs;
    EXPECT_LT(sinceLast, (S64)last.timeout * 1000000000 / 3) << "the last keep-alive " << sinceLast / 1000000
                                                               << " ms ago\n"
                                                               << unit.Err();
}

// Names as this thread and the programs it starts look them up: the root's
// /hosts, /resolv.conf and /nsswitch.conf mounted over /etc's in a mount
// namespace of the thread's own (left at the end), and a name server that
// never answers (a socket on port 53 that never reads), at a loopback
// address of this process's own, so tests of other processes play theirs.
struct PrivateNames {
    int ownNs = -1, dns = -1;
    std::string why;  // why they cannot be set up here

    bool SetUp(const UnitRootDir &root, const std::string &hosts, const std::string &nsswitch)
    {
        const unsigned pid = (unsigned)getpid();
        const std::string server =
            "127.53." + std::to_string(pid / 250 % 250 + 1) + "." + std::to_string(pid % 250 + 1);
        dns = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        struct sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_port = htons(53);
        at.sin_addr.s_addr = inet_addr(server.c_str());
        if (dns < 0 || bind(dns, (struct sockaddr *)&at, sizeof at) != 0) {
            why = std::string("no name server can be played here (") + strerror(errno) + ")";
            return false;
        }
        root.Write("/hosts", hosts);
        root.Write("/resolv.conf", "nameserver " + server + "\noptions timeout:3 attempts:1\n");
        root.Write("/nsswitch.conf", nsswitch);
        ownNs = open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (ownNs < 0 || unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why = std::string("no mount namespace here (") + strerror(errno) + ")";
            return false;
        }
        for (const char *file : {"/hosts", "/resolv.conf", "/nsswitch.conf"}) {
            const std::string etc = std::string("/etc") + file;
            if (mount(root.File(file).c_str(), etc.c_str(), nullptr, MS_BIND, nullptr) != 0) {
                why = etc + " cannot be mounted over here (" + strerror(errno) + ")";
                return false;
            }
        }
        return true;
    }
    // The hosts file rewritten in place, as the mount shows it.
    static void Hosts(const UnitRootDir &root, const std::string &hosts)
    {
        std::ofstream(root.File("/hosts"), std::ios::trunc) << hosts;
    }
    ~PrivateNames()
    {
        if (ownNs >= 0) {
            setns(ownNs, CLONE_NEWNS);
            close(ownNs);
        }
        if (dns >= 0)
            close(dns);
    }
};

// The unit has started its screen (the splash is shown) and its watchdog
// has had no wide gap between keep-alives since its enabling.
void expectStartedWithTheWatchdogFed(UnitProcess &unit, const UnitRootDir &root)
{
    bool shown = false;
    for (U64 end = CanTestNowMs() + 10000; !shown && unit.Running() && CanTestNowMs() < end; usleep(50000))
        shown = ScreenshotMatchesReference(root.Path(), "screens_splash");
    EXPECT_TRUE(shown) << "no splash screen\n" << unit.Err();
    const WatchdogRecord r = watchdog(root);
    EXPECT_GT(r.keepalives, 3u);
    expectNoWideGap(r, unit);
}

// A socketcand server that greets each client and then sends it valid
// frames as fast as TCP takes them, until stopped.
struct FloodServer {
    int listenFd = -1;
    std::string address;
    std::atomic<bool> stop{false};
    std::atomic<U64> sent{0};  // bytes
    std::thread threads[2];
    int clients[2] = {-1, -1};

    bool Start()
    {
        SOCKETCAND_ADDRESS_T bound;
        listenFd = SocketcandListenLoopback(&bound);
        char where[80];
        SocketcandFormatAddress(where, sizeof where, &bound);
        address = where;
        return listenFd >= 0;
    }
    // Greets the next client and floods it from a thread of its own.
    bool Serve(int i)
    {
        clients[i] = SocketcandServeGreeting(listenFd, FALSE, 5000);
        if (clients[i] < 0)
            return false;
        threads[i] = std::thread([this, fd = clients[i]] {
            std::string burst;
            while (burst.size() < 60000)
                burst += "< frame 7A0 1700000000.000000 1122334455667788 >";
            while (!stop.load() && SocketcandWriteAll(fd, burst.data(), burst.size()))
                sent += burst.size();
        });
        return true;
    }
    void Stop()
    {
        stop.store(true);
        for (int i = 0; i < 2; i++) {
            if (clients[i] >= 0)
                shutdown(clients[i], SHUT_RDWR);  // a send waiting for room ends
            if (threads[i].joinable())
                threads[i].join();
            if (clients[i] >= 0)
                close(clients[i]);
            clients[i] = -1;
        }
        if (listenFd >= 0)
            close(listenFd);
        listenFd = -1;
    }
    ~FloodServer() { Stop(); }
};

}  // namespace

// A server that sends valid frames faster than any bus carries them: the
// unit takes no more than its buses would and goes on feeding its watchdog
// (a keep-alive a main-loop pass), and each port says once that its server
// sends faster than the bus.
TEST_F(CanServerUnit, AServerFloodingFramesLeavesTheWatchdogFed)
{
    FloodServer server;
    ASSERT_TRUE(server.Start());
    UnitProcess unit = StartDashboard({std::string(SOCKETCAND_SERVER_ENV) + "=" + server.address});
    ASSERT_TRUE(server.Serve(0)) << unit.Out() << unit.Err();
    ASSERT_TRUE(server.Serve(1)) << unit.Out() << unit.Err();
    ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();
    while (server.sent.load() < 1000000 && unit.Running())
        usleep(10000);  // the flood under way

    expectFedOverFiveSeconds(root, unit);
    EXPECT_TRUE(unit.Running());
    for (const char *bus : {"can0", "can1"}) {
        const std::string said =
            "the socketcand server at " + server.address + " sends " + bus + " frames faster than the bus";
        EXPECT_EQ(count(unit.Err(), said), 1u) << unit.Err();
    }
    Stop(unit);
    server.Stop();
}

// The name of UNIT_CAN_SERVER no longer resolves (gone from a private
// hosts file, and the name server in a private resolv.conf never answers)
// while the server is away: the ports dial again the address the name had
// when they opened, without waiting for the resolver, so the main loop goes
// on feeding the watchdog; the server back at that address has them again.
TEST_F(CanServerUnit, AServerNameThatNoLongerResolvesLeavesTheWatchdogFed)
{
    PrivateNames names;
    if (!names.SetUp(root, "127.0.0.1 canserver.test\n", "hosts: files dns\n"))
        GTEST_SKIP() << names.why;

    const std::string address = m_hub.address;
    const std::string named = "canserver.test" + address.substr(address.rfind(':'));
    UnitProcess unit = StartDashboard({std::string(SOCKETCAND_SERVER_ENV) + "=" + named});
    ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();
    {
        CanTestClient c;
        ASSERT_TRUE(CanClientOpen(&c, "can0"));
        EXPECT_TRUE(receives0x131(&c, 2000)) << unit.Err();
        CanClientClose(&c);
    }
    PrivateNames::Hosts(root, "");
    CanHubStop(&m_hub);
    const std::string lost = " lost its socketcand server at " + named;
    ASSERT_TRUE(waitErr(unit, "can0" + lost, 1, 3000)) << unit.Err();
    ASSERT_TRUE(waitErr(unit, "can1" + lost, 1, 3000)) << unit.Err();

    expectFedOverFiveSeconds(root, unit);

    ASSERT_TRUE(CanHubStart(&m_hub, address));
    const std::string again = " is connected again to the socketcand server at " + named;
    EXPECT_TRUE(waitErr(unit, "can0" + again, 1, 3000)) << unit.Err();
    EXPECT_TRUE(waitErr(unit, "can1" + again, 1, 3000)) << unit.Err();
    Stop(unit);
}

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

    ExpectXcpConnects();

    const std::string back = " is connected again to the socketcand server at " + address;
    EXPECT_TRUE(waitErr(unit, "can1" + back, 1, 2000)) << unit.Err();
    const std::string err2 = unit.Err();
    for (const char *bus : {"can0", "can1"}) {
        EXPECT_EQ(count(err2, bus + lost), 1u) << err2;
        EXPECT_EQ(count(err2, bus + back), 1u) << err2;
    }
    Stop(unit);
}

// The unit started 3 s before its hub: each port opens without its server,
// says once that it finds none and once that it is connected when the hub
// comes; 0x131 comes on the hub within 2 s of its start, and XCP answers.
TEST_F(CanServerUnit, AUnitStartedBeforeItsHubIsOnItWithinTwoSecondsOfTheHub)
{
    const std::string address = m_hub.address;
    CanHubStop(&m_hub);
    const U64 start = CanTestNowMs();
    UnitProcess unit = StartDashboard({std::string(SOCKETCAND_SERVER_ENV) + "=" + address});
    ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();
    const std::string away = " finds no socketcand server at " + address + " (Connection refused)";
    ASSERT_TRUE(waitErr(unit, "can1" + away, 1, 3000)) << unit.Err();
    const U64 now = CanTestNowMs();
    if (now < start + 3000)
        usleep((useconds_t)(start + 3000 - now) * 1000);

    ASSERT_TRUE(CanHubStart(&m_hub, address));
    const U64 hubUp = CanTestNowMs();
    CanTestClient c;
    ASSERT_TRUE(CanClientOpen(&c, "can0"));
    const U64 opened = CanTestNowMs();
    EXPECT_TRUE(receives0x131(&c, opened - hubUp < 2000 ? (int)(2000 - (opened - hubUp)) : 0)) << unit.Err();
    CanClientClose(&c);

    ExpectXcpConnects();

    const std::string back = " is connected to the socketcand server at " + address + "\n";
    EXPECT_TRUE(waitErr(unit, "can1" + back, 1, 2000)) << unit.Err();
    const std::string said = unit.Err();
    for (const char *bus : {"can0", "can1"}) {
        EXPECT_EQ(count(said, bus + away), 1u) << said;
        EXPECT_EQ(count(said, bus + back), 1u) << said;
    }
    Stop(unit);
}

// A server that takes the connections (the kernel does, for a listening
// socket) and never greets: each port waits for it briefly and opens
// without it, so the watchdog is fed through the start-up; each says once
// that its server did not greet in time.
TEST_F(CanServerUnit, AServerThatNeverGreetsLeavesTheStartUpFeedingTheWatchdog)
{
    SOCKETCAND_ADDRESS_T bound;
    const int silent = SocketcandListenLoopback(&bound);
    ASSERT_GE(silent, 0);
    char where[80];
    SocketcandFormatAddress(where, sizeof where, &bound);
    UnitProcess unit = StartDashboard({std::string(SOCKETCAND_SERVER_ENV) + "=" + where});
    ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();
    expectStartedWithTheWatchdogFed(unit, root);
    const std::string away = std::string(" finds no socketcand server at ") + where + " (Connection timed out)";
    EXPECT_TRUE(waitErr(unit, "can0" + away, 1, 5000)) << unit.Err();
    EXPECT_TRUE(waitErr(unit, "can1" + away, 1, 5000)) << unit.Err();
    Stop(unit);
    close(silent);
}

// The server's name, when the unit starts, hangs in the lookup (the name
// server never answers) or is unknown: each port waits for it briefly and
// opens without it, so the watchdog is fed through the start-up, and says
// once that it cannot resolve the name; once the hosts file has it, the
// ports look it up again and are on the hub.
TEST_F(CanServerUnit, AServerNameThatDoesNotResolveAtTheStartLeavesTheStartUpFeedingTheWatchdog)
{
    const struct {
        const char *nsswitch;
        const char *said;  // after "cannot resolve canserver.test: "
    } cases[] = {
        {"hosts: files dns\n", "no answer within "},
        {"hosts: files\n", "Name or service not known; looking it up again"},
    };
    const std::string address = m_hub.address;
    const std::string named = "canserver.test" + address.substr(address.rfind(':'));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nsswitch);
        PrivateNames names;
        if (!names.SetUp(root, "", c.nsswitch))
            GTEST_SKIP() << names.why;
        UnitProcess unit = StartDashboard({std::string(SOCKETCAND_SERVER_ENV) + "=" + named});
        ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();
        expectStartedWithTheWatchdogFed(unit, root);
        const std::string cannot = std::string(" cannot resolve canserver.test: ") + c.said;
        EXPECT_TRUE(waitErr(unit, "can0" + cannot, 1, 2000)) << unit.Err();
        EXPECT_TRUE(waitErr(unit, "can1" + cannot, 1, 2000)) << unit.Err();

        PrivateNames::Hosts(root, "127.0.0.1 canserver.test\n");
        const std::string back = " is connected to the socketcand server at " + named + "\n";
        EXPECT_TRUE(waitErr(unit, "can0" + back, 1, 8000)) << unit.Err();  // a hanging lookup ends first
        EXPECT_TRUE(waitErr(unit, "can1" + back, 1, 8000)) << unit.Err();
        CanTestClient client;
        ASSERT_TRUE(CanClientOpen(&client, "can0"));
        EXPECT_TRUE(receives0x131(&client, 2000)) << unit.Err();
        CanClientClose(&client);
        const std::string said = unit.Err();
        for (const char *bus : {"can0", "can1"}) {
            EXPECT_EQ(count(said, bus + std::string(" cannot resolve")), 1u) << said;
            EXPECT_EQ(count(said, bus + back), 1u) << said;
        }
        EXPECT_EQ(said.find("No route to host"), std::string::npos) << said;
        Stop(unit);
    }
}
