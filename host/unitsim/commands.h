// Subcommands of unitsim. Each takes the arguments after its name
// (argv[0] is the subcommand) and returns the process exit status.
#pragma once

#include <cstdio>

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
