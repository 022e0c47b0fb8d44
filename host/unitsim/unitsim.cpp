// unitsim: plays the surroundings of a dashboard unit on a PC.
//
//   unitsim init ROOT          lay out a fresh unit root
//   unitsim start ROOT         boot the unit on it
//   unitsim key ROOT 68 down   press a key
//   unitsim watchdog ROOT      what the unit did with its watchdog
//   unitsim canhub             the CAN buses (socketcand hub)
//   unitsim cansend can0 123#1122   send a frame; candump, canplayer
//   unitsim screenshot ROOT s.png  what the unit shows, as a PNG
//   unitsim xcp upload 0x0BD 21    an XCP master on can0
//   unitsim ecu                the engine control unit's messages
//   unitsim ioboard ROOT       the I/O board on serial port 2
//   unitsim view ROOT          the screen live in a web browser, with its keys
//   unitsim help [COMMAND]     the commands, or one command's usage
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "host/layer/socketcand_client.h"
#include "host/layer/unit_root_layout.h"

namespace {

const UnitsimCommand kCommands[] = {
    // { "name", "ARGS  what it does", cmd_fn, help, "options", optionsUpTo },
    {"init", "[--touch] ROOT  lay out a fresh unit root (--touch: the 800x480 touch unit)", cmd_init, kInitHelp,
     "--touch"},
    {"start", "ROOT [PROGRAM [ARGS]]  boot the unit on ROOT (default: the dashboard)", cmd_start, kStartHelp, "", 2},
    {"key", "ROOT GPIO down|up  press or release a key (68 69 71 99 70)", cmd_key, kKeyHelp, ""},
    {"touch", "ROOT X Y down|up [N]  touch the panel of a touch unit (raw coordinates)", cmd_touch},
    {"watchdog", "ROOT  time-out, keep-alives, last keep-alive, longest gap, magic close", cmd_watchdog, kWatchdogHelp, ""},
    {"canhub", "[-c CLIENTS] [-q BYTES] [HOST:PORT]  socketcand-compatible hub of the CAN buses", cmd_canhub,
     kCanhubHelp, "-c= -q="},
    {"cansend", "BUS ID#DATA  send one frame (123#11223344, 1FFFFFFF#R)", cmd_cansend, kCansendHelp, ""},
    {"candump", "[-n COUNT] BUS...  print the buses' frames as a candump log", cmd_candump, kCandumpHelp, "-n="},
    {"canplayer", "FILE  replay a candump log with its timing", cmd_canplayer, kCanplayerHelp, ""},
    {"screenshot", "ROOT FILE.png  the buffer on the unit's screen as a PNG", cmd_screenshot, kScreenshotHelp, ""},
    {"ecu", "[OPTION...]  the engine control unit's 46 messages (--set, --stop, --at, --replay, --list)",
     cmd_ecu, kEcuHelp, "-t= --at= --stop= -s= --set= --replay= -r= --list -l"},
    {"xcp", "[--bus BUS] STEP...  XCP master: connect, unlock, upload, download, checksum, daq", cmd_xcp, kXcpHelp,
     "--bus= --secrets= --timeout="},
    {"ioboard", "ROOT [--app-version N] [--junk] ...  the I/O board on ROOT/dev/ttySP2 (--image FILE)", cmd_ioboard},
    {"usb", "ROOT insert [NAME]|remove  put the USB stick in (with its mount service) or pull it", cmd_usb, kUsbHelp,
     ""},
    {"view", "ROOT [HOST:PORT]  the screen live in a web browser, with keys and stick", cmd_view},
};

const UnitsimCommand *find(const char *name)
{
    for (const UnitsimCommand &c : kCommands)
        if (strcmp(name, c.name) == 0)
            return &c;
    return nullptr;
}

// A usage line splits at its first run of two blanks: the arguments, then
// what the command does.
size_t argsLength(const char *usage)
{
    const char *gap = strstr(usage, "  ");
    return gap != nullptr ? (size_t)(gap - usage) : strlen(usage);
}

const char *whatItDoes(const char *usage)
{
    const char *gap = strstr(usage, "  ");
    return gap != nullptr ? gap + strspn(gap, " ") : "";
}

// The table of every command, its columns lined up.
void usageAll(FILE *out)
{
    size_t nameWidth = 0, argsWidth = 0;
    for (const UnitsimCommand &c : kCommands) {
        nameWidth = strlen(c.name) > nameWidth ? strlen(c.name) : nameWidth;
        argsWidth = argsLength(c.usage) > argsWidth ? argsLength(c.usage) : argsWidth;
    }
    fprintf(out, "usage: unitsim COMMAND ARGS...\n"
                 "       unitsim COMMAND --help    one command's usage and examples\n\n"
                 "commands:\n");
    for (const UnitsimCommand &c : kCommands)
        fprintf(out, "  %-*s %-*.*s  %s\n", (int)nameWidth, c.name, (int)argsWidth, (int)argsLength(c.usage),
                c.usage, whatItDoes(c.usage));
}

bool isHelp(const char *arg)
{
    return strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0;
}

// The option of the list that arg names: its entry's length, 0 when none.
size_t listedOption(const char *options, const char *arg, bool *takesValue)
{
    const size_t len = strlen(arg);
    for (const char *p = options; *p != '\0';) {
        p += strspn(p, " ");
        const size_t n = strcspn(p, " ");
        const bool value = n > 0 && p[n - 1] == '=';
        if (n > 0 && (value ? n - 1 : n) == len && strncmp(p, arg, len) == 0) {
            *takesValue = value;
            return n;
        }
        p += n;
    }
    return 0;
}

// -1: the command runs; otherwise the exit status (help given, or refused).
int checkOptions(const UnitsimCommand &c, int argc, char **argv)
{
    if (c.options == nullptr)
        return -1;
    int plain = 0;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (isHelp(arg)) {
            UnitsimUsage(c.name, stdout);
            return 0;
        }
        if (arg[0] == '-' && arg[1] != '\0') {
            bool takesValue = false;
            if (listedOption(c.options, arg, &takesValue) == 0)
                return UnitsimRefuse(c.name, "unknown option '%s'", arg);
            if (takesValue && ++i >= argc)
                return UnitsimRefuse(c.name, "%s needs a value", arg);
            continue;
        }
        if (++plain == c.optionsUpTo)
            break;
    }
    return -1;
}

}  // namespace

void UnitsimUsage(const char *name, FILE *out)
{
    const UnitsimCommand *c = find(name);
    if (c == nullptr)
        return;
    fprintf(out, "usage: unitsim %s %.*s\n", c->name, (int)argsLength(c->usage), c->usage);
    fprintf(out, "  %s\n", whatItDoes(c->usage));
    if (c->help != nullptr)
        fputs(c->help, out);
}

int UnitsimRefuse(const char *name, const char *fmt, ...)
{
    fprintf(stderr, "unitsim %s: ", name);
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
    fputc('\n', stderr);
    UnitsimUsage(name, stderr);
    return 2;
}

bool UnitsimFindRoot(const char *name, const char *path, char *root)
{
    if (realpath(path, root) != nullptr && UnitRootIsLaidOut(root))
        return true;
    fprintf(stderr, "unitsim %s: no unit root at %s (lay one out with unitsim init)\n", name, path);
    return false;
}

int UnitsimCheckBus(const char *name, const char *bus)
{
    if (strcmp(bus, "can0") == 0 || strcmp(bus, "can1") == 0)
        return -1;
    return UnitsimRefuse(name, "no bus '%s': the unit's buses are can0 and can1", bus);
}

void UnitsimStopSignals(void (*onStop)(int))
{
    struct sigaction sa = {};
    sa.sa_handler = onStop;  // no SA_RESTART: a wait or a write they come in returns
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &stopSignals, nullptr);  // as a parent may have left them
}

int UnitsimWait(const volatile sig_atomic_t *stop, struct pollfd *fds, nfds_t count, const struct timespec *timeout)
{
    sigset_t stopSignals, outside;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, &outside);
    sigset_t inside = outside;
    sigdelset(&inside, SIGINT);
    sigdelset(&inside, SIGTERM);
    const struct timespec noWait = {0, 0};
    const int ready = ppoll(fds, count, *stop ? &noWait : timeout, &inside);
    const int e = errno;
    sigprocmask(SIG_SETMASK, &outside, nullptr);
    errno = e;
    return ready;
}

bool UnitsimWriteAll(int fd, const char *data, size_t length, const volatile sig_atomic_t *stop)
{
    while (length > 0) {
        // room first, in a wait a stop cannot slip past; a pipe with room
        // then takes PIPE_BUF bytes without blocking
        struct pollfd p = {fd, POLLOUT, 0};
        const int ready = UnitsimWait(stop, &p, 1, nullptr);
        if (ready == 0)
            return false;  // stopped, and no room
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        const ssize_t n = write(fd, data, length < PIPE_BUF ? length : PIPE_BUF);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        data += n;
        length -= (size_t)n;
    }
    return true;
}

void UnitsimLog(const volatile sig_atomic_t *stop, const char *fmt, ...)
{
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (n < 0)
        return;
    if ((size_t)n >= sizeof text) {
        n = (int)sizeof text - 1;
        text[n - 1] = '\n';  // cut, still a line
    }
    UnitsimWriteAll(STDERR_FILENO, text, (size_t)n, stop);
}

void UnitsimCannotOpenBus(const char *name, const char *bus)
{
    const int e = errno;
    const char *setting = getenv(SOCKETCAND_SERVER_ENV);
    SOCKETCAND_ADDRESS_T hub;
    if (!SocketcandParseAddress(setting != nullptr && setting[0] != '\0' ? setting : SOCKETCAND_DEFAULT_SERVER, &hub)) {
        fprintf(stderr, "unitsim %s: cannot open %s: %s is no HOST:PORT\n", name, bus, SOCKETCAND_SERVER_ENV);
        return;
    }
    char at[80];
    SocketcandFormatAddress(at, sizeof at, &hub);
    fprintf(stderr, "unitsim %s: cannot open %s at the hub %s: %s", name, bus, at, strerror(e));
    if (e == ECONNREFUSED)
        fprintf(stderr, " (no hub listens there: start one with unitsim canhub %s, or ./run.sh)", at);
    fputc('\n', stderr);
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        usageAll(stderr);
        return 2;
    }
    if (isHelp(argv[1]) || strcmp(argv[1], "help") == 0) {
        if (argc == 2 || isHelp(argv[1])) {
            usageAll(stdout);
            return 0;
        }
        if (argc == 3 && find(argv[2]) != nullptr) {
            UnitsimUsage(argv[2], stdout);
            return 0;
        }
        if (argc > 3)
            fprintf(stderr, "unitsim help: one COMMAND at a time\n");
        else
            fprintf(stderr, "unitsim help: no command '%s'\n", argv[2]);
        usageAll(stderr);
        return 2;
    }
    const UnitsimCommand *c = find(argv[1]);
    if (c == nullptr) {
        fprintf(stderr, "unitsim: unknown command '%s'\n", argv[1]);
        usageAll(stderr);
        return 2;
    }
    const int status = checkOptions(*c, argc - 1, argv + 1);
    return status >= 0 ? status : c->run(argc - 1, argv + 1);
}
