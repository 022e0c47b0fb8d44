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
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "host/layer/can_text.h"
#include "host/layer/socketcand_client.h"

// Turns one ID#DATA argument into a frame and writes it to the named bus through the socketcand
// server. The bus name and the frame text are both checked before any connection is opened, so a
// bad argument is reported without touching the server. When the parser rejects the text, a second
// pass over it finds the part to blame, purely to word the message.
extern const char kCansendHelp[] =
    "  BUS: can0 or can1 (the unit's ports, carried by the hub of UNIT_CAN_SERVER)\n"
    "  ID: 3 hex digits (standard, up to 7FF) or 8 (extended, up to 1FFFFFFF);\n"
    "  DATA: up to 8 bytes of two hex digits, optionally separated by '.', or\n"
    "  R[DLC] for a remote frame\n"
    "examples:\n"
    "  unitsim cansend can0 7A0#1122334455667788\n"
    "  unitsim cansend can0 1FFFFFFF#11.22\n"
    "  unitsim cansend can1 130#R\n";

namespace {

constexpr U32 kTimeoutMs = 2000;

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Why CanFrameParse refused the text.
void frameFault(const char *text, char *why, size_t size)
{
    // The checks run left to right and the first that fails sets the message, so each may rely on
    // the ones before it.
    const char *hash = strchr(text, '#');
    if (hash == nullptr) {
        snprintf(why, size, "'%s' is no frame: want ID#DATA", text);
        return;
    }
    const int idLen = (int)(hash - text);
    bool hexId = idLen > 0;
    for (int i = 0; i < idLen; i++)
        hexId = hexId && isHexDigit(text[i]);
    // strtoul stops at the '#', so the id needs no copy. Ids from 20000000 to 3FFFFFFF pass here
    // because cmd_cansend has its own message for error frames.
    if (!hexId || (idLen != 3 && idLen != 8) || (idLen == 3 && strtoul(text, nullptr, 16) > 0x7FF) ||
        (idLen == 8 && strtoul(text, nullptr, 16) > 0x3FFFFFFF)) {
        snprintf(why, size, "bad id '%.*s': 3 hex digits up to 7FF (standard) or 8 up to 1FFFFFFF (extended)",
                 idLen, text);
        return;
    }
    const char *data = hash + 1;
    if (data[0] == 'R') {
        snprintf(why, size, "bad remote frame '%s': R or R0 to R8", data);
        return;
    }
    int digits = 0;
    for (const char *p = data; *p != '\0'; p++) {
        if (*p == '.')
            continue;
        if (!isHexDigit(*p)) {
            snprintf(why, size, "bad hex '%c' in the data '%s'", *p, data);
            return;
        }
        digits++;
    }
    // An odd digit rounds up to a started byte: 17 digits are reported as 9 bytes.
    if (digits > 16)
        snprintf(why, size, "too many bytes: %d of at most 8 in '%s'", (digits + 1) / 2, data);
    else
        snprintf(why, size, "bad data '%s': bytes of two hex digits each, '.' only between bytes", data);
}

}  // namespace

int cmd_cansend(int argc, char **argv)
{
    if (argc != 3)
        return UnitsimRefuse("cansend", argc < 3 ? "want BUS ID#DATA" : "one frame only: BUS ID#DATA");
    const char *bus = argv[1];
    struct can_frame cf;
    // A negative result means go on; any other is the exit status.
    const int busStatus = UnitsimCheckBus("cansend", bus);
    if (busStatus >= 0)
        return busStatus;
    if (!CanFrameParse(argv[2], strlen(argv[2]), &cf)) {
        char why[160];
        frameFault(argv[2], why, sizeof why);
        return UnitsimRefuse("cansend", "%s", why);
    }
    // 20000001#00 gets here, for example: its id has the error flag set.
    if (cf.can_id & CAN_ERR_FLAG) {
        fprintf(stderr, "unitsim cansend: %s is an error frame (id above 1FFFFFFF); those cannot be sent\n", argv[2]);
        return 1;
    }
    char text[SOCKETCAND_MAX_MESSAGE];
    size_t len = SocketcandFormatSend(text, sizeof text, &cf);
    SOCKETCAND_RX_T *rx = new SOCKETCAND_RX_T;
    int fd = SocketcandOpenBus(bus, FALSE, rx, kTimeoutMs);
    // The receive state serves only the opening, so it is freed before the result is tested, on
    // both paths.
    delete rx;
    if (fd < 0) {
        UnitsimCannotOpenBus("cansend", bus);
        return 1;
    }
    if (!SocketcandWriteAll(fd, text, len)) {
        fprintf(stderr, "unitsim cansend: write failed: %s\n", strerror(errno));
        // With the write failed, the connection is finished with a zero timeout.
        SocketcandFinish(fd, 0);
        return 1;
    }
    SocketcandFinish(fd, kTimeoutMs);
    return 0;
}
