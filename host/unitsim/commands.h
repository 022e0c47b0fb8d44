// Subcommands of unitsim. Each takes the arguments after its name
// (argv[0] is the subcommand) and returns the process exit status.
#pragma once

struct UnitsimCommand {
    const char *name;
    const char *usage;  // one line: arguments after the name
    int (*run)(int argc, char **argv);
};

// Each command file defines one of these; the table in unitsim.cpp lists them.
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
int cmd_ecu(int argc, char **argv);
