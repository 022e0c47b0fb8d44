// unitsim candump: prints the frames of one or more buses in candump's log
// format, one line each, "(SECS.USECS) BUS ID#DATA", with the server's time
// stamp; canplayer replays such a file.
//
//   unitsim candump can0                 until SIGINT or SIGTERM (also
//                                        while nobody reads its output)
//   unitsim candump can0 can1 > bus.log
//   unitsim candump -n 10 can0           stop after 10 frames
//
// The buses are those of the socketcand server of UNIT_CAN_SERVER (default
// 127.0.0.1:29536).
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "host/layer/can_text.h"
#include "host/layer/socketcand_client.h"

namespace {

constexpr int kMaxBuses = 8;
constexpr U32 kTimeoutMs = 2000;

volatile sig_atomic_t m_stop = 0;

void onSignal(int) { m_stop = 1; }

// Writes the lines gathered in out (what a stop leaves unwritten is
// dropped); false when they did not all go.
bool writeOut(const char *out, size_t *used)
{
    const bool ok = UnitsimWriteAll(STDOUT_FILENO, out, *used, &m_stop);
    *used = 0;
    return ok;
}

}  // namespace

extern const char kCandumpHelp[] =
    "  BUS: can0 or can1 (both at most once); one line per frame,\n"
    "  \"(SECS.USECS) BUS ID#DATA\" with the hub's time stamp, until Ctrl-C;\n"
    "  -n COUNT: stop after COUNT frames\n"
    "examples:\n"
    "  unitsim candump can0\n"
    "  unitsim candump -n 10 can0 can1 > bus.log\n";

int cmd_candump(int argc, char **argv)
{
    long count = -1;
    const char *names[kMaxBuses];
    int buses = 0;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-n") == 0) {
            char *end;
            const char *value = argv[++i];  // the option table ensures a value
            count = strtol(value, &end, 10);
            if (end == value || *end != '\0' || count <= 0)
                return UnitsimRefuse("candump", "-n wants a number of frames above 0, not '%s'", value);
            continue;
        }
        const int status = UnitsimCheckBus("candump", argv[i]);
        if (status >= 0)
            return status;
        for (int k = 0; k < buses; k++)
            if (strcmp(names[k], argv[i]) == 0)
                return UnitsimRefuse("candump", "%s named twice", argv[i]);
        names[buses++] = argv[i];  // at most can0 and can1
    }
    if (buses == 0)
        return UnitsimRefuse("candump", "which BUS?");

    static SOCKETCAND_RX_T rx[kMaxBuses];
    struct pollfd fds[kMaxBuses];
    for (int i = 0; i < buses; i++) {
        const char *bus = names[i];
        fds[i] = {SocketcandOpenBus(bus, TRUE, &rx[i], kTimeoutMs), POLLIN, 0};
        if (fds[i].fd < 0) {
            UnitsimCannotOpenBus("candump", bus);
            return 1;
        }
    }
    UnitsimStopSignals(onSignal);
    signal(SIGPIPE, SIG_IGN);

    int status = 0;
    long printed = 0;
    char out[PIPE_BUF];  // lines not yet written
    size_t used = 0;
    while (!m_stop && (count < 0 || printed < count)) {
        // frames already buffered first (the greeting may have brought some)
        for (int i = 0; i < buses && !m_stop && (count < 0 || printed < count); i++) {
            SOCKETCAND_MSG_T msg;
            while ((count < 0 || printed < count) && SocketcandRxNext(&rx[i], &msg)) {
                if (msg.kind != SOCKETCAND_FRAME)
                    continue;
                CAN_LOG_LINE_T line = {};
                line.time = msg.time;
                snprintf(line.bus, sizeof line.bus, "%s", names[i]);
                line.frame = msg.frame;
                char text[128];
                const size_t length = CanLogFormat(text, sizeof text, &line);
                if (used + length + 1 > sizeof out && !writeOut(out, &used)) {
                    m_stop = 1;  // nobody reads our output any more, or a stop
                    break;
                }
                if (length > 0) {
                    memcpy(out + used, text, length);
                    used += length;
                    out[used++] = '\n';
                }
                printed++;
            }
        }
        if (used > 0 && !writeOut(out, &used))
            m_stop = 1;
        if (m_stop || (count >= 0 && printed >= count))
            break;
        if (UnitsimWait(&m_stop, fds, (nfds_t)buses, nullptr) <= 0)
            continue;
        for (int i = 0; i < buses; i++) {
            if (fds[i].revents == 0)
                continue;
            ssize_t n = SocketcandRxFill(fds[i].fd, &rx[i], 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                UnitsimLog(&m_stop, "unitsim candump: %s: the server closed the connection\n", names[i]);
                m_stop = 1;
                status = 1;
            }
        }
    }
    for (int i = 0; i < buses; i++)
        close(fds[i].fd);
    return status;
}
