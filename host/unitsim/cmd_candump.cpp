// unitsim candump: prints the frames of one or more buses in candump's log
// format, one line each, "(SECS.USECS) BUS ID#DATA", with the server's time
// stamp; canplayer replays such a file.
//
//   unitsim candump can0                 until SIGINT or SIGTERM
//   unitsim candump can0 can1 > bus.log
//   unitsim candump -n 10 can0           stop after 10 frames
//
// The buses are those of the socketcand server of UNIT_CAN_SERVER (default
// 127.0.0.1:29536).
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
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

int usage(void)
{
    fprintf(stderr, "usage: unitsim candump [-n COUNT] BUS...\n"
                    "  at most %d buses; -n: stop after COUNT frames\n"
                    "examples:\n"
                    "  unitsim candump can0\n"
                    "  unitsim candump can0 can1 > bus.log\n",
            kMaxBuses);
    return 2;
}

}  // namespace

int cmd_candump(int argc, char **argv)
{
    long count = -1;
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "-n") == 0) {
        char *end;
        count = strtol(argv[2], &end, 10);
        if (*end != '\0' || count <= 0)
            return usage();
        first = 3;
    }
    int buses = argc - first;
    if (buses < 1 || buses > kMaxBuses)
        return usage();

    static SOCKETCAND_RX_T rx[kMaxBuses];
    struct pollfd fds[kMaxBuses];
    for (int i = 0; i < buses; i++) {
        const char *bus = argv[first + i];
        if (!CanBusNameValid(bus, strlen(bus))) {
            fprintf(stderr, "candump: not a bus name: %s\n", bus);
            return usage();
        }
        fds[i] = {SocketcandOpenBus(bus, TRUE, &rx[i], kTimeoutMs), POLLIN, 0};
        if (fds[i].fd < 0) {
            fprintf(stderr, "candump: cannot open %s: %s\n", bus, strerror(errno));
            return 1;
        }
    }
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    int status = 0;
    long printed = 0;
    while (!m_stop && (count < 0 || printed < count)) {
        // frames already buffered first (the greeting may have brought some)
        for (int i = 0; i < buses && (count < 0 || printed < count); i++) {
            SOCKETCAND_MSG_T msg;
            while ((count < 0 || printed < count) && SocketcandRxNext(&rx[i], &msg)) {
                if (msg.kind != SOCKETCAND_FRAME)
                    continue;
                CAN_LOG_LINE_T line = {};
                line.time = msg.time;
                snprintf(line.bus, sizeof line.bus, "%s", argv[first + i]);
                line.frame = msg.frame;
                char text[128];
                if (CanLogFormat(text, sizeof text, &line) > 0 && printf("%s\n", text) < 0) {
                    m_stop = 1;  // nobody reads our output any more
                    break;
                }
                printed++;
            }
        }
        fflush(stdout);
        if (m_stop || (count >= 0 && printed >= count))
            break;
        if (poll(fds, (nfds_t)buses, -1) <= 0)
            continue;
        for (int i = 0; i < buses; i++) {
            if (fds[i].revents == 0)
                continue;
            ssize_t n = SocketcandRxFill(fds[i].fd, &rx[i], 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                fprintf(stderr, "candump: %s: the server closed the connection\n", argv[first + i]);
                m_stop = 1;
                status = 1;
            }
        }
    }
    for (int i = 0; i < buses; i++)
        close(fds[i].fd);
    return status;
}
