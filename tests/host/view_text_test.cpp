// The live view's texts: what is UTF-8, where a text may be cut, and JSON
// strings that are UTF-8 whatever bytes they are made of; checked against a
// JSON parser's own UTF-8 decoder too.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "host/unitsim/view.h"

namespace {

using json = nlohmann::json;

// Whether the JSON parser takes text, as the bytes of a string, as UTF-8.
bool ParserTakes(const std::string &text)
{
    return json::accept("\"" + text + "\"");
}

}  // namespace

TEST(ViewText, WhatIsUtf8)
{
    struct Case {
        const char *what;
        std::string text;
        bool isUtf8;
    } cases[] = {
        {"nothing", "", true},
        {"ASCII", "key 68 down", true},
        {"two bytes", "\xc3\xa9", true},
        {"three bytes", "\xe2\x82\xac", true},
        {"the last code", "\xf4\x8f\xbf\xbf", true},
        {"U+FFFD", "\xef\xbf\xbd", true},
        {"a byte that begins none", "st\xffick", false},
        {"a stray continuation", "\x80", false},
        {"cut off at the end", "x\xc3", false},
        {"cut off before ASCII", "\xe2\x82x", false},
        {"overlong in two", "\xc0\xaf", false},
        {"overlong in three", "\xe0\x80\xaf", false},
        {"overlong in four", "\xf0\x80\x80\xaf", false},
        {"a surrogate", "\xed\xa0\x80", false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false},
        {"five bytes", "\xf8\x88\x80\x80\x80", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ViewIsUtf8(c.text), c.isUtf8) << c.what;
        EXPECT_EQ(ParserTakes(c.text), c.isUtf8) << c.what << " (the parser)";
    }
}

TEST(ViewText, CutsFallBetweenCharacters)
{
    const std::string echo = std::string(39, 'x') + "\xc3\xa9";
    struct Case {
        std::string text;
        size_t max;
        size_t cut;
    } cases[] = {
        {"abc", 2, 2},
        {"abc", 10, 3},
        {"abc", 0, 0},
        {"x\xc3\xa9", 2, 1},
        {"x\xc3\xa9", 3, 3},
        {"\xe2\x82\xac" "x", 2, 0},
        {"\xf0\x9f\x98\x80", 3, 0},
        {echo, 40, 39},
        {echo, 41, 41},
        // a byte that begins no character is one of its own
        {"x\xff", 2, 2},
        {"\xe2\x82", 1, 1},
        {"\xed\xa0\x80", 2, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ViewCutUtf8(c.text, c.max), c.cut) << "'" << c.text << "' at " << c.max;
}

TEST(ViewText, JsonStringsEscapeAndReplaceWhatIsNotUtf8)
{
    struct Case {
        std::string text;
        std::string json;
    } cases[] = {
        {"disk_sda1", "\"disk_sda1\""},
        {"press \"68\" \\", "\"press \\\"68\\\" \\\\\""},
        {"a\nb\x01\x1f", "\"a\\u000ab\\u0001\\u001f\""},
        {"\x7f", "\"\x7f\""},
        {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},
        {"st\xffick", "\"st\xef\xbf\xbdick\""},
        {"x\xc3", "\"x\xef\xbf\xbd\""},
        {"\xc3(", "\"\xef\xbf\xbd(\""},
        {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ViewJsonString(c.text), c.json) << c.text;
}

// Every text of up to four bytes drawn from the bytes where UTF-8's rules
// change: the parser and the view agree on what is UTF-8, every JSON string
// parses (to the text itself when it was UTF-8), and every cut of a UTF-8
// text is UTF-8 and as long as it can be.
TEST(ViewText, AgreesWithTheParserOnEveryShortText)
{
    const unsigned char edges[] = {'a',  0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                                   0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    constexpr size_t kEdges = sizeof edges;
    size_t faults = 0;
    for (size_t length = 1; length <= 4; ++length) {
        size_t combos = 1;
        for (size_t i = 0; i < length; ++i)
            combos *= kEdges;
        for (size_t k = 0; k < combos && faults < 10; ++k) {
            std::string text;
            for (size_t i = 0, rest = k; i < length; ++i, rest /= kEdges)
                text += (char)edges[rest % kEdges];
            const bool isUtf8 = ViewIsUtf8(text);
            std::string why;
            if (isUtf8 != ParserTakes(text))
                why = "the parser says otherwise";
            const json parsed = json::parse(ViewJsonString(text), nullptr, false);
            if (!parsed.is_string())
                why = "its JSON string does not parse";
            else if (isUtf8 && parsed.get<std::string>() != text)
                why = "its JSON string is another text";
            for (size_t max = 0; isUtf8 && max <= length; ++max) {
                size_t longest = max;
                while (!ViewIsUtf8(text.substr(0, longest)))
                    --longest;
                if (ViewCutUtf8(text, max) != longest) {
                    why = "cut at ";
                    why += std::to_string(max);
                    why += " is ";
                    why += std::to_string(ViewCutUtf8(text, max));
                }
            }
            if (!why.empty()) {
                ++faults;
                std::string hex;
                for (unsigned char c : text) {
                    hex += ' ';
                    hex += std::to_string(c);
                }
                ADD_FAILURE() << "bytes" << hex << ": " << why;
            }
        }
    }
}
