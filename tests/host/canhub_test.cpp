// unitsim canhub and the CAN tools, driven from outside as people and other
// programs drive them.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <linux/sockios.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/tcp.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "can_hub_fixture.h"
#include "host/layer/can_bus_time.h"

namespace {

class CanHubTest : public ::testing::Test {
  protected:
    void TearDown() override { CanHubStop(&hub); }
    CanHub hub;
};

bool receivesNothing(CanTestClient *c, int ms)
{
    SOCKETCAND_MSG_T msg;
    return !CanClientReceive(c, &msg, ms);
}

// The next message of any kind.
bool nextMessage(CanTestClient *c, SOCKETCAND_MSG_T *msg, int ms)
{
    U64 deadline = CanTestNowMs() + (U64)ms;
    while (!SocketcandRxNext(&c->rx, msg)) {
        U64 now = CanTestNowMs();
        if (now >= deadline || SocketcandRxFill(c->fd, &c->rx, (int)(deadline - now)) <= 0)
            return false;
    }
    return true;
}

TEST_F(CanHubTest, AFrameGoesToTheOtherRawClientsOfItsBusOnly)
{
    ASSERT_TRUE(CanHubStart(&hub));
    CanTestClient sender, peer, otherBus, notRaw;
    ASSERT_TRUE(CanClientOpen(&sender, "can0"));
    ASSERT_TRUE(CanClientOpen(&peer, "can0"));
    ASSERT_TRUE(CanClientOpen(&otherBus, "can1"));
    ASSERT_TRUE(CanClientOpen(&notRaw, "can0", false));

    ASSERT_TRUE(CanClientSend(&sender, CanFrame(0x123, {1, 2, 3})));
    SOCKETCAND_MSG_T msg;
    ASSERT_TRUE(CanClientReceive(&peer, &msg, 2000));
    EXPECT_EQ(msg.frame.can_id, 0x123u);
    EXPECT_EQ(msg.frame.can_dlc, 3);
    EXPECT_GT(msg.time.secs, 1600000000u);  // the hub's wall clock
    EXPECT_TRUE(receivesNothing(&sender, 200));
    EXPECT_TRUE(receivesNothing(&otherBus, 0));
    EXPECT_TRUE(receivesNothing(&notRaw, 0));

    // a client that is not in raw mode may still send
    ASSERT_TRUE(CanClientSend(&notRaw, CanFrame(0x1FFFFFFF | CAN_EFF_FLAG, {})));
    ASSERT_TRUE(CanClientReceive(&sender, &msg, 2000));
    EXPECT_EQ(msg.frame.can_id, 0x1FFFFFFFu | CAN_EFF_FLAG);
    ASSERT_TRUE(CanClientReceive(&peer, &msg, 2000));
    EXPECT_TRUE(receivesNothing(&otherBus, 200));
    for (CanTestClient *c : {&sender, &peer, &otherBus, &notRaw})
        CanClientClose(c);
}

TEST_F(CanHubTest, AnswersCommandsAndIgnoresJunk)
{
    ASSERT_TRUE(CanHubStart(&hub));
    SOCKETCAND_ADDRESS_T where;
    ASSERT_TRUE(SocketcandServerAddress(&where));
    CanTestClient c;
    c.fd = SocketcandDial(&where, 2000);
    ASSERT_GE(c.fd, 0);
    SocketcandRxReset(&c.rx);
    SOCKETCAND_MSG_T msg;
    ASSERT_TRUE(nextMessage(&c, &msg, 2000));
    EXPECT_EQ(msg.kind, SOCKETCAND_HI);

    const struct {
        const char *say;
        SOCKETCAND_KIND_T reply;
    } script[] = {
        {"< send 123 0 >", SOCKETCAND_ERROR},  // no bus yet
        {"< rawmode >", SOCKETCAND_ERROR},
        {"< echo >", SOCKETCAND_ECHO},
        {"junk without brackets < send 123 2 11 >", SOCKETCAND_ERROR},  // junk skipped, bad send answered
        {"< bcmmode >", SOCKETCAND_ERROR},
        {"< open can0 >", SOCKETCAND_OK},
        {"< rawmode >", SOCKETCAND_OK},
    };
    for (const auto &step : script) {
        SCOPED_TRACE(step.say);
        ASSERT_TRUE(SocketcandWriteAll(c.fd, step.say, strlen(step.say)));
        ASSERT_TRUE(nextMessage(&c, &msg, 2000));
        EXPECT_EQ(msg.kind, step.reply);
    }
    std::string junk(10000, 'x');  // nothing is answered to junk
    ASSERT_TRUE(SocketcandWriteAll(c.fd, junk.data(), junk.size()));
    EXPECT_FALSE(nextMessage(&c, &msg, 200));
    CanClientClose(&c);
}

TEST_F(CanHubTest, AFastSenderIsPacedNotDropped)
{
    ASSERT_TRUE(CanHubStart(&hub));
    CanTestClient sender, receiver;
    ASSERT_TRUE(CanClientOpen(&sender, "can0", false));
    ASSERT_TRUE(CanClientOpen(&receiver, "can0"));
    constexpr U32 kFrames = 4000;  // 0.3 s of a 1 Mbit/s bus
    U64 start = CanTestNowMs();
    std::thread blast([&] {
        for (U32 i = 0; i < kFrames; i++) {
            struct can_frame cf = CanFrame(0x100, {0, 0, 0, 0});
            memcpy(cf.data, &i, 4);
            CanClientSend(&sender, cf);
        }
    });
    U32 got = 0, outOfOrder = 0;
    SOCKETCAND_MSG_T msg;
    while (got < kFrames && CanClientReceive(&receiver, &msg, 2000)) {
        U32 seq;
        memcpy(&seq, msg.frame.data, 4);
        outOfOrder += seq != got;
        got++;
    }
    U64 elapsed = CanTestNowMs() - start;
    blast.join();
    EXPECT_EQ(got, kFrames);
    EXPECT_EQ(outOfOrder, 0u);
    // 4000 frames of their bus time each, less the 2 ms the bus may catch up
    EXPECT_GE(elapsed, kFrames * CanFrameNs(CanFrame(0x100, {0, 0, 0, 0}), 1000000) / 1000000 - 2);
    CanClientClose(&sender);
    CanClientClose(&receiver);
}

TEST_F(CanHubTest, AClientThatStopsReadingIsDroppedAndStallsNobody)
{
    // small queues, so that the silent client overflows quickly
    CanChild child;
    ASSERT_TRUE(StartUnitsim({"canhub", "-q", "16384", "127.0.0.1:0"}, &child));
    hub.pid = child.pid;
    while (child.text.find('\n') == std::string::npos)
        ReadChild(&child, 100);
    close(child.out);
    std::string address = child.text.substr(strlen("canhub: listening on "));
    address.pop_back();
    setenv(SOCKETCAND_SERVER_ENV, address.c_str(), 1);

    // the silent client keeps a small window, so that the hub's queue fills
    CanTestClient sender, reader, silent;
    SOCKETCAND_ADDRESS_T where;
    ASSERT_TRUE(SocketcandServerAddress(&where));
    silent.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int small = 4096;
    setsockopt(silent.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    struct sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(where.port);
    inet_pton(AF_INET, where.host, &addr.sin_addr);
    ASSERT_EQ(connect(silent.fd, (struct sockaddr *)&addr, sizeof addr), 0);
    SocketcandRxReset(&silent.rx);
    ASSERT_TRUE(SocketcandGreet(silent.fd, &silent.rx, "can0", TRUE, 2000));
    ASSERT_TRUE(CanClientOpen(&sender, "can0", false));
    ASSERT_TRUE(CanClientOpen(&reader, "can0"));
    constexpr U32 kFrames = 8000;  // 400 kB of messages, 0.9 s of the bus
    std::thread blast([&] {
        for (U32 i = 0; i < kFrames; i++)
            CanClientSend(&sender, CanFrame(0x321, {1, 2, 3, 4, 5, 6, 7, 8}));
    });
    U32 got = 0;
    SOCKETCAND_MSG_T msg;
    while (got < kFrames && CanClientReceive(&reader, &msg, 2000))
        got++;
    blast.join();
    EXPECT_EQ(got, kFrames);

    // the silent client finds what it was sent so far, then the end
    U32 silentGot = 0;
    bool closed = false;
    for (;;) {
        while (SocketcandRxNext(&silent.rx, &msg))
            silentGot += msg.kind == SOCKETCAND_FRAME;
        ssize_t n = SocketcandRxFill(silent.fd, &silent.rx, 2000);
        if (n <= 0) {
            closed = n == 0 || errno == ECONNRESET;
            break;
        }
    }
    EXPECT_TRUE(closed);
    EXPECT_LT(silentGot, kFrames);
    for (CanTestClient *c : {&sender, &reader, &silent})
        CanClientClose(c);
}

// TCP payloads the hub sends on loopback, captured there by a thread.
// Needs CAP_NET_RAW.
struct Capture {
    int fd = -1;
    U16 srcPort = 0;
    std::atomic<bool> run{false};
    std::thread reader;
    std::mutex lock;
    std::vector<std::string> payloads;

    bool open()
    {
        fd = socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP));
        if (fd < 0)
            return false;
        int big = 16 << 20;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &big, sizeof big);
        struct sockaddr_ll sll = {};
        sll.sll_family = AF_PACKET;
        sll.sll_protocol = htons(ETH_P_IP);
        sll.sll_ifindex = (int)if_nametoindex("lo");
        return bind(fd, (struct sockaddr *)&sll, sizeof sll) == 0;
    }
    void start(U16 port)
    {
        srcPort = port;
        run = true;
        reader = std::thread([this] { loop(); });
    }
    void stop()
    {
        run = false;
        reader.join();
        close(fd);
    }
    // Until stopped, and then on until what was captured before is read.
    void loop()
    {
        static char buf[70000];
        for (;;) {
            const bool stopped = !run;
            struct pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, stopped ? 0 : 50) <= 0) {
                if (stopped)
                    break;
                continue;
            }
            struct sockaddr_ll from;
            socklen_t len = sizeof from;
            ssize_t n = recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT, (struct sockaddr *)&from, &len);
            if (n <= 0 || from.sll_pkttype == PACKET_OUTGOING)
                continue;  // loopback shows each packet twice
            const struct iphdr *ip = (const struct iphdr *)buf;
            if (n < (ssize_t)sizeof *ip || ip->protocol != IPPROTO_TCP)
                continue;
            size_t ipLen = ip->ihl * 4u;
            const struct tcphdr *tcp = (const struct tcphdr *)(buf + ipLen);
            if (ntohs(tcp->source) != srcPort)
                continue;
            size_t off = ipLen + tcp->doff * 4u;
            size_t total = ntohs(ip->tot_len) < (size_t)n ? ntohs(ip->tot_len) : (size_t)n;
            if (total > off) {
                std::lock_guard<std::mutex> guard(lock);
                payloads.emplace_back(buf + off, total - off);
            }
        }
    }
};

TEST_F(CanHubTest, AnOkTravelsInASegmentOfItsOwn)
{
    Capture cap;
    if (!cap.open())
        GTEST_SKIP() << "no packet capture here (" << strerror(errno) << ")";
    ASSERT_TRUE(CanHubStart(&hub));
    cap.start((U16)atoi(hub.address.substr(hub.address.find(':') + 1).c_str()));
    CanTestClient sender;
    ASSERT_TRUE(CanClientOpen(&sender, "can0", false));
    std::atomic<bool> run{true};
    std::thread blast([&] {  // frames flow all the time the clients join
        while (run)
            CanClientSend(&sender, CanFrame(0x100, {1, 2, 3, 4, 5, 6, 7, 8}));
    });
    constexpr int kClients = 20;
    for (int i = 0; i < kClients; i++) {
        CanTestClient c;
        ASSERT_TRUE(CanClientOpen(&c, "can0"));
        SOCKETCAND_MSG_T msg;
        ASSERT_TRUE(CanClientReceive(&c, &msg, 2000));
        CanClientClose(&c);
    }
    run = false;
    blast.join();
    cap.stop();  // each client had its answers: the capture holds them
    int oks = 0, frames = 0;
    for (const std::string &p : cap.payloads) {
        frames += p.find("< frame") != std::string::npos;
        if (p.find("< ok >") == std::string::npos)
            continue;
        oks++;
        EXPECT_EQ(p.find("< frame"), std::string::npos) << p;
    }
    EXPECT_EQ(oks, 2 * kClients + 1);  // open and rawmode of each client, open of the sender
    EXPECT_GE(frames, kClients);
    CanClientClose(&sender);
}

TEST_F(CanHubTest, CansendCandumpAndCanplayerSpeakCanUtilsFormats)
{
    ASSERT_TRUE(CanHubStart(&hub));
    CanChild dump;
    ASSERT_TRUE(StartUnitsim({"candump", "can0", "can1"}, &dump));
    CanTestClient watch;
    ASSERT_TRUE(CanClientOpen(&watch, "can0"));
    // candump is listening once a frame sent now shows up there
    for (int i = 0; i < 100 && dump.text.find("0AA#") == std::string::npos; i++) {
        ASSERT_EQ(RunUnitsim({"cansend", "can1", "0AA#"}), 0);
        ReadChild(&dump, 50);
    }
    ASSERT_NE(dump.text.find(" can1 0AA#\n"), std::string::npos) << dump.text;

    ASSERT_EQ(RunUnitsim({"cansend", "can0", "123#1122334455667788"}), 0);
    ASSERT_EQ(RunUnitsim({"cansend", "can0", "1FFFFFFF#11.22"}), 0);
    ASSERT_EQ(RunUnitsim({"cansend", "can0", "7FF#R2"}), 0);
    EXPECT_EQ(RunUnitsim({"cansend", "can0", "800#"}), 2);
    EXPECT_EQ(RunUnitsim({"cansend", "can0"}), 2);
    EXPECT_EQ(RunUnitsim({"cansend", "can0", "20000004#00"}), 1);

    SOCKETCAND_MSG_T msg;
    ASSERT_TRUE(CanClientReceive(&watch, &msg, 2000));
    EXPECT_EQ(msg.frame.can_id, 0x123u);
    EXPECT_EQ(msg.frame.data[7], 0x88);

    const char *expected[] = {" can0 123#1122334455667788\n", " can0 1FFFFFFF#1122\n", " can0 7FF#R2\n"};
    for (int i = 0; i < 50 && dump.text.find(expected[2]) == std::string::npos; i++)
        ReadChild(&dump, 100);
    size_t at = 0;
    for (const char *e : expected) {
        size_t found = dump.text.find(e, at);
        ASSERT_NE(found, std::string::npos) << e << " in " << dump.text;
        size_t start = dump.text.rfind('\n', found) + 1;
        CAN_LOG_LINE_T line;
        EXPECT_TRUE(CanLogParse(dump.text.data() + start, found + strlen(e) - start, &line));
        at = found;
    }
    StopChild(&dump);

    // -n: it ends by itself after that many frames
    ASSERT_TRUE(StartUnitsim({"candump", "-n", "2", "can0"}, &dump));
    int status = -1;
    for (int i = 0; i < 100; i++) {
        ASSERT_EQ(RunUnitsim({"cansend", "can0", "111#01"}), 0);
        if (waitpid(dump.pid, &status, WNOHANG) == dump.pid)
            break;
        usleep(20000);
    }
    dump.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ReadChild(&dump, 100);
    EXPECT_EQ(std::count(dump.text.begin(), dump.text.end(), '\n'), 2) << dump.text;
    StopChild(&dump);
    while (CanClientReceive(&watch, &msg, 100)) {  // what went by meanwhile
    }

    // canplayer keeps the log's timing and its buses
    char path[] = "/tmp/canplayer_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(path) << "# a recorded drive\n"
                           "(1700000000.000000) can0 101#0102030405060708\n"
                           "\n"
                           "(1700000000.100000) can0 20000004#0004000000000000\n"  // error frame: skipped
                           "(1700000000.300000) can0 102#R\n"
                           "(1700000000.300000) can1 130#AA\n";
    CanTestClient watch1;
    ASSERT_TRUE(CanClientOpen(&watch1, "can1"));
    U64 start = CanTestNowMs();
    ASSERT_EQ(RunUnitsim({"canplayer", path}), 0);
    U64 elapsed = CanTestNowMs() - start;
    EXPECT_GE(elapsed, 300u);
    ASSERT_TRUE(CanClientReceive(&watch, &msg, 2000));
    EXPECT_EQ(msg.frame.can_id, 0x101u);
    ASSERT_TRUE(CanClientReceive(&watch, &msg, 2000));
    EXPECT_EQ(msg.frame.can_id, 0x102u | CAN_RTR_FLAG);
    EXPECT_TRUE(receivesNothing(&watch, 100));
    ASSERT_TRUE(CanClientReceive(&watch1, &msg, 2000));
    EXPECT_EQ(msg.frame.can_id, 0x130u);

    std::ofstream(path) << "(1.000000) can0 101#01\nnot a log line\n";
    EXPECT_EQ(RunUnitsim({"canplayer", path}), 1);
    unlink(path);
    CanClientClose(&watch);
    CanClientClose(&watch1);
}

}  // namespace

// ---------------------------------------------------------------------------
// The hub's limits: client slots, bus entries, output queues, open files.

namespace {

// `unitsim canhub ARGS 127.0.0.1:0`, its open-file limit set first when
// `files` is given (as a shell's ulimit would); UNIT_CAN_SERVER is set to
// its address. The test's TearDown stops it. With `output` its stderr goes
// to the pipe of its stdout too (2>&1), whose reading end is put there.
bool startHub(CanHub *hub, const std::vector<std::string> &args, const struct rlimit *files = nullptr,
              int *output = nullptr)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    std::vector<std::string> all = {UNITSIM_BIN, "canhub"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("127.0.0.1:0");
    std::vector<char *> argv;
    for (std::string &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (files != nullptr && setrlimit(RLIMIT_NOFILE, files) != 0)
            _exit(126);
        dup2(fds[1], STDOUT_FILENO);
        if (output != nullptr)
            dup2(fds[1], STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    hub->pid = pid;
    CanChild out;
    out.out = fds[0];
    const U64 deadline = CanTestNowMs() + 5000;
    while (out.text.find('\n') == std::string::npos && CanTestNowMs() < deadline)
        ReadChild(&out, 100);
    if (output != nullptr)
        *output = fds[0];
    else
        close(fds[0]);
    const std::string prefix = "canhub: listening on ";
    if (out.text.rfind(prefix, 0) != 0 || out.text.find('\n') == std::string::npos)
        return false;
    hub->address = out.text.substr(prefix.size(), out.text.find('\n') - prefix.size());
    setenv(SOCKETCAND_SERVER_ENV, hub->address.c_str(), 1);
    return true;
}

// A bare connection to the hub and the first message it is sent ("< hi >"
// or a refusal), "" when none comes.
std::string connectAndGreeting(int *fd)
{
    SOCKETCAND_ADDRESS_T where;
    *fd = SocketcandServerAddress(&where) ? SocketcandDial(&where, 2000) : -1;
    std::string text;
    const U64 deadline = CanTestNowMs() + 2000;
    while (*fd >= 0 && text.find('>') == std::string::npos) {
        const U64 now = CanTestNowMs();
        struct pollfd p = {*fd, POLLIN, 0};
        if (now >= deadline || poll(&p, 1, (int)(deadline - now)) <= 0)
            break;
        char buf[512];
        ssize_t n = recv(*fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        text.append(buf, (size_t)n);
    }
    return text;
}

// Virtual memory of a process in KiB (VmSize), 0 when unknown.
long vmSizeKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return strtol(line.c_str() + 7, nullptr, 10);
    return 0;
}

const char kSlotsRefusal[] = "< error no room for another client: all %d client slots are taken (-c sets their number) >";

}  // namespace

TEST_F(CanHubTest, ClientSlotsAreAnOptionAndARefusalNamesTheLimit)
{
    const struct {
        std::vector<std::string> args;
        int slots;
    } kCases[] = {{{}, 256}, {{"-c", "3"}, 3}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(std::to_string(c.slots) + " slots");
        ASSERT_TRUE(startHub(&hub, c.args));
        std::vector<int> fds((size_t)c.slots);
        for (int &fd : fds)
            ASSERT_EQ(connectAndGreeting(&fd), "< hi >");
        int extra;
        char refusal[160];
        snprintf(refusal, sizeof refusal, kSlotsRefusal, c.slots);
        EXPECT_EQ(connectAndGreeting(&extra), refusal);
        close(extra);
        // a slot that is left is free again
        close(fds.back());
        fds.pop_back();
        std::string again;
        for (int tries = 0; tries < 100 && (again = connectAndGreeting(&extra)) != "< hi >"; tries++) {
            close(extra);
            usleep(10 * 1000);
        }
        EXPECT_EQ(again, "< hi >");
        close(extra);
        for (int fd : fds)
            close(fd);
        CanHubStop(&hub);
    }
}

// Before, 16 names were kept for the hub's lifetime: after 14 made-up ones
// next to can0 and can1 every new name was refused.
TEST_F(CanHubTest, ABusIsFreedWhenItsLastClientLeaves)
{
    ASSERT_TRUE(startHub(&hub, {}));
    CanTestClient stays;
    ASSERT_TRUE(CanClientOpen(&stays, "can0"));
    for (int i = 0; i < 300; i++) {
        CanTestClient passing;
        const std::string name = "made" + std::to_string(i);
        ASSERT_TRUE(CanClientOpen(&passing, name.c_str())) << name;
        CanClientClose(&passing);
    }
    // one client moving from bus to bus leaves each behind it
    CanTestClient mover;
    ASSERT_TRUE(CanClientOpen(&mover, "first"));
    for (int i = 0; i < 300; i++) {
        const std::string open = "< open moved" + std::to_string(i) + " >";
        ASSERT_TRUE(SocketcandWriteAll(mover.fd, open.data(), open.size()));
        SOCKETCAND_MSG_T msg;
        ASSERT_TRUE(nextMessage(&mover, &msg, 2000));
        ASSERT_EQ(msg.kind, SOCKETCAND_OK) << open;
    }
    const std::string raw = SOCKETCAND_RAWMODE_TEXT;
    ASSERT_TRUE(SocketcandWriteAll(mover.fd, raw.data(), raw.size()));
    SOCKETCAND_MSG_T msg;
    ASSERT_TRUE(nextMessage(&mover, &msg, 2000));
    ASSERT_EQ(msg.kind, SOCKETCAND_OK);

    // a name used before carries frames as a new bus; the bus that stayed too
    CanTestClient a, b;
    ASSERT_TRUE(CanClientOpen(&a, "made7"));
    ASSERT_TRUE(CanClientOpen(&b, "made7"));
    ASSERT_TRUE(CanClientSend(&a, CanFrame(0x7, {7})));
    ASSERT_TRUE(CanClientReceive(&b, &msg, 2000));
    EXPECT_EQ(msg.frame.can_id, 0x7u);
    ASSERT_TRUE(CanClientOpen(&a, "moved299"));
    ASSERT_TRUE(CanClientSend(&a, CanFrame(0x299, {})));
    ASSERT_TRUE(CanClientReceive(&mover, &msg, 2000));
    EXPECT_EQ(msg.frame.can_id, 0x299u);
    EXPECT_TRUE(receivesNothing(&stays, 100));
    for (CanTestClient *c : {&stays, &mover, &a, &b})
        CanClientClose(c);
}

// An idle client costs a small queue, not its largest; a client that
// reads late gets everything its largest queue holds.
TEST_F(CanHubTest, AnOutputQueueGrowsOnDemandUpToItsLimit)
{
    ASSERT_TRUE(startHub(&hub, {"-q", "67108864"}));  // 64 MiB at most each
    const long before = vmSizeKiB(hub.pid);
    std::vector<CanTestClient> idle(100);
    for (CanTestClient &c : idle)
        ASSERT_TRUE(CanClientOpen(&c, "can0"));
    const long grown = vmSizeKiB(hub.pid) - before;
    RecordProperty("vm_growth_kib_100_idle_clients", std::to_string(grown));
    EXPECT_LT(grown, 64 * 1024) << "KiB more for 100 idle clients";  // whole queues: 6.4 GiB
    for (CanTestClient &c : idle)
        CanClientClose(&c);

    // 8000 frames (~400 kB of messages) to a client that does not read
    // meanwhile: far past its first queue and the kernel's buffers
    CanTestClient sender, late;
    ASSERT_TRUE(CanClientOpen(&sender, "can1", false));
    ASSERT_TRUE(CanClientOpen(&late, "can1"));
    constexpr U32 kFrames = 8000;
    for (U32 i = 0; i < kFrames; i++)
        ASSERT_TRUE(CanClientSend(&sender, CanFrame(0x321, {1, 2, 3, 4, 5, 6, 7, 8})));
    usleep(1200 * 1000);  // the bus carries them in 1 s
    U32 got = 0;
    SOCKETCAND_MSG_T msg;
    while (got < kFrames && CanClientReceive(&late, &msg, 2000))
        got++;
    EXPECT_EQ(got, kFrames);
    CanClientClose(&sender);
    CanClientClose(&late);
}

// The hub takes what the hard limit allows; beyond it, a refusal that says so.
TEST_F(CanHubTest, TheOpenFileLimitIsRaisedAndARefusalNamesIt)
{
    struct rlimit low = {32, 4096};  // soft 32, hard 4096: raised at start
    ASSERT_TRUE(startHub(&hub, {}, &low));
    std::vector<int> fds(100);
    for (int &fd : fds)
        ASSERT_EQ(connectAndGreeting(&fd), "< hi >");
    for (int fd : fds)
        close(fd);
    CanHubStop(&hub);

    struct rlimit hard = {32, 32};
    ASSERT_TRUE(startHub(&hub, {}, &hard));
    std::string refusal;
    int taken = 0;
    for (int &fd : fds) {
        const std::string greeting = connectAndGreeting(&fd);
        if (greeting == "< hi >") {
            taken++;
            continue;
        }
        refusal = greeting;
        break;
    }
    EXPECT_GT(taken, 16);
    EXPECT_LT(taken, 32);
    EXPECT_EQ(refusal, "< error no room for another client: the open-file limit of 32 is reached (raise the hard "
                       "limit, ulimit -Hn, then restart the hub) >");
    for (int fd : fds)
        if (fd >= 0)
            close(fd);
}

namespace {

// A socketcand client as some are written: each answer taken with one
// receive of 256 bytes and compared whole.
struct OneRecvClient {
    int fd = -1;
    ~OneRecvClient()
    {
        if (fd >= 0)
            close(fd);
    }
    bool Connect(const SOCKETCAND_ADDRESS_T &where)
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(where.port);
        inet_pton(AF_INET, where.host, &addr.sin_addr);
        struct timeval tv = {2, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        return fd >= 0 && connect(fd, (struct sockaddr *)&addr, sizeof addr) == 0;
    }
    std::string Receive()
    {
        char buf[256];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        return n > 0 ? std::string(buf, (size_t)n) : std::string();
    }
    bool Send(const std::string &text) { return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == (ssize_t)text.size(); }
    // The greeting, open and rawmode; the answer to rawmode as received.
    // asked: the monotonic time just before rawmode was sent.
    std::string RawMode(const char *bus, std::chrono::steady_clock::time_point *asked = nullptr)
    {
        if (Receive() != "< hi >" || !Send(std::string("< open ") + bus + " >") || Receive() != "< ok >")
            return "(no rawmode)";
        if (asked != nullptr)
            *asked = std::chrono::steady_clock::now();
        if (!Send("< rawmode >"))
            return "(no rawmode)";
        return Receive();
    }
};

// Senders that keep a bus full (the hub paces them to the bus's rate),
// each frame numbered in its first four bytes.
struct FullBus {
    CanTestClient sender;
    std::thread thread;
    std::atomic<bool> stop{false};
    bool Start(const char *bus)
    {
        if (!CanClientOpen(&sender, bus, false))
            return false;
        thread = std::thread([this] {
            for (U32 seq = 0; !stop; seq++) {
                struct can_frame cf = CanFrame(0x7A0, {0, 0, 0, 0, 5, 6, 7, 8});
                memcpy(cf.data, &seq, 4);
                CanClientSend(&sender, cf);
            }
        });
        return true;
    }
    // True once the hub leaves the sender's messages waiting in its socket:
    // the bus carries no more, it is full.
    bool SeenFull(int timeoutMs)
    {
        const U64 deadline = CanTestNowMs() + (U64)timeoutMs;
        int unsent = 0;
        while ((ioctl(sender.fd, SIOCOUTQ, &unsent) != 0 || unsent < kFullBytes) && CanTestNowMs() < deadline)
            usleep(10 * 1000);
        return unsent >= kFullBytes;
    }
    ~FullBus()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        CanClientClose(&sender);
    }
    // far more than the hub takes at once while it keeps up
    static constexpr int kFullBytes = 8192;
};

U32 frameSeq(const SOCKETCAND_MSG_T &msg)
{
    U32 seq;
    memcpy(&seq, msg.frame.data, 4);
    return seq;
}

double stampSeconds(const SOCKETCAND_MSG_T &msg) { return (double)msg.time.secs + msg.time.usecs / 1e6; }

}  // namespace

// After the "< ok >" of rawmode the hub holds the client's frames for 50 ms,
// so that a client reading the answer with one receive gets it alone, and
// delivers them afterwards: none is lost.
TEST_F(CanHubTest, TheRawModeOkComesAloneToAOneReceiveClientWhileTheBusesAreFull)
{
    ASSERT_TRUE(CanHubStart(&hub));
    SOCKETCAND_ADDRESS_T where;
    ASSERT_TRUE(SocketcandServerAddress(&where));
    FullBus can0, can1;
    ASSERT_TRUE(can0.Start("can0"));
    ASSERT_TRUE(can1.Start("can1"));
    // both buses full before the clients come
    ASSERT_TRUE(can0.SeenFull(30000));
    ASSERT_TRUE(can1.SeenFull(30000));

    int failures = 0;
    std::string firstFailure;
    for (int i = 0; i < 1000; i++) {
        OneRecvClient c;
        ASSERT_TRUE(c.Connect(where));
        const std::string answer = c.RawMode(i % 2 ? "can1" : "can0");
        if (answer != "< ok >") {
            failures++;
            if (firstFailure.empty())
                firstFailure = answer;
        }
    }
    EXPECT_EQ(failures, 0) << "first answer: " << firstFailure;

    // The held frames come 50 ms after the hub took rawmode at the earliest:
    // timed from before rawmode was sent to after the first frame came, a
    // late wake-up of this process only lengthens it. None is lost: the
    // client gets every frame from the one after the last that went on the
    // bus before its ok (a frame all clients of can0 see, with the same stamp).
    CanTestClient watch;
    ASSERT_TRUE(CanClientOpen(&watch, "can0"));
    SOCKETCAND_MSG_T seen;
    ASSERT_TRUE(CanClientReceive(&watch, &seen, 2000));  // it sees can0 from here on
    OneRecvClient late;
    ASSERT_TRUE(late.Connect(where));
    std::chrono::steady_clock::time_point asked;
    ASSERT_EQ(late.RawMode("can0", &asked), "< ok >");
    struct timeval ok;
    gettimeofday(&ok, nullptr);
    SOCKETCAND_RX_T rx;
    SocketcandRxReset(&rx);
    SOCKETCAND_MSG_T msg;
    while (!SocketcandRxNext(&rx, &msg) || msg.kind != SOCKETCAND_FRAME)
        ASSERT_GT(SocketcandRxFill(late.fd, &rx, 2000), 0);
    const std::chrono::duration<double, std::milli> held = std::chrono::steady_clock::now() - asked;
    EXPECT_GE(held.count(), 49.999) << "frames held 50 ms";
    const U32 first = frameSeq(msg);
    U32 gaps = 0;
    for (U32 k = 1; k < 1000; k++) {  // the 400 frames of the hold and more
        while (!SocketcandRxNext(&rx, &msg) || msg.kind != SOCKETCAND_FRAME)
            ASSERT_GT(SocketcandRxFill(late.fd, &rx, 2000), 0);
        gaps += frameSeq(msg) != first + k;
    }
    EXPECT_EQ(gaps, 0u) << "frames lost after the ok";
    while ((S32)(frameSeq(seen) - (first - 1)) < 0)
        ASSERT_TRUE(CanClientReceive(&watch, &seen, 2000));
    ASSERT_EQ(frameSeq(seen), first - 1);
    EXPECT_LT(stampSeconds(seen), (double)ok.tv_sec + ok.tv_usec / 1e6)
        << "frames that went on the bus after the ok are missing";
    CanClientClose(&watch);
}

// ---------------------------------------------------------------------------
// A tool whose output nobody reads (`| sleep 40`, a paused pager) still ends
// on SIGTERM or SIGINT.

namespace {

// A pipe this small fills after a few dozen lines.
constexpr int kSmallPipe = 4096;

// The wait status of the process once it ended within ms; -1 when it had
// to be killed.
int endsWithin(pid_t pid, int ms)
{
    const U64 deadline = CanTestNowMs() + (U64)ms;
    int status;
    while (CanTestNowMs() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        usleep(10 * 1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

int bytesInPipe(int fd)
{
    int n = 0;
    ioctl(fd, FIONREAD, &n);
    return n;
}

// candump on can0 with its output in a small pipe nobody reads, fed until it
// is stuck writing: far more lines than the pipe and its own buffer hold,
// far fewer than the hub queues for it before it drops it.
void blockCandump(CanChild *dump)
{
    ASSERT_TRUE(StartUnitsim({"candump", "can0"}, dump));
    ASSERT_EQ(fcntl(dump->out, F_SETPIPE_SZ, kSmallPipe), kSmallPipe);
    CanTestClient sender;
    ASSERT_TRUE(CanClientOpen(&sender, "can0", false));
    const struct can_frame cf = CanFrame(0x123, {0x11, 0x22});
    for (int i = 0; i < 200 && bytesInPipe(dump->out) == 0; i++) {
        for (int k = 0; k < 20; k++)
            ASSERT_TRUE(CanClientSend(&sender, cf));
        usleep(20 * 1000);
    }
    ASSERT_GT(bytesInPipe(dump->out), 0) << "candump prints nothing";
    for (int k = 0; k < 2000; k++)
        ASSERT_TRUE(CanClientSend(&sender, cf));
    usleep(500 * 1000);  // the hub carries them in 0.13 s
    CanClientClose(&sender);
}

// The hub with room for one client, its log in a small pipe nobody reads:
// refused clients fill it until the hub is stuck writing and answers no more.
void blockHub(CanHub *hub, int *out)
{
    ASSERT_TRUE(startHub(hub, {"-c", "1"}, nullptr, out));
    ASSERT_EQ(fcntl(*out, F_SETPIPE_SZ, kSmallPipe), kSmallPipe);
    int first;
    ASSERT_EQ(connectAndGreeting(&first), "< hi >");
    std::string answer = "?";
    for (int i = 0; i < 200 && !answer.empty(); i++) {
        int fd;
        answer = connectAndGreeting(&fd);
        close(fd);
    }
    close(first);
    ASSERT_EQ(answer, "") << "the hub still answers";
}

}  // namespace

TEST_F(CanHubTest, TheToolsEndOnAStopSignalWhileTheirOutputIsBlocked)
{
    const struct {
        const char *tool;
        int signal;
    } kCases[] = {{"candump", SIGTERM}, {"candump", SIGINT}, {"canhub", SIGTERM}, {"canhub", SIGINT}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(std::string(c.tool) + " " + strsignal(c.signal));
        pid_t pid;
        int out = -1;
        if (strcmp(c.tool, "candump") == 0) {
            ASSERT_TRUE(CanHubStart(&hub));
            CanChild dump;
            blockCandump(&dump);
            pid = dump.pid;
            out = dump.out;
            if (HasFatalFailure()) {
                if (dump.pid > 0)
                    kill(dump.pid, SIGKILL);
                StopChild(&dump);
                return;
            }
        } else {
            blockHub(&hub, &out);
            ASSERT_FALSE(HasFatalFailure());
            pid = hub.pid;
            hub.pid = -1;  // ended here
        }
        kill(pid, c.signal);
        const int status = endsWithin(pid, 2000);
        EXPECT_NE(status, -1) << "still running 2 s after the signal";
        if (status != -1) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
        }
        close(out);
        CanHubStop(&hub);
    }
}
