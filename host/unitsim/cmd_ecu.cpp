// unitsim ecu: plays the engine control unit. Broadcasts its 46 messages
// (45 on can0, 0x130 on can1) at 10 to 100 Hz each, with values of a
// simulated drive encoded by the unit's own layout tables; or replays a
// candump log instead.
//
//   unitsim ecu                               until Ctrl-C or SIGTERM
//   unitsim ecu -t 10                         for 10 seconds
//   unitsim ecu --stop 0x108                  without 0x108 (its texts turn to ---)
//   unitsim ecu --set RPM=3000 --set TransmissionTempFault=1
//   unitsim ecu --at 25                       the drive held at its 25th second
//   unitsim ecu --replay drive.log            a candump log, as unitsim canplayer
//   unitsim ecu --list                        the messages, fields and fault flags
//
// The buses are those of the socketcand server of UNIT_CAN_SERVER (default
// 127.0.0.1:29536), normally `unitsim canhub`.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "commands.h"
#include "host/layer/can_text.h"
#include "host/layer/ecu_sim.h"
#include "host/layer/socketcand_client.h"
#include "host/layer/tool_descriptions.h"

namespace {

constexpr U32 kTimeoutMs = 2000;
constexpr U64 kMaxSleepUs = 10000;
constexpr U64 kLagUs = 1000000;
// Time to listen for another simulator: every message comes at 10 Hz or more.
constexpr U64 kListenUs = 250000;  // further behind than this: skip, do not burst
// every message due at once, each "< send 7FF 8 11 22 33 44 55 66 77 88 >" (38 bytes)
constexpr size_t kBatchBytes = RXMSG_COUNT * SOCKETCAND_MAX_MESSAGE;

volatile sig_atomic_t m_stop = 0;

void onSignal(int)
{
    m_stop = 1;
}

U64 monotonicUs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (U64)ts.tv_sec * 1000000 + (U64)ts.tv_nsec / 1000;
}

void sleepUs(U64 us)
{
    struct timespec ts = {(time_t)(us / 1000000), (long)(us % 1000000) * 1000};
    nanosleep(&ts, nullptr);  // a signal ends it early, which is what we want
}

// One row per field and fault flag, under a header naming the columns: the
// message and its bus and rate, the name for --set, the place of the most
// significant bit (byte.bit), bits, byte order, sign, the stored value as
// raw / divisor - offset, the unit the display takes it in, and for a fault
// flag its row and text.
void list(void)
{
    printf("%-5s  %-4s  %6s  %-34s  %-7s  %4s  %-6s  %-8s  %17s  %6s  %-4s  %s\n", "ID", "BUS", "RATE", "NAME",
           "MSB", "BITS", "ORDER", "SIGN", "DIVISOR", "OFFSET", "UNIT", "FAULT");
    for (unsigned m = 0; m < RXMSG_COUNT; m++) {
        const RX_MESSAGE_T &msg = kRxMessages[m];
        const bool little = msg.bus == RX_CAN1;
        char rate[16];
        snprintf(rate, sizeof rate, "%u Hz", EcuSimRateHz((RXMSG_T)m));
        const RX_RANGE_T fields = kRxFieldRanges[m];
        for (unsigned i = fields.first; i < fields.first + fields.count; i++) {
            const RX_FIELD_T &f = kRxFields[i];
            const TOOL_FIELD_T t = ToolField(f);
            char msb[8], divisor[32], offset[32];
            snprintf(msb, sizeof msb, "%u.%u", little ? f.byte + f.length / 8u - 1u : f.byte, little ? 7u : f.bit);
            ToolNumber(divisor, sizeof divisor, f.divisor);
            ToolNumber(offset, sizeof offset, f.offset);
            printf("0x%03X  can%d  %6s  %-34s  %-7s  %4u  %-6s  %-8s  %17s  %6s  %-4s  -\n", msg.id, little ? 1 : 0,
                   rate, f.dest.name, msb, f.length, little ? "little" : "big",
                   f.sign == RX_SIGNED ? "signed" : "unsigned", divisor, offset, t.unit[0] ? t.unit : "-");
        }
        const RX_RANGE_T rows = kRxFaultRanges[m];
        for (unsigned r = rows.first; r < rows.first + rows.count; r++) {
            char msb[8];
            snprintf(msb, sizeof msb, "%u.%u", kRxFaults[r].byte, kRxFaults[r].bit);
            printf("0x%03X  can%d  %6s  %-34s  %-7s  %4u  %-6s  %-8s  %17s  %6s  %-4s  row %u \"%s\"\n", msg.id,
                   little ? 1 : 0, rate, kRxFaults[r].flagName, msb, 1u, "big", "unsigned", "1", "0", "-", r,
                   kRxFaults[r].text);
        }
    }
}

// Listens on can0 for a while before sending: a frame of one of the
// messages it is about to send means another simulator (./run.sh starts
// one) is on the hub already, and the unit would see both.
void warnOfAnotherSender(const ECU_SIM_T &sim)
{
    static SOCKETCAND_RX_T rx;
    const int fd = SocketcandOpenBus("can0", TRUE, &rx, kTimeoutMs);
    if (fd < 0)
        return;  // the open below reports it
    const U64 end = monotonicUs() + kListenUs;
    U32 seen = 0;
    for (U64 now = monotonicUs(); now < end && seen == 0; now = monotonicUs()) {
        SOCKETCAND_MSG_T msg;
        while (seen == 0 && SocketcandRxNext(&rx, &msg))
            for (unsigned m = 0; m < RXMSG_COUNT; m++)
                if (msg.kind == SOCKETCAND_FRAME && !sim.stopped[m] && kRxMessages[m].bus != RX_CAN1 &&
                    msg.frame.can_id == kRxMessages[m].id)
                    seen = kRxMessages[m].id;
        if (seen == 0 && SocketcandRxFill(fd, &rx, (int)((end - now) / 1000) + 1) <= 0)
            break;
    }
    close(fd);
    if (seen != 0)
        fprintf(stderr,
                "unitsim ecu: warning: another engine simulator already sends 0x%03X and more on can0 (the one\n"
                "  ./run.sh starts?); the unit gets both. Stop it, or run the unit with ./run.sh --no-ecu.\n",
                seen);
}

struct BUS_T {
    const char *name;
    int fd;
    char batch[kBatchBytes];
    size_t used;
};

bool flush(BUS_T *bus)
{
    if (bus->used == 0)
        return true;
    bool ok = SocketcandWriteAll(bus->fd, bus->batch, bus->used);
    if (!ok)
        fprintf(stderr, "unitsim ecu: %s: write failed: %s\n", bus->name, strerror(errno));
    bus->used = 0;
    return ok;
}

}  // namespace

extern const char kEcuHelp[] =
    "  the engine control unit's 46 messages on can0 and can1 at their rates,\n"
    "  with the values of a simulated drive (a cycle of about 60 s)\n"
    "  -t SECONDS         stop after that time\n"
    "  --at SECONDS       every value held as at that second of the drive\n"
    "  --stop ID          leave message ID out (its texts turn to ---); again for more\n"
    "  --set NAME=VALUE   hold a field or fault flag of --list; again for more\n"
    "  --replay FILE      send a candump log instead (as unitsim canplayer)\n"
    "  --list             every message, field and fault flag, then exit\n"
    "  A warning tells when another simulator already sends on the hub.\n"
    "examples:\n"
    "  unitsim ecu\n"
    "  unitsim ecu --stop 0x121 --set RPM=3000\n"
    "  unitsim ecu --replay drive.log\n";

int cmd_ecu(int argc, char **argv)
{
    static ECU_SIM_T sim;
    EcuSimInit(&sim);
    double seconds = -1.0;
    double at = -1.0;  // the drive's time held there; below 0 it runs
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (strcmp(a, "--list") == 0 || strcmp(a, "-l") == 0) {
            list();
            return 0;
        }
        i++;  // the option table ensures the value
        if (strcmp(a, "--replay") == 0 || strcmp(a, "-r") == 0) {
            char name[] = "canplayer";
            char *args[] = {name, argv[i], nullptr};
            return cmd_canplayer(2, args);
        }
        if (strcmp(a, "-t") == 0) {
            char *end = nullptr;
            seconds = strtod(value, &end);
            if (end == value || *end != '\0' || !(seconds > 0.0))
                return UnitsimRefuse("ecu", "-t wants a number of seconds above 0, not '%s'", value);
        } else if (strcmp(a, "--at") == 0) {
            char *end = nullptr;
            at = strtod(value, &end);
            if (end == value || *end != '\0' || !(at >= 0.0) || !std::isfinite(at))
                return UnitsimRefuse("ecu", "--at wants a number of seconds of 0 or more, not '%s'", value);
        } else if (strcmp(a, "--stop") == 0 || strcmp(a, "-s") == 0) {
            if (!EcuSimStop(&sim, value))
                return UnitsimRefuse("ecu", "--stop %s: none of the 46 messages (see --list)", value);
        } else if (strcmp(a, "--set") == 0) {
            if (!EcuSimSet(&sim, value))
                return UnitsimRefuse("ecu", "--set %s: want FIELD=NUMBER with a field or fault flag of --list", value);
        } else {
            return UnitsimRefuse("ecu", "%s '%s'", a[0] == '-' ? "unknown option" : "unexpected argument", a);
        }
    }

    warnOfAnotherSender(sim);
    static BUS_T buses[2] = {{"can0", -1, {}, 0}, {"can1", -1, {}, 0}};
    static SOCKETCAND_RX_T rx;  // greeting replies; nothing is read after it
    for (BUS_T &b : buses) {
        b.fd = SocketcandOpenBus(b.name, FALSE, &rx, kTimeoutMs);
        if (b.fd < 0) {
            UnitsimCannotOpenBus("ecu", b.name);
            for (BUS_T &o : buses)
                if (o.fd >= 0)
                    close(o.fd);
            return 1;
        }
    }
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    // first frames spread over 10 ms, so the buses see no burst
    const U64 start = monotonicUs();
    U64 next[RXMSG_COUNT];
    U64 period[RXMSG_COUNT];
    uint32_t count[RXMSG_COUNT] = {};
    unsigned perSecond = 0;
    for (unsigned m = 0; m < RXMSG_COUNT; m++) {
        period[m] = 1000000 / EcuSimRateHz((RXMSG_T)m);
        next[m] = start + m * 10000 / RXMSG_COUNT;
        if (!sim.stopped[m])
            perSecond += EcuSimRateHz((RXMSG_T)m);
    }
    printf("ecu: sending %u frames/s on can0 and can1; Ctrl-C stops\n", perSecond);
    fflush(stdout);

    int status = 0;
    const U64 end = seconds > 0.0 ? start + (U64)(seconds * 1e6) : 0;
    while (!m_stop) {
        U64 now = monotonicUs();
        if (end != 0 && now >= end)
            break;
        U64 wake = now + kMaxSleepUs;
        for (unsigned m = 0; m < RXMSG_COUNT; m++) {
            if (now >= next[m]) {
                struct can_frame cf = {};
                cf.can_id = kRxMessages[m].id;
                cf.can_dlc = 8;
                const double t = at >= 0.0 ? at : (double)(now - start) / 1e6;
                if (EcuSimFrame(&sim, (RXMSG_T)m, t, count[m]++, cf.data)) {
                    BUS_T &bus = buses[kRxMessages[m].bus == RX_CAN1 ? 1 : 0];
                    bus.used += SocketcandFormatSend(bus.batch + bus.used, sizeof bus.batch - bus.used, &cf);
                }
                next[m] += period[m];
                if (next[m] + kLagUs < now)
                    next[m] = now + period[m];
            }
            if (next[m] < wake)
                wake = next[m];
        }
        if (!flush(&buses[0]) || !flush(&buses[1])) {
            status = 1;
            break;
        }
        now = monotonicUs();
        if (wake > now)
            sleepUs(wake - now);
    }
    for (BUS_T &b : buses)
        SocketcandFinish(b.fd, kTimeoutMs);
    return status;
}
