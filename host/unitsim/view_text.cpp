// The texts the live view sends. A browser ends a socket on a text frame
// that is not UTF-8, and names, paths and commands come from outside, so
// every text is made UTF-8 here.
//
// UTF-8 as RFC 3629 has it: no overlong forms, no surrogates (U+D800 to
// U+DFFF), nothing past U+10FFFF. In a JSON string each byte that begins no
// such character becomes U+FFFD (as its three bytes), one per byte:
//   "st\xffick"     -> "st\xef\xbf\xbdick"
//   "\xc3("         -> "\xef\xbf\xbd("     (a character cut off)
//   "\xed\xa0\x80"  -> three U+FFFD        (a surrogate)
// A cut keeps whole characters; a byte that begins none counts as one:
//   ViewCutUtf8("x\xc3\xa9", 2) -> 1, ViewCutUtf8("x\xff", 2) -> 2
#include <cstdio>

#include "view.h"

namespace {

// ---- constants -------------------------------------------------------------------

// The first byte of each character: its length and the range its second
// byte must lie in (the bytes after that are 0x80 to 0xBF).
struct LEAD_T {
    U8 first, last;         // first bytes
    U8 secondLo, secondHi;  // its second byte
    U8 length;
};
constexpr LEAD_T kLeads[] = {
    {0x00, 0x7F, 0x00, 0x00, 1},
    {0xC2, 0xDF, 0x80, 0xBF, 2},  // 0xC0 and 0xC1 only begin overlong forms
    {0xE0, 0xE0, 0xA0, 0xBF, 3},  // not overlong
    {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3},  // no surrogates
    {0xEE, 0xEF, 0x80, 0xBF, 3},
    {0xF0, 0xF0, 0x90, 0xBF, 4},  // not overlong
    {0xF1, 0xF3, 0x80, 0xBF, 4},
    {0xF4, 0xF4, 0x80, 0x8F, 4},  // up to U+10FFFF
};
constexpr const char kReplacement[] = "\xef\xbf\xbd";  // U+FFFD

// ---- helpers ----------------------------------------------------------------------

// The length of the character text begins with (1 to 4); 0 when its first
// byte begins none.
size_t CharAt(std::string_view text)
{
    const U8 b0 = (U8)text[0];
    for (const LEAD_T &lead : kLeads) {
        if (b0 < lead.first || b0 > lead.last)
            continue;
        if (lead.length > text.size())
            return 0;
        for (size_t i = 1; i < lead.length; ++i) {
            const U8 b = (U8)text[i];
            const U8 lo = i == 1 ? lead.secondLo : 0x80, hi = i == 1 ? lead.secondHi : 0xBF;
            if (b < lo || b > hi)
                return 0;
        }
        return lead.length;
    }
    return 0;
}

}  // namespace

bool ViewIsUtf8(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        const size_t n = CharAt(text.substr(at));
        if (n == 0)
            return false;
        at += n;
    }
    return true;
}

size_t ViewCutUtf8(std::string_view text, size_t max)
{
    size_t at = 0;
    while (at < text.size()) {
        const size_t n = CharAt(text.substr(at));
        const size_t next = at + (n == 0 ? 1 : n);
        if (next > max)
            break;
        at = next;
    }
    return at;
}

std::string ViewJsonString(std::string_view text)
{
    std::string out = "\"";
    for (size_t at = 0; at < text.size();) {
        const size_t n = CharAt(text.substr(at));
        const U8 c = (U8)text[at];
        if (n == 0) {
            out += kReplacement;
            ++at;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20) {
            char esc[8];
            snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out.append(text.substr(at, n));
        }
        at += n;
    }
    return out + "\"";
}
