// The live view's frame reader on whatever a page may send: the bytes fed
// in chunks, a budget of frames a turn, the output taken a few bytes a turn
// (or never). No crash; no frame is taken while the output is above its
// bound, which it passes by one answer at most; a turn takes at most its
// budget; every frame to the page is whole and unmasked, a pong or an
// answer, and a close comes once, last, empty or with a code that may be
// sent and a UTF-8 reason.
//
// Input: budget, chunk size, bytes read a turn (0: none), repeats, then the
// page's bytes, sent that many times over (so a few pings can fill the
// bound).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/unitsim/view.h"

namespace {

constexpr size_t kMaxStream = 128 * 1024;  // twice the bound in pings
constexpr size_t kMaxAnswer = 127;         // a pong or a close: the most a frame adds
constexpr const char kAnswer[] = "{\"kind\":\"answer\",\"ok\":false,\"text\":\"no\"}";

void check(bool ok)
{
    if (!ok)
        abort();
}

struct RUN_T {
    VIEW_LINK_T link;
    size_t messages = 0;  // in this turn
    bool isClosed = false;  // the close came out
};

void OnMessage(void *ctx, const std::string &text)
{
    RUN_T *run = static_cast<RUN_T *>(ctx);
    check(text.size() <= VIEW_MAX_MESSAGE);
    ++run->messages;
    ViewFrameAppend(&run->link.queue, VIEW_OP_TEXT, kAnswer, sizeof kAnswer - 1);
}

// The frames that came out, one by one; what is left is an unfinished one.
void CheckWire(RUN_T *run, std::string *wire)
{
    const std::string &w = *wire;
    size_t at = 0;
    for (;;) {
        if (w.size() - at < 2)
            break;
        const uint8_t b0 = (uint8_t)w[at], b1 = (uint8_t)w[at + 1];
        check((b0 & 0xF0) == 0x80 && (b1 & 0x80) == 0);  // whole, unmasked
        const size_t n = b1 & 0x7F;
        check(n < 126);  // pongs, closes and these answers are short
        if (w.size() - at < 2 + n)
            break;
        const std::string payload = w.substr(at + 2, n);
        at += 2 + n;
        check(!run->isClosed);  // nothing after the close
        switch (b0 & 0x0F) {
        case VIEW_OP_PONG:
            break;
        case VIEW_OP_TEXT:
            check(payload == kAnswer);
            break;
        case VIEW_OP_CLOSE: {
            run->isClosed = true;
            if (payload.empty())
                break;
            check(payload.size() >= 2);
            const unsigned code = (unsigned)(uint8_t)payload[0] << 8 | (uint8_t)payload[1];
            check((code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999));
            check(ViewIsUtf8(std::string_view(payload.data() + 2, payload.size() - 2)));
            break;
        }
        default:
            check(false);
        }
    }
    wire->erase(0, at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    const size_t budget = 1 + data[0] % 16, chunk = 16 + data[1] * 16, readSize = (size_t)data[2] * 8;
    const std::string bytes(reinterpret_cast<const char *>(data) + 4, size - 4);
    size_t repeats = 1 + data[3];
    if (repeats * bytes.size() > kMaxStream)
        repeats = kMaxStream / bytes.size();
    std::string stream;
    for (size_t i = 0; i < repeats; ++i)
        stream += bytes;

    RUN_T run;
    VIEW_LINK_T &l = run.link;
    std::string wire;
    size_t at = 0;
    for (unsigned idle = 0; idle < 3;) {
        const size_t inBefore = l.in.size(), atBefore = at;
        if (at < stream.size() && l.in.size() < VIEW_MAX_INPUT && !l.isCloseReceived) {
            const size_t n = std::min(chunk, stream.size() - at);
            l.in.append(stream, at, n);
            at += n;
        }
        const bool isHeld = ViewLinkQueued(l) > VIEW_MAX_QUEUED;
        const size_t held = l.in.size();
        run.messages = 0;
        ViewLinkTake(&l, budget, OnMessage, &run);
        check(run.messages <= budget);
        check(!isHeld || l.in.size() == held);  // held back: nothing taken
        check(ViewLinkQueued(l) <= VIEW_MAX_QUEUED + kMaxAnswer);
        // the page reads some of its output
        ViewLinkRefill(&l);
        const size_t n = std::min(readSize, l.out.size() - l.outAt);
        wire.append(l.out, l.outAt, n);
        l.outAt += n;
        CheckWire(&run, &wire);
        const bool isStill = at == atBefore && l.in.size() == inBefore && n == 0;
        idle = isStill ? idle + 1 : 0;
    }
    if (readSize > 0)
        check(wire.empty() && l.queue.empty());  // all out, in whole frames
    if (l.isCloseReceived)
        check(l.isClosing);  // the page's close is answered
    return 0;
}
