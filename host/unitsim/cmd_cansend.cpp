// unitsim cansend: sends one frame, as can-utils' cansend.
//
//   unitsim cansend can0 123#1122334455667788    standard data frame
//   unitsim cansend can0 1FFFFFFF#11.22          extended, '.' between bytes
//   unitsim cansend can1 130#R                   remote frame (R8: DLC 8)
//
// The frame goes to the socketcand server of UNIT_CAN_SERVER (default
// 127.0.0.1:29536); the command returns once the server has taken it.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "host/layer/can_text.h"
#include "host/layer/socketcand_client.h"

namespace {

constexpr U32 kTimeoutMs = 2000;

int usage(void)
{
    fprintf(stderr, "usage: unitsim cansend BUS ID#DATA\n"
                    "  ID: 3 hex digits (standard) or 8 (extended); DATA: up to 8 bytes in hex,\n"
                    "  optionally separated by '.', or R[DLC] for a remote frame\n"
                    "examples:\n"
                    "  unitsim cansend can0 123#1122334455667788\n"
                    "  unitsim cansend can0 1FFFFFFF#11.22\n"
                    "  unitsim cansend can1 130#R\n");
    return 2;
}

}  // namespace

int cmd_cansend(int argc, char **argv)
{
    if (argc != 3)
        return usage();
    const char *bus = argv[1];
    struct can_frame cf;
    if (!CanBusNameValid(bus, strlen(bus))) {
        fprintf(stderr, "cansend: not a bus name: %s\n", bus);
        return usage();
    }
    if (!CanFrameParse(argv[2], strlen(argv[2]), &cf)) {
        fprintf(stderr, "cansend: not a frame: %s\n", argv[2]);
        return usage();
    }
    if (cf.can_id & CAN_ERR_FLAG) {
        fprintf(stderr, "cansend: error frames cannot be sent\n");
        return 1;
    }
    char text[SOCKETCAND_MAX_MESSAGE];
    size_t len = SocketcandFormatSend(text, sizeof text, &cf);
    SOCKETCAND_RX_T *rx = new SOCKETCAND_RX_T;
    int fd = SocketcandOpenBus(bus, FALSE, rx, kTimeoutMs);
    delete rx;
    if (fd < 0) {
        fprintf(stderr, "cansend: cannot open %s: %s\n", bus, strerror(errno));
        return 1;
    }
    if (!SocketcandWriteAll(fd, text, len)) {
        fprintf(stderr, "cansend: write failed: %s\n", strerror(errno));
        SocketcandFinish(fd, 0);
        return 1;
    }
    SocketcandFinish(fd, kTimeoutMs);
    return 0;
}
