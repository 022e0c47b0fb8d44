// unitsim canplayer: replays a candump log onto the buses it names, keeping
// the time between its frames.
//
//   unitsim candump can0 > drive.log     record
//   unitsim canplayer drive.log          replay
//   unitsim canplayer - < drive.log      from standard input
//
// Blank lines and lines starting with '#' are skipped; error frames cannot
// be sent and are counted and skipped. The buses are those of the
// socketcand server of UNIT_CAN_SERVER (default 127.0.0.1:29536).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "commands.h"
#include "host/layer/can_text.h"
#include "host/layer/socketcand_client.h"

namespace {

constexpr int kMaxBuses = 8;
constexpr U32 kTimeoutMs = 2000;
// a log line: stamp (22), bus (15), frame (25), blanks: 128 is ample; a
// longer line is refused
constexpr size_t kLineBytes = 256;

struct BUS_T {
    char name[CAN_BUS_NAME_SIZE];
    int fd;
};

BUS_T m_buses[kMaxBuses];
int m_busCount = 0;
SOCKETCAND_RX_T m_rx;  // greeting replies; nothing is read after it

// descriptor of the bus, opened on first use; -1 after a message
int busFd(const char *name)
{
    for (int i = 0; i < m_busCount; i++)
        if (strcmp(m_buses[i].name, name) == 0)
            return m_buses[i].fd;
    if (m_busCount == kMaxBuses) {
        fprintf(stderr, "unitsim canplayer: more than %d buses\n", kMaxBuses);
        return -1;
    }
    int fd = SocketcandOpenBus(name, FALSE, &m_rx, kTimeoutMs);
    if (fd < 0) {
        UnitsimCannotOpenBus("canplayer", name);
        return -1;
    }
    BUS_T &b = m_buses[m_busCount++];
    snprintf(b.name, sizeof b.name, "%s", name);
    b.fd = fd;
    return fd;
}

U64 monotonicUs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (U64)ts.tv_sec * 1000000 + (U64)ts.tv_nsec / 1000;
}

void sleepUntil(U64 when)
{
    U64 now = monotonicUs();
    if (when <= now)
        return;
    struct timespec ts = {(time_t)((when - now) / 1000000), (long)((when - now) % 1000000) * 1000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace

extern const char kCanplayerHelp[] =
    "  FILE: a candump log (- for standard input); each frame goes to the bus its\n"
    "  line names, at the time its stamp gives after the first line's\n"
    "examples:\n"
    "  unitsim canplayer drive.log\n"
    "  unitsim candump -n 100 can0 | unitsim canplayer -\n";

int cmd_canplayer(int argc, char **argv)
{
    if (argc != 2)
        return UnitsimRefuse("canplayer", argc < 2 ? "which FILE?" : "one FILE only");
    FILE *in = strcmp(argv[1], "-") == 0 ? stdin : fopen(argv[1], "r");
    if (in == nullptr) {
        fprintf(stderr, "unitsim canplayer: cannot open %s: %s\n", argv[1], strerror(errno));
        return 1;
    }
    int status = 0;
    bool started = false;
    U64 firstLogUs = 0, startUs = 0;
    unsigned long lineNo = 0, errorFrames = 0;
    char line[kLineBytes];
    while (fgets(line, sizeof line, in) != nullptr) {
        lineNo++;
        size_t len = strlen(line);
        if (len == sizeof line - 1 && line[len - 1] != '\n') {
            fprintf(stderr, "unitsim canplayer: %s:%lu: line too long\n", argv[1], lineNo);
            status = 1;
            break;
        }
        size_t lead = strspn(line, " \t\r\n");
        if (line[lead] == '\0' || line[lead] == '#')
            continue;
        CAN_LOG_LINE_T entry;
        if (!CanLogParse(line, len, &entry)) {
            fprintf(stderr, "unitsim canplayer: %s:%lu: not a candump log line\n", argv[1], lineNo);
            status = 1;
            break;
        }
        U64 logUs = entry.time.secs * 1000000 + entry.time.usecs;
        if (!started) {
            started = true;
            firstLogUs = logUs;
            startUs = monotonicUs();
        }
        if (logUs > firstLogUs)
            sleepUntil(startUs + (logUs - firstLogUs));  // a stamp going back is sent at once
        if (entry.frame.can_id & CAN_ERR_FLAG) {
            errorFrames++;
            continue;
        }
        int fd = busFd(entry.bus);
        if (fd < 0) {
            status = 1;
            break;
        }
        char text[SOCKETCAND_MAX_MESSAGE];
        size_t n = SocketcandFormatSend(text, sizeof text, &entry.frame);
        if (!SocketcandWriteAll(fd, text, n)) {
            fprintf(stderr, "unitsim canplayer: %s: write failed: %s\n", entry.bus, strerror(errno));
            status = 1;
            break;
        }
    }
    if (in != stdin)
        fclose(in);
    for (int i = 0; i < m_busCount; i++)
        SocketcandFinish(m_buses[i].fd, kTimeoutMs);
    if (errorFrames > 0)
        fprintf(stderr, "unitsim canplayer: %lu error frames skipped\n", errorFrames);
    return status;
}
