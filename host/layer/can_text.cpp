// Text forms of CAN frames: frame notation, candump log line, socketcand.
#include "can_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Most tokens in one socketcand message: "send", ID, LEN and 8 bytes.
constexpr size_t kMaxTokens = 16;

// A token is a view into the caller's text: its characters are neither copied nor NUL-terminated,
// so read them only with length and only while that buffer is alive.
struct TOKEN_T {
    const char *text;
    size_t length;
};

// value of a hex digit, -1 for anything else
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Line ends count as blanks, so splitTokens also drops the CR and LF at the end of a log line.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Hex number of 1..8 digits.
bool parseHex(const char *text, size_t length, U32 *value)
{
    // Eight digits fill the 32 bits of v; a ninth would shift the first one out unnoticed.
    if (length == 0 || length > 8)
        return false;
    U32 v = 0;
    for (size_t i = 0; i < length; i++) {
        int d = hexValue(text[i]);
        if (d < 0)
            return false;
        v = (v << 4) | (U32)d;
    }
    *value = v;
    return true;
}

// Decimal number of 1..maxDigits digits, at most `max`.
bool parseDecimal(const char *text, size_t length, size_t maxDigits, U64 max, U64 *value)
{
    // The digit limit is checked before the loop because the sum in v can only be compared with
    // max once it is known not to have wrapped.
    if (length == 0 || length > maxDigits)
        return false;
    U64 v = 0;
    for (size_t i = 0; i < length; i++) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (U64)(text[i] - '0');  // maxDigits <= 19 keeps this in range
    }
    if (v > max)
        return false;
    *value = v;
    return true;
}

// Identifier word from `digits` hex digits: standard when short (1..maxStd
// digits), extended with 8; with `allowError` bit 29 makes an error frame.
bool parseId(const char *text, size_t length, size_t maxStdDigits, bool allowError, canid_t *id)
{
    U32 v;
    if (!parseHex(text, length, &v))
        return false;
    // With maxStdDigits 3, "1" and "7FF" are standard identifiers and "800" fails the mask. Texts
    // of 4 to 7 digits fit neither form and are refused by the length test that follows.
    if (length <= maxStdDigits) {
        if (v > CAN_SFF_MASK)
            return false;
        *id = v;
        return true;
    }
    if (length != 8)
        return false;
    // Only the 29 identifier bits and bit 29 may be set. The two bits above are the kernel's
    // remote and extended flags, which must come from the notation and not from the digits:
    // "40000123" is refused.
    if (v & ~(CAN_EFF_MASK | CAN_ERR_FLAG))
        return false;
    if (v & CAN_ERR_FLAG) {
        if (!allowError)
            return false;
        *id = v;  // error class in the low bits, no extended flag
        return true;
    }
    *id = v | CAN_EFF_FLAG;
    return true;
}

// "R" or "R<dlc>" of a remote frame.
bool parseRemote(const char *text, size_t length, U8 *dlc)
{
    if (length == 0 || text[0] != 'R')
        return false;
    if (length == 1) {
        *dlc = 0;
        return true;
    }
    // One digit at most: "R8" gives 8, while "R9" and "R08" are refused.
    if (length == 2 && text[1] >= '0' && text[1] <= '8') {
        *dlc = (U8)(text[1] - '0');
        return true;
    }
    return false;
}

// Appends hex pairs of text (no separators) to cf's data; false past 8 bytes.
bool appendHexBytes(const char *text, size_t length, struct can_frame *cf)
{
    // An even length also keeps the read of text[i + 1] below inside the text.
    if (length % 2 != 0)
        return false;
    for (size_t i = 0; i < length; i += 2) {
        int hi = hexValue(text[i]);
        int lo = hexValue(text[i + 1]);
        // Pairs stored before a bad one stay in cf, so callers fill a local frame and drop it on
        // failure.
        if (hi < 0 || lo < 0 || cf->can_dlc >= CAN_MAX_DLEN)
            return false;
        // can_dlc doubles as the write position: a further call goes on where the last one
        // stopped, which lets CanFrameParse pass one pair at a time.
        cf->data[cf->can_dlc++] = (U8)((hi << 4) | lo);
    }
    return true;
}

// "SECS.USECS" with 1..6 fraction digits (fraction digits padded right).
bool parseTime(const char *text, size_t length, size_t exactFraction, CAN_TEXT_TIME_T *time)
{
    // exactFraction 0 accepts 1 to 6 fraction digits, as a socketcand frame message may have;
    // CanLogParse passes 6 to insist on all of them.
    const char *dot = (const char *)memchr(text, '.', length);
    if (dot == nullptr)
        return false;
    size_t secLen = (size_t)(dot - text);
    size_t fracLen = length - secLen - 1;
    U64 secs, frac;
    // 14 is the number of digits in CAN_TEXT_MAX_SECS, so a longer number is refused before its
    // value matters.
    if (!parseDecimal(text, secLen, 14, CAN_TEXT_MAX_SECS, &secs))
        return false;
    if (exactFraction != 0 && fracLen != exactFraction)
        return false;
    if (!parseDecimal(dot + 1, fracLen, 6, 999999, &frac))
        return false;
    // The digits are a fraction, not a count: "1.5" parses as 5 and is multiplied by ten five
    // times to give 500000 us, while "1.000005" stays at 5.
    for (size_t i = fracLen; i < 6; i++)
        frac *= 10;
    time->secs = secs;
    time->usecs = (U32)frac;
    return true;
}

// Returns the number of tokens stored. When there are more than maxTokens, the first maxTokens are
// still valid and *tooMany tells the caller that the rest was left out.
size_t splitTokens(const char *text, size_t length, TOKEN_T *tokens, size_t maxTokens, bool *tooMany)
{
    size_t n = 0;
    size_t i = 0;
    *tooMany = false;
    while (i < length) {
        while (i < length && isBlank(text[i]))
            i++;
        // Trailing blanks end here, so they never produce an empty token.
        if (i >= length)
            break;
        size_t start = i;
        while (i < length && !isBlank(text[i]))
            i++;
        // Tested only once another token has been found: exactly maxTokens tokens followed by
        // blanks are not too many.
        if (n == maxTokens) {
            *tooMany = true;
            return n;
        }
        tokens[n].text = text + start;
        tokens[n].length = i - start;
        n++;
    }
    return n;
}

// The match is exact and case-sensitive. Comparing the lengths first keeps memcmp inside the token
// and "okay" from matching "ok".
bool tokenIs(const TOKEN_T &t, const char *word)
{
    size_t len = strlen(word);
    return t.length == len && memcmp(t.text, word, len) == 0;
}

// Appends with snprintf; false (and nothing more is written) when full.
bool append(char *out, size_t size, size_t *pos, const char *fmt, ...) __attribute__((format(printf, 4, 5)));
bool append(char *out, size_t size, size_t *pos, const char *fmt, ...)
{
    // Keeps size - *pos from wrapping round below, and covers a size of 0.
    if (*pos >= size)
        return false;
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(out + *pos, size - *pos, fmt, ap);
    va_end(ap);
    // vsnprintf returns the length it wanted to write, without the NUL. A result equal to the room
    // left therefore means a cut text: "123" needs 4 bytes and fails with 3. *pos then stays where
    // it was.
    if (n < 0 || (size_t)n >= size - *pos)
        return false;
    *pos += (size_t)n;
    return true;
}

// Common exit of the formatters: if a step failed, the partial text is emptied, so a caller never
// sees half a message. With size 0 there is no byte to put the NUL in.
size_t finish(char *out, size_t size, size_t pos, bool ok)
{
    if (!ok) {
        if (size > 0)
            out[0] = '\0';
        return 0;
    }
    return pos;
}

// The formatters take their length from here and not from can_dlc, which keeps their loops inside
// the eight data bytes.
U8 frameLength(const struct can_frame *cf) { return cf->can_dlc > CAN_MAX_DLEN ? CAN_MAX_DLEN : cf->can_dlc; }

// "123", "1FFFFFFF" (extended) or "20000004" (error frame)
bool appendId(char *out, size_t size, size_t *pos, const struct can_frame *cf)
{
    // The error flag is tested first and stays in the printed number, since bit 29 is how parseId
    // recognises an error frame.
    if (cf->can_id & CAN_ERR_FLAG)
        return append(out, size, pos, "%08X", cf->can_id & (CAN_ERR_MASK | CAN_ERR_FLAG));
    // Always eight digits, because the digit count is what marks the frame as extended: extended
    // 0x123 becomes "00000123", standard 0x123 becomes "123".
    if (cf->can_id & CAN_EFF_FLAG)
        return append(out, size, pos, "%08X", cf->can_id & CAN_EFF_MASK);
    return append(out, size, pos, "%03X", cf->can_id & CAN_SFF_MASK);
}

// data as one hex string, or "R"/"R<dlc>" for a remote frame
bool appendData(char *out, size_t size, size_t *pos, const struct can_frame *cf)
{
    U8 len = frameLength(cf);
    // A remote frame carries no data, so only its length is written. Length 0 is a bare "R", which
    // parseRemote reads back as 0.
    if (cf->can_id & CAN_RTR_FLAG)
        return len ? append(out, size, pos, "R%u", (unsigned)len) : append(out, size, pos, "R");
    bool ok = true;
    for (U8 i = 0; i < len && ok; i++)
        ok = append(out, size, pos, "%02X", cf->data[i]);
    return ok;
}

// Takes the text between '<' and '>'. The kind starts as BAD, so each early return below reports
// bad arguments; bus, frame and time are filled only for the kinds that carry them.
void parseMessage(const char *text, size_t length, SOCKETCAND_MSG_T *msg)
{
    TOKEN_T tok[kMaxTokens];
    bool tooMany;
    size_t n = splitTokens(text, length, tok, kMaxTokens, &tooMany);
    msg->kind = SOCKETCAND_BAD;
    // "<>" and "< >" have no word and are BAD, as is a message of more than kMaxTokens tokens,
    // whatever its word.
    if (tooMany || n == 0)
        return;
    const TOKEN_T &word = tok[0];
    if (tokenIs(word, "hi")) {
        msg->kind = n == 1 ? SOCKETCAND_HI : SOCKETCAND_BAD;
    } else if (tokenIs(word, "ok")) {
        msg->kind = n == 1 ? SOCKETCAND_OK : SOCKETCAND_BAD;
    } else if (tokenIs(word, "error")) {
        msg->kind = SOCKETCAND_ERROR;  // any explanation follows
    } else if (tokenIs(word, "echo")) {
        msg->kind = n == 1 ? SOCKETCAND_ECHO : SOCKETCAND_BAD;
    } else if (tokenIs(word, "rawmode")) {
        msg->kind = n == 1 ? SOCKETCAND_RAWMODE : SOCKETCAND_BAD;
    } else if (tokenIs(word, "open")) {
        // CanBusNameValid caps the length at CAN_BUS_NAME_SIZE - 1, which leaves room for the NUL
        // added by hand below; the token itself has none.
        if (n != 2 || !CanBusNameValid(tok[1].text, tok[1].length))
            return;
        memcpy(msg->bus, tok[1].text, tok[1].length);
        msg->bus[tok[1].length] = '\0';
        msg->kind = SOCKETCAND_OPEN;
    } else if (tokenIs(word, "send")) {
        // send ID LEN (B0 .. B(LEN-1) | R)
        struct can_frame cf = {};
        U64 len;
        // The count is tested first, because tok[1] and tok[2] are unset when there are fewer
        // tokens. The false argument refuses identifiers with bit 29, so an error frame cannot be
        // sent.
        if (n < 3 || !parseId(tok[1].text, tok[1].length, 3, false, &cf.can_id) ||
            !parseDecimal(tok[2].text, tok[2].length, 2, CAN_MAX_DLEN, &len))
            return;
        // For a remote frame LEN is the DLC and no bytes follow. "R" is no hex digit, so it cannot
        // be mistaken for a data byte.
        if (n == 4 && tokenIs(tok[3], "R")) {
            cf.can_id |= CAN_RTR_FLAG;
            cf.can_dlc = (U8)len;
        } else {
            // n is at least 3 here, so the subtraction cannot wrap. As len is at most 8, this also
            // bounds the loop that fills cf.data.
            if (n - 3 != len)
                return;
            for (size_t i = 3; i < n; i++) {
                U32 b;
                // One digit is enough for a byte: "5" is stored as 0x05.
                if (tok[i].length > 2 || !parseHex(tok[i].text, tok[i].length, &b))
                    return;
                cf.data[cf.can_dlc++] = (U8)b;
            }
        }
        msg->frame = cf;
        msg->kind = SOCKETCAND_SEND;
    } else if (tokenIs(word, "frame")) {
        // frame ID SECS.USECS [DATA... | R[dlc]]
        struct can_frame cf = {};
        CAN_TEXT_TIME_T time;
        if (n < 3 || !parseId(tok[1].text, tok[1].length, 3, true, &cf.can_id) ||
            !parseTime(tok[2].text, tok[2].length, 0, &time))
            return;
        // A single token after the time may be a remote mark or data. If parseRemote refuses it,
        // the hex branch decides: "1122" is data, while "R9" fails there too and leaves the kind
        // BAD.
        if (n == 4 && parseRemote(tok[3].text, tok[3].length, &cf.can_dlc)) {
            if (cf.can_id & CAN_ERR_FLAG)
                return;
            cf.can_id |= CAN_RTR_FLAG;
        } else {
            // Data may come as one string or in several tokens: "1122" and "11 22" give the same
            // frame. With no token the loop does not run and the length stays 0.
            for (size_t i = 3; i < n; i++)
                if (!appendHexBytes(tok[i].text, tok[i].length, &cf))
                    return;
        }
        msg->frame = cf;
        msg->time = time;
        msg->kind = SOCKETCAND_FRAME;
    } else {
        msg->kind = SOCKETCAND_OTHER;
    }
}

}  // namespace

// The upper limit keeps one byte free for the NUL in a buffer of CAN_BUS_NAME_SIZE. The name needs
// no terminator of its own, so tokens can be passed directly.
BOOL CanBusNameValid(const char *name, size_t length)
{
    if (length == 0 || length >= CAN_BUS_NAME_SIZE)
        return FALSE;
    for (size_t i = 0; i < length; i++) {
        char c = name[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-';
        if (!ok)
            return FALSE;
    }
    return TRUE;
}

BOOL CanFrameParse(const char *text, size_t length, struct can_frame *cf)
{
    const char *hash = (const char *)memchr(text, '#', length);
    if (hash == nullptr)
        return FALSE;
    size_t idLen = (size_t)(hash - text);
    // Stricter than parseId, which would take 1 or 2 digits as well: "12 ..." is an identifier in
    // a socketcand message, but "12#" is no frame notation.
    if (idLen != 3 && idLen != 8)
        return FALSE;
    struct can_frame f = {};
    if (!parseId(text, idLen, 3, true, &f.can_id))
        return FALSE;
    const char *data = hash + 1;
    size_t dataLen = length - idLen - 1;
    // 'R' is no hex digit, so the first character alone separates a remote frame from data. An
    // error frame cannot be remote.
    if (dataLen > 0 && data[0] == 'R') {
        if ((f.can_id & CAN_ERR_FLAG) || !parseRemote(data, dataLen, &f.can_dlc))
            return FALSE;
        f.can_id |= CAN_RTR_FLAG;
        *cf = f;
        return TRUE;
    }
    size_t i = 0;
    while (i < dataLen) {
        // The first test keeps the read of two characters inside the text: "123#1" fails here.
        if (i + 1 >= dataLen || !appendHexBytes(data + i, 2, &f))
            return FALSE;
        i += 2;
        // At most one dot is skipped after each pair, the last included: "11.22." is accepted,
        // "11..22" and ".11" are not, as the extra dot is then read as a digit.
        if (i < dataLen && data[i] == '.')
            i++;
    }
    *cf = f;
    return TRUE;
}

size_t CanFrameFormat(char *out, size_t size, const struct can_frame *cf)
{
    size_t pos = 0;
    // Each step moves pos on for the next, and && stops at the first one that does not fit.
    bool ok = appendId(out, size, &pos, cf) && append(out, size, &pos, "#") && appendData(out, size, &pos, cf);
    return finish(out, size, pos, ok);
}

BOOL CanLogParse(const char *line, size_t length, CAN_LOG_LINE_T *out)
{
    // Four slots are the three fields and the optional direction mark; a fifth token sets tooMany
    // and the line is refused.
    TOKEN_T tok[4];
    bool tooMany;
    size_t n = splitTokens(line, length, tok, 4, &tooMany);
    if (tooMany || n < 3)
        return FALSE;
    if (n == 4 && !tokenIs(tok[3], "R") && !tokenIs(tok[3], "T"))
        return FALSE;
    const TOKEN_T &stamp = tok[0];
    // The minimum of 3 puts at least one character between the brackets, so the length - 2 passed
    // below cannot reach 0 or wrap.
    if (stamp.length < 3 || stamp.text[0] != '(' || stamp.text[stamp.length - 1] != ')')
        return FALSE;
    CAN_LOG_LINE_T l = {};
    if (!parseTime(stamp.text + 1, stamp.length - 2, 6, &l.time))
        return FALSE;
    if (!CanBusNameValid(tok[1].text, tok[1].length))
        return FALSE;
    // No NUL is added because l was zeroed and a valid name leaves the last byte of bus untouched.
    memcpy(l.bus, tok[1].text, tok[1].length);
    if (!CanFrameParse(tok[2].text, tok[2].length, &l.frame))
        return FALSE;
    *out = l;
    return TRUE;
}

size_t CanLogFormat(char *out, size_t size, const CAN_LOG_LINE_T *line)
{
    size_t pos = 0;
    // Both padded widths matter: 1 s 500 us is written as "(0000000001.000500)". usecs must stay
    // below 1000000, as a seventh digit would be refused by CanLogParse.
    bool ok = append(out, size, &pos, "(%010llu.%06u) %s ", (unsigned long long)line->time.secs,
                     (unsigned)line->time.usecs, line->bus) &&
              appendId(out, size, &pos, &line->frame) && append(out, size, &pos, "#") &&
              appendData(out, size, &pos, &line->frame);
    return finish(out, size, pos, ok);
}

size_t SocketcandParse(const char *buf, size_t length, SOCKETCAND_MSG_T *msg)
{
    // Stands for the two returns of 0 only; the other paths set another kind and consume at least
    // one byte, so a caller can loop until it gets NEED_MORE.
    msg->kind = SOCKETCAND_NEED_MORE;
    if (length == 0)
        return 0;
    const char *open = (const char *)memchr(buf, '<', length);
    if (open == nullptr) {
        msg->kind = SOCKETCAND_JUNK;
        return length;
    }
    if (open != buf) {
        msg->kind = SOCKETCAND_JUNK;
        return (size_t)(open - buf);
    }
    size_t limit = length < SOCKETCAND_MAX_MESSAGE ? length : SOCKETCAND_MAX_MESSAGE;
    for (size_t i = 1; i < limit; i++) {
        // Consumes up to but not including the second '<', so the next call starts on a fresh
        // message: "< ok < hi >" gives 5 bytes of JUNK, then HI.
        if (buf[i] == '<') {  // a message cut short by the next one
            msg->kind = SOCKETCAND_JUNK;
            return i;
        }
        if (buf[i] == '>') {
            // The brackets are left out. For "< ok >" i is 5: parseMessage gets the 4 characters "
            // ok " and 6 bytes are consumed.
            parseMessage(buf + 1, i - 1, msg);
            return i + 1;
        }
    }
    // With fewer bytes the '>' may still arrive. From here on it would come too late, so one byte
    // goes and the next call skips the rest as ordinary junk.
    if (length >= SOCKETCAND_MAX_MESSAGE) {
        msg->kind = SOCKETCAND_JUNK;  // never closed: drop the '<'
        return 1;
    }
    return 0;
}

// Meant for data and remote frames: an error frame would be written with bit 29 set, which the
// send branch of parseMessage refuses.
size_t SocketcandFormatSend(char *out, size_t size, const struct can_frame *cf)
{
    size_t pos = 0;
    U8 len = frameLength(cf);
    bool ok = append(out, size, &pos, "< send ") && appendId(out, size, &pos, cf) &&
              append(out, size, &pos, " %u", (unsigned)len);
    if (cf->can_id & CAN_RTR_FLAG) {
        ok = ok && append(out, size, &pos, " R");
    } else {
        for (U8 i = 0; i < len && ok; i++)
            ok = append(out, size, &pos, " %02X", cf->data[i]);
    }
    ok = ok && append(out, size, &pos, " >");
    return finish(out, size, pos, ok);
}

size_t SocketcandFormatFrame(char *out, size_t size, const struct can_frame *cf, const CAN_TEXT_TIME_T *time)
{
    size_t pos = 0;
    // Without data two blanks precede the '>'. That does no harm to a reader, as splitTokens skips
    // runs of blanks.
    bool ok = append(out, size, &pos, "< frame ") && appendId(out, size, &pos, cf) &&
              append(out, size, &pos, " %llu.%06u ", (unsigned long long)time->secs, (unsigned)time->usecs) &&
              appendData(out, size, &pos, cf) && append(out, size, &pos, " >");
    return finish(out, size, pos, ok);
}

// bus must be NUL-terminated and is written unchecked; parseMessage accepts the result only if
// CanBusNameValid accepts the name.
size_t SocketcandFormatOpen(char *out, size_t size, const char *bus)
{
    size_t pos = 0;
    bool ok = append(out, size, &pos, "< open %s >", bus);
    return finish(out, size, pos, ok);
}
