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
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace {

const UnitsimCommand kCommands[] = {
    // { "name", "args", cmd_fn },
    {"init", "[--touch] ROOT         lay out a fresh unit root (--touch: 800x480 touch unit)", cmd_init},
    {"start", "ROOT [PROGRAM [ARGS]]  boot the unit on ROOT (default: the dashboard)", cmd_start},
    {"key", "ROOT GPIO down|up      press or release a key (68 69 71 99 70)", cmd_key},
    {"touch", "ROOT X Y down|up [N]   touch the panel of a touch unit (raw coordinates)", cmd_touch},
    {"watchdog", "ROOT                   time-out, keep-alives, last keep-alive, magic close", cmd_watchdog},
    {"canhub", "[-q BYTES] [HOST:PORT] socketcand-compatible hub of the CAN buses", cmd_canhub},
    {"cansend", "BUS ID#DATA            send one frame (123#11223344, 1FFFFFFF#R)", cmd_cansend},
    {"candump", "[-n COUNT] BUS...      print the buses' frames as a candump log", cmd_candump},
    {"canplayer", "FILE                   replay a candump log with its timing", cmd_canplayer},
    {"screenshot", "ROOT FILE.png          the buffer on the unit's screen as a PNG", cmd_screenshot},
    {"ecu", "[--stop ID] [--set F=V] [--at S] the engine control unit's 46 messages (--list, --replay FILE)", cmd_ecu},
    {"xcp", "[--bus BUS] STEP...  XCP master: connect, unlock, upload, download, checksum, daq", cmd_xcp},
    {"ioboard", "ROOT [--app-version N] [--junk] ...  the I/O board on ROOT/dev/ttySP2 (--image FILE)", cmd_ioboard},
    {"usb", "ROOT insert [NAME]|remove  put the USB stick in (with its mount service) or pull it", cmd_usb},
    {"view", "ROOT [HOST:PORT]       the screen live in a web browser, with keys and stick", cmd_view},
};

void usage(void)
{
    fprintf(stderr, "usage: unitsim COMMAND ARGS...\n\ncommands:\n");
    for (const UnitsimCommand &c : kCommands)
        fprintf(stderr, "  %-11s %s\n", c.name, c.usage);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0) {
        usage();
        return argc < 2 ? 2 : 0;
    }
    for (const UnitsimCommand &c : kCommands)
        if (strcmp(argv[1], c.name) == 0)
            return c.run(argc - 1, argv + 1);
    fprintf(stderr, "unitsim: unknown command '%s'\n", argv[1]);
    usage();
    return 2;
}
