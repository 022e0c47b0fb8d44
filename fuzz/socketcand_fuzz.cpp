// The socketcand message parser on arbitrary bytes, as the hub reads its
// clients and the CAN stand-in reads its server: whatever comes in, each
// step consumes what it reports within the buffer, the buffer always
// empties, and every frame or send it accepts is written back and read
// back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/layer/can_text.h"
#include "host/layer/socketcand_client.h"

namespace {

void check(bool ok)
{
    if (!ok)
        abort();
}

void roundTrip(const SOCKETCAND_MSG_T &msg)
{
    char text[SOCKETCAND_MAX_MESSAGE];
    size_t len = msg.kind == SOCKETCAND_SEND ? SocketcandFormatSend(text, sizeof text, &msg.frame)
                                             : SocketcandFormatFrame(text, sizeof text, &msg.frame, &msg.time);
    check(len > 0 && len < SOCKETCAND_MAX_MESSAGE);
    SOCKETCAND_MSG_T back;
    check(SocketcandParse(text, len, &back) == len);
    check(back.kind == msg.kind);
    check(back.frame.can_id == msg.frame.can_id && back.frame.can_dlc == msg.frame.can_dlc);
    check(back.frame.can_dlc <= CAN_MAX_DLEN);
    if (!(msg.frame.can_id & CAN_RTR_FLAG))
        check(memcmp(back.frame.data, msg.frame.data, msg.frame.can_dlc) == 0);
    if (msg.kind == SOCKETCAND_FRAME)
        check(back.time.secs == msg.time.secs && back.time.usecs == msg.time.usecs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // 1. the parser over the whole input
    const char *buf = (const char *)data;
    size_t pos = 0;
    while (pos < size) {
        SOCKETCAND_MSG_T msg;
        size_t n = SocketcandParse(buf + pos, size - pos, &msg);
        check(n <= size - pos);
        if (n == 0) {
            check(msg.kind == SOCKETCAND_NEED_MORE && size - pos < SOCKETCAND_MAX_MESSAGE);
            break;
        }
        if (msg.kind == SOCKETCAND_SEND || msg.kind == SOCKETCAND_FRAME)
            roundTrip(msg);
        pos += n;
    }

    // 2. the receive buffer fed in pieces, as recv hands them over; it never
    // fills up with bytes it cannot take
    static SOCKETCAND_RX_T rx;
    SocketcandRxReset(&rx);
    size_t fed = 0;
    size_t piece = size > 0 ? (data[0] % 97) + 1 : 1;
    while (fed < size) {
        size_t room = sizeof rx.data - rx.end;
        if (rx.start > 0) {
            memmove(rx.data, rx.data + rx.start, rx.end - rx.start);
            rx.end -= rx.start;
            rx.start = 0;
            room = sizeof rx.data - rx.end;
        }
        check(room > 0);
        size_t n = size - fed < piece ? size - fed : piece;
        if (n > room)
            n = room;
        memcpy(rx.data + rx.end, data + fed, n);
        rx.end += n;
        fed += n;
        SOCKETCAND_MSG_T msg;
        while (SocketcandRxNext(&rx, &msg))
            check(msg.kind != SOCKETCAND_JUNK && msg.kind != SOCKETCAND_NEED_MORE);
        check(rx.end - rx.start < SOCKETCAND_MAX_MESSAGE);
    }
    return 0;
}
