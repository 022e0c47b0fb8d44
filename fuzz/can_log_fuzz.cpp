// The candump log line and frame notation parsers on arbitrary lines, as
// canplayer and cansend read them: no crash, and what they accept is
// written back and read back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/layer/can_text.h"

namespace {

void check(bool ok)
{
    if (!ok)
        abort();
}

bool sameFrame(const struct can_frame &a, const struct can_frame &b)
{
    if (a.can_id != b.can_id || a.can_dlc != b.can_dlc || a.can_dlc > CAN_MAX_DLEN)
        return false;
    return (a.can_id & CAN_RTR_FLAG) || memcmp(a.data, b.data, a.can_dlc) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = (const char *)data;
    CAN_LOG_LINE_T line;
    if (CanLogParse(text, size, &line)) {
        char out[128];
        size_t len = CanLogFormat(out, sizeof out, &line);
        check(len > 0);
        CAN_LOG_LINE_T back;
        check(CanLogParse(out, len, &back));
        check(back.time.secs == line.time.secs && back.time.usecs == line.time.usecs);
        check(strcmp(back.bus, line.bus) == 0);
        check(sameFrame(back.frame, line.frame));
    }
    struct can_frame cf;
    if (CanFrameParse(text, size, &cf)) {
        char out[CAN_FRAME_TEXT_SIZE];
        size_t len = CanFrameFormat(out, sizeof out, &cf);
        check(len > 0);
        struct can_frame back;
        check(CanFrameParse(out, len, &back));
        check(sameFrame(back, cf));
    }
    return 0;
}
