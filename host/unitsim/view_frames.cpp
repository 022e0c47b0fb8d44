// A page's WebSocket without the socket: the frames the page sent, taken
// out of its input a few a turn, and the frames that wait for it. The
// page's frames are masked, control frames whole and short, its messages
// text of at most VIEW_MAX_MESSAGE bytes; anything else closes the link with
// the code that says why. What waits for the page besides its picture counts
// against VIEW_MAX_QUEUED: above it no frame is taken (a ping would add a
// pong), so a page that sends and never reads holds a bounded output.
#include "view.h"

namespace {

// ---- constants -------------------------------------------------------------------

constexpr size_t kMaxReason = 123;  // a close's payload is at most 125 bytes
constexpr unsigned kProtocolError = 1002, kUnsupported = 1003, kNotUtf8 = 1007, kTooBig = 1009;

// ---- helpers ----------------------------------------------------------------------

// A close code an endpoint may send (RFC 6455 7.4): the defined ones but
// those kept for no frame (1004-1006, 1015), and 3000-4999.
bool IsSendableCloseCode(unsigned code)
{
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

// The page's close: its code back, or why it may not be.
void AnswerClose(VIEW_LINK_T *link, const char *payload, size_t n)
{
    if (n == 0) {
        ViewLinkClose(link, 0, "");
        return;
    }
    if (n == 1) {
        ViewLinkClose(link, kProtocolError, "a close payload of one byte");
        return;
    }
    const unsigned code = (unsigned)(U8)payload[0] << 8 | (U8)payload[1];
    if (!IsSendableCloseCode(code))
        ViewLinkClose(link, kProtocolError, "a close code no endpoint sends");
    else if (!ViewIsUtf8(std::string_view(payload + 2, n - 2)))
        ViewLinkClose(link, kNotUtf8, "a close reason that is not UTF-8");
    else
        ViewLinkClose(link, code, "");
}

// A frame no page sends: the link closes and nothing more is taken.
void Refuse(VIEW_LINK_T *link, unsigned code, const char *reason)
{
    ViewLinkClose(link, code, reason);
    link->in.clear();
}

}  // namespace

void ViewFrameAppend(std::string *out, U8 opcode, const char *data, size_t n)
{
    *out += (char)(0x80 | opcode);
    if (n < 126) {
        *out += (char)n;
    } else if (n < 65536) {
        *out += (char)126;
        *out += (char)(U8)(n >> 8);
        *out += (char)(U8)n;
    } else {
        *out += (char)127;
        for (int i = 7; i >= 0; --i)
            *out += (char)(U8)((U64)n >> (i * 8));
    }
    out->append(data, n);
}

void ViewLinkClose(VIEW_LINK_T *link, unsigned code, const std::string &reason)
{
    if (link->isClosing)
        return;
    link->isClosing = true;
    link->queue.clear();  // nothing goes after the close
    std::string payload;
    if (code != 0) {
        payload += (char)(U8)(code >> 8);
        payload += (char)(U8)code;
        payload += reason.substr(0, ViewCutUtf8(reason, kMaxReason));
    }
    ViewFrameAppend(&link->queue, VIEW_OP_CLOSE, payload.data(), payload.size());
}

size_t ViewLinkQueued(const VIEW_LINK_T &link)
{
    const size_t before = link.out.size() - link.pictureSize;
    return link.queue.size() + (link.outAt < before ? before - link.outAt : 0);
}

bool ViewLinkTake(VIEW_LINK_T *link, size_t budget, void (*onMessage)(void *ctx, const std::string &text), void *ctx)
{
    std::string &b = link->in;
    size_t at = 0;  // the frames before it are taken
    bool isLeft = false;
    for (size_t taken = 0; !link->isCloseReceived && ViewLinkQueued(*link) <= VIEW_MAX_QUEUED; ++taken) {
        // above the bound: taken once the page has read its output
        const size_t have = b.size() - at;
        if (have < 2)
            break;
        const U8 b0 = (U8)b[at], b1 = (U8)b[at + 1];
        size_t head = 2;
        U64 n = b1 & 0x7F;
        if (n == 126) {
            if (have < 4)
                break;
            n = (U64)(U8)b[at + 2] << 8 | (U8)b[at + 3];
            head = 4;
        } else if (n == 127) {
            if (have < 10)
                break;
            n = 0;
            for (size_t i = 0; i < 8; ++i)
                n = n << 8 | (U8)b[at + 2 + i];
            head = 10;
        }
        const U8 opcode = b0 & 0x0F;
        const bool isFin = (b0 & 0x80) != 0;
        if ((b0 & 0x70) != 0 || (b1 & 0x80) == 0 || (opcode >= 8 && (!isFin || n > 125))) {
            Refuse(link, kProtocolError, "frames from a page are masked, unextended and whole when control");
            return false;
        }
        if (n > VIEW_MAX_MESSAGE || link->message.size() + n > VIEW_MAX_MESSAGE) {
            Refuse(link, kTooBig, "messages to the view are short");
            return false;
        }
        if (have < head + 4 + n)
            break;
        if (taken == budget) {
            isLeft = true;
            break;
        }
        // unmasked where it stands
        const size_t key = at + head, size = (size_t)n;
        char *payload = &b[key + 4];
        for (size_t i = 0; i < size; ++i)
            payload[i] = (char)(payload[i] ^ b[key + (i & 3)]);
        at = key + 4 + size;
        if (opcode == VIEW_OP_PING) {
            if (!link->isClosing)
                ViewFrameAppend(&link->queue, VIEW_OP_PONG, payload, size);
        } else if (opcode == VIEW_OP_CLOSE) {
            link->isCloseReceived = true;
            at = b.size();  // nothing after it is taken
            AnswerClose(link, payload, size);
        } else if (opcode == VIEW_OP_PONG) {
            // an answer to our ping: that it came is all
        } else if (opcode == VIEW_OP_BINARY || (opcode == 0 && !link->isInMessage) ||
                   (opcode == VIEW_OP_TEXT && link->isInMessage) || (opcode != 0 && opcode != VIEW_OP_TEXT)) {
            if (opcode == VIEW_OP_BINARY)
                Refuse(link, kUnsupported, "the view takes text commands");
            else
                Refuse(link, kProtocolError, "frames out of order");
            return false;
        } else {
            link->message.append(payload, size);
            link->isInMessage = !isFin;
            if (isFin) {
                if (!link->isClosing)
                    onMessage(ctx, link->message);
                link->message.clear();
            }
        }
    }
    link->in.erase(0, at);
    return isLeft;
}

bool ViewLinkRefill(VIEW_LINK_T *link)
{
    if (link->outAt < link->out.size())
        return false;
    link->out.clear();
    link->outAt = 0;
    link->pictureSize = 0;
    link->out.swap(link->queue);
    return true;
}
