// unitsim view ROOT [HOST:PORT]: the unit's screen live in a web browser,
// with its keys, the USB stick and a status line.
//
// The first line on stdout is "view: http://HOST:PORT/" (the port chosen
// when 0 was given). It listens on 127.0.0.1:8320 unless told otherwise;
// another address has to be given explicitly. It runs until SIGTERM or
// Ctrl-C. The CAN buses' frames per second come from the hub at
// UNIT_CAN_SERVER (read only). See view_server.cpp for what it serves.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "host/layer/socketcand_client.h"
#include "view.h"

namespace {

constexpr const char *kDefaultAddress = "127.0.0.1:8320";
constexpr int kBacklog = 128;

const char *const kUsage =
    "usage: unitsim view ROOT [HOST:PORT]\n"
    "  serves the unit's screen live, its five keys, the USB stick and a status\n"
    "  line as a web page for a browser; default address 127.0.0.1:8320 (port 0:\n"
    "  any free one). Prints \"view: http://HOST:PORT/\" first; stop with Ctrl-C.\n"
    "  e.g. (beside ./run.sh, whose view holds 127.0.0.1:8320)\n"
    "    unitsim view ./unit-root 127.0.0.1:8321\n"
    "    unitsim view ./unit-root 127.0.0.1:0\n";

// A listening TCP socket on the address; -1 with a message in err.
int Listen(const SOCKETCAND_ADDRESS_T &where, struct sockaddr_in *bound, std::string *err)
{
    struct addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo *res = nullptr;
    const int g = getaddrinfo(where.host, nullptr, &hints, &res);
    if (g != 0) {
        *err = std::string(where.host) + ": " + gai_strerror(g);
        return -1;
    }
    struct sockaddr_in a = *reinterpret_cast<struct sockaddr_in *>(res->ai_addr);
    freeaddrinfo(res);
    a.sin_port = htons(where.port);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    socklen_t len = sizeof a;
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        bind(fd, reinterpret_cast<struct sockaddr *>(&a), sizeof a) != 0 || listen(fd, kBacklog) != 0 ||
        getsockname(fd, reinterpret_cast<struct sockaddr *>(&a), &len) != 0) {
        char text[80];
        SocketcandFormatAddress(text, sizeof text, &where);
        const int e = errno;
        const std::string holder = e == EADDRINUSE ? UnitsimListener(where.port) : "";
        *err = std::string("cannot listen on ") + text + ": " + strerror(e);
        if (!holder.empty())
            *err += " (" + holder + ")";
        if (fd >= 0)
            close(fd);
        return -1;
    }
    *bound = a;
    return fd;
}

}  // namespace

int cmd_view(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "--help") == 0) {
            fputs(kUsage, stdout);
            return 0;
        }
        if (argv[i][0] == '-') {
            fprintf(stderr, "unitsim view: unknown option '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (argc < 2 || argc > 3) {
        fputs(kUsage, stderr);
        return 2;
    }
    SOCKETCAND_ADDRESS_T where;
    const char *address = argc == 3 ? argv[2] : kDefaultAddress;
    if (!SocketcandParseAddress(address, &where)) {
        fprintf(stderr, "unitsim view: '%s' is not HOST:PORT (e.g. 127.0.0.1:8490)\n%s", address, kUsage);
        return 2;
    }
    char root[PATH_MAX];
    if (!UnitsimFindRoot("view", argv[1], root))
        return 1;
    SOCKETCAND_ADDRESS_T can;
    if (!SocketcandServerAddress(&can))
        fprintf(stderr, "unitsim view: no CAN frame rates without a valid hub address\n");

    // signals for the main thread alone, blocked before any thread starts
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    VIEW_SERVER_CONFIG_T config;
    config.root = root;
    std::string err;
    struct sockaddr_in bound;
    config.listenFd = Listen(where, &bound, &err);
    if (config.listenFd < 0) {
        fprintf(stderr, "unitsim view: %s\n", err.c_str());
        return 1;
    }
    config.port = ntohs(bound.sin_port);
    char ip[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &bound.sin_addr, ip, sizeof ip);
    config.hostNames = {where.host, ip};
    const bool isLoopback = (ntohl(bound.sin_addr.s_addr) >> 24) == 127;
    if (isLoopback)
        config.hostNames.insert(config.hostNames.end(), {"localhost", "127.0.0.1"});
    config.anyIpHost = bound.sin_addr.s_addr == htonl(INADDR_ANY);
    if (config.anyIpHost)
        config.hostNames.push_back("localhost");

    if (!ViewWatchStart(root, ViewSocketNews, &err)) {
        fprintf(stderr, "unitsim view: %s\n", err.c_str());
        return 1;
    }
    if (!ViewServerStart(config, &err)) {
        fprintf(stderr, "unitsim view: %s\n", err.c_str());
        ViewWatchStop();
        return 1;
    }
    printf("view: http://%s:%u/\n", where.host, (unsigned)config.port);
    printf("  the unit at %s; stop with Ctrl-C\n", root);
    fflush(stdout);

    int sig = 0;
    while (sigwait(&stopSignals, &sig) != 0) {
    }
    ViewServerStop();
    ViewWatchStop();
    close(config.listenFd);
    return 0;
}
