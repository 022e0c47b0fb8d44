// Subcommands of unitsim. Each takes the arguments after its name
// (argv[0] is the subcommand) and returns the process exit status.
#pragma once

#include <poll.h>

#include <csignal>
#include <cstdio>
#include <string>

struct UnitsimCommand {
    const char *name;
    const char *usage;  // one line: the arguments, two blanks or more, what it does
    int (*run)(int argc, char **argv);
    // The lines `unitsim NAME --help` prints after the usage line.
    const char *help = nullptr;
    // With options given, unitsim itself answers -h/--help (usage on stdout,
    // exit 0) and refuses any option not listed (usage on stderr, exit 2)
    // before the command runs: "-n= --list" ('=': takes a value), "" for
    // none. nullptr leaves every argument to the command.
    const char *options = nullptr;
    // Options are looked for up to this many plain arguments; the rest are
    // passed on as they are (0: all arguments are looked at).
    int optionsUpTo = 0;
};

// The usage of a command (its line of the table, then its help).
void UnitsimUsage(const char *name, FILE *out);
// Refuses the command's arguments: "unitsim NAME: WHY" and the usage on
// stderr; returns 2, the exit status of a refusal.
int UnitsimRefuse(const char *name, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// A bus name for cansend and candump: -1 for can0 and can1 (the unit's
// ports, the buses the hub carries); else the refusal's exit status.
int UnitsimCheckBus(const char *name, const char *bus);
// The laid-out unit root at path, resolved into root (PATH_MAX bytes);
// false, with "no unit root at PATH (lay one out with unitsim init)" for
// command name, when there is none.
bool UnitsimFindRoot(const char *name, const char *path, char *root);
// "unitsim NAME: cannot open BUS ..." on stderr for a failed open of a bus
// (errno set by it): the hub's address, and how to start a hub when none
// listens there.
void UnitsimCannotOpenBus(const char *name, const char *bus);
// Calls onStop (which sets the tool's stop flag) for SIGINT and SIGTERM,
// without SA_RESTART: a write they come in returns EINTR.
void UnitsimStopSignals(void (*onStop)(int));
// ppoll that does not wait once *stop is set: the stop signals are blocked
// from the flag's test into the wait, so one between them is not lost.
int UnitsimWait(const volatile sig_atomic_t *stop, struct pollfd *fds, nfds_t count, const struct timespec *timeout);
// Writes all of data to fd (a pipe, a terminal, a file), waiting for room;
// false on an error, or when there is no room and *stop is set.
bool UnitsimWriteAll(int fd, const char *data, size_t length, const volatile sig_atomic_t *stop);
// A message on stderr through UnitsimWriteAll.
void UnitsimLog(const volatile sig_atomic_t *stop, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// A lock of a root (flock on ROOT/REL, the holder's pid in it) that the
// kernel releases when its holder ends. Takes it for this process and keeps
// the descriptor open (across an exec too); with writePid the file then
// holds this process's pid. -1 when it is held, after "unitsim NAME: WHO
// ROOT already (pid N); stop it first (kill -TERM N)" on stderr, or on an
// error (said too).
int UnitsimTakeLock(const char *name, const char *root, const char *rel, const char *who, bool writePid);
// The unit's lock of a root, held by the unit `unitsim start` became.
constexpr const char *UNITSIM_UNIT_LOCK = "run/unit.lock";
// The I/O board simulator's lock of the root it serves.
constexpr const char *UNITSIM_IOBOARD_LOCK = "run/ioboard.lock";

// What listens on a TCP port ("pid 123: unitsim canhub 127.0.0.1:29536"),
// where this user may look; "" when it cannot tell.
std::string UnitsimListener(unsigned port);

// After a unit's boot is recorded on the root: a stick that is in (its
// mount service runs, its folder is there) is reported again, as the
// service reports a stick it mounts, so that the new unit finds it.
void UnitsimReportStickAgain(const char *root, long unitPid);
// The mount service's record of a root, "<pid> <start ticks> <NAME>" (the
// name to the line end, blanks and all); false when there is none or it
// names no stick.
bool UnitsimReadServiceRecord(const std::string &root, long *pPid, unsigned long long *pTicks,
                              std::string *pStick);

// Each command file defines one of these (and its help text); the table in
// unitsim.cpp lists them.
extern const char kInitHelp[], kStartHelp[], kKeyHelp[], kWatchdogHelp[], kScreenshotHelp[], kUsbHelp[];
extern const char kXcpHelp[], kEcuHelp[], kCanhubHelp[], kCansendHelp[], kCandumpHelp[], kCanplayerHelp[];
int cmd_init(int argc, char **argv);
int cmd_start(int argc, char **argv);
int cmd_key(int argc, char **argv);
int cmd_touch(int argc, char **argv);
int cmd_watchdog(int argc, char **argv);
int cmd_screenshot(int argc, char **argv);
int cmd_usb(int argc, char **argv);
int cmd_xcp(int argc, char **argv);
int cmd_ecu(int argc, char **argv);
int cmd_canhub(int argc, char **argv);
int cmd_cansend(int argc, char **argv);
int cmd_candump(int argc, char **argv);
int cmd_canplayer(int argc, char **argv);
int cmd_ioboard(int argc, char **argv);
int cmd_view(int argc, char **argv);
