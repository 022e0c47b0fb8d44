// Text forms of CAN frames: frame notation, candump log lines, socketcand
// messages; what one side writes the other side reads back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "can_hub_fixture.h"
#include "host/layer/can_text.h"
#include "host/layer/socketcand_client.h"

namespace {

// Runs the CAN text parsers and formatters over tables that pair a text with the frame, message
// kind or byte count expected of it. Frame notation is parsed first and then formatted back
// through frameText, while log lines and socketcand messages are formatted first and then parsed,
// with sameFrame judging what returns. Malformed input has tables of its own. The address test at
// the end works through a process-wide environment variable, so its steps depend on their order.
std::string frameText(const struct can_frame &cf)
{
    char buf[CAN_FRAME_TEXT_SIZE];
    // An ASSERT macro returns without a value and so does not compile in a function returning
    // std::string; a failure is recorded here and the caller goes on.
    EXPECT_GT(CanFrameFormat(buf, sizeof buf, &cf), 0u);
    return buf;
}

bool sameFrame(const struct can_frame &a, const struct can_frame &b)
{
    // can_id holds the flag bits too, so a standard and an extended frame with the same number
    // differ here.
    if (a.can_id != b.can_id || a.can_dlc != b.can_dlc)
        return false;
    // A remote frame carries a length but no data, and its text has none either, so the bytes in
    // data mean nothing once identifier and DLC agree.
    if (a.can_id & CAN_RTR_FLAG)
        return true;
    // Bytes past can_dlc are not part of the frame and may differ.
    return memcmp(a.data, b.data, a.can_dlc) == 0;
}

struct FrameCase {
    const char *text;
    // The identifier together with its CAN_EFF_FLAG, CAN_RTR_FLAG or CAN_ERR_FLAG bits.
    canid_t id;
    std::vector<U8> data;  // DLC for a remote frame: data.size()
    // Differs from text where the input is looser than the output: "123#11.22.33" comes back
    // without dots, "#aa" as "#AA".
    const char *formatted;  // what the formatter writes back
};

TEST(CanText, FrameNotationParsesAndFormatsBack)
{
    // The number of digits picks the frame format, not the value: "00000123" fits in 11 bits but
    // has eight digits, so it becomes 0x123 | CAN_EFF_FLAG. "20000004" also has eight, yet its top
    // bit is CAN_ERR_FLAG and no extended flag is expected.
    const FrameCase cases[] = {
        {"123#1122", 0x123, {0x11, 0x22}, "123#1122"},
        {"000#", 0x000, {}, "000#"},
        {"7FF#0102030405060708", 0x7FF, {1, 2, 3, 4, 5, 6, 7, 8}, "7FF#0102030405060708"},
        {"1FFFFFFF#", 0x1FFFFFFF | CAN_EFF_FLAG, {}, "1FFFFFFF#"},
        {"00000123#aa", 0x123 | CAN_EFF_FLAG, {0xAA}, "00000123#AA"},
        {"123#11.22.33", 0x123, {0x11, 0x22, 0x33}, "123#112233"},
        {"7FF#R", 0x7FF | CAN_RTR_FLAG, {}, "7FF#R"},
        {"123#R8", 0x123 | CAN_RTR_FLAG, {0, 0, 0, 0, 0, 0, 0, 0}, "123#R8"},
        {"1FFFFFFF#R2", 0x1FFFFFFF | CAN_EFF_FLAG | CAN_RTR_FLAG, {0, 0}, "1FFFFFFF#R2"},
        {"20000004#0004", CAN_ERR_FLAG | 4, {0x00, 0x04}, "20000004#0004"},
    };
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.text);
        struct can_frame cf;
        // ASSERT, because cf is uninitialised and the checks below would read garbage after a
        // failed parse.
        ASSERT_TRUE(CanFrameParse(c.text, strlen(c.text), &cf));
        EXPECT_EQ(cf.can_id, c.id);
        EXPECT_EQ(cf.can_dlc, c.data.size());
        // For remote rows the vector only supplies the DLC. An empty vector may return a null
        // data(), which memcmp must not be given even for zero bytes.
        if (!(c.id & CAN_RTR_FLAG) && !c.data.empty()) {
            EXPECT_EQ(0, memcmp(cf.data, c.data.data(), c.data.size()));
        }
        EXPECT_EQ(frameText(cf), c.formatted);
    }
}

TEST(CanText, FrameNotationRefusesWhatCansendRefuses)
{
    const char *bad[] = {
        "123",                     // no '#'
        "12#11",                   // identifier of 2 digits
        "1234#11",                 // of 4
        "800#",                    // standard above 7FF
        "20000000",                // no '#'
        "40000000#",               // flag bits above the error flag
        "123#1",                   // half a byte
        "123#112233445566778899",  // 9 bytes
        "123#GG",                  // not hex
        "123#R9",                  // DLC above 8
        "123#R12",
        "20000004#R",              // a remote error frame
        "#11",
        "",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        struct can_frame cf = {};
        // A marker no row could yield, so a parser that stores an identifier before it finds the
        // error is caught.
        cf.can_id = 0xABC;
        EXPECT_FALSE(CanFrameParse(text, strlen(text), &cf));
        EXPECT_EQ(cf.can_id, 0xABCu);  // left alone
    }
}

TEST(CanText, LogLineRoundTrip)
{
    CAN_LOG_LINE_T line = {};
    line.time = {1700000000, 123456};
    snprintf(line.bus, sizeof line.bus, "can0");
    line.frame = CanFrame(0x123, {0x11, 0x22});
    char text[128];
    ASSERT_GT(CanLogFormat(text, sizeof text, &line), 0u);
    EXPECT_STREQ(text, "(1700000000.123456) can0 123#1122");

    line.time = {5, 7};  // secs padded to 10 digits as candump -l does
    ASSERT_GT(CanLogFormat(text, sizeof text, &line), 0u);
    EXPECT_STREQ(text, "(0000000005.000007) can0 123#1122");

    CAN_LOG_LINE_T back;
    // text still holds the second line, the one for {5, 7}, so that is what back must match. The
    // line ending is included in the length, and the parser has to accept it.
    std::string withEnd = std::string(text) + "\r\n";
    ASSERT_TRUE(CanLogParse(withEnd.c_str(), withEnd.size(), &back));
    EXPECT_EQ(back.time.secs, 5u);
    EXPECT_EQ(back.time.usecs, 7u);
    EXPECT_STREQ(back.bus, "can0");
    EXPECT_TRUE(sameFrame(back.frame, line.frame));

    // The two letters differ in meaning: R directly after '#' makes a remote frame of DLC 0, while
    // the T set off by a space must leave the frame unchanged.
    const char *marked = "(1.000000) vcan1 1FFFFFFF#R T";  // newer candump's direction mark
    ASSERT_TRUE(CanLogParse(marked, strlen(marked), &back));
    EXPECT_STREQ(back.bus, "vcan1");
    EXPECT_EQ(back.frame.can_id, 0x1FFFFFFFu | CAN_EFF_FLAG | CAN_RTR_FLAG);

    // a buffer too small gets nothing rather than a cut line
    char small[10];
    // The line needs 33 characters and a terminator, 34 bytes against the 10 given.
    EXPECT_EQ(CanLogFormat(small, sizeof small, &line), 0u);
    // small was never initialised, so the formatter itself must write the terminator even when it
    // returns 0.
    EXPECT_STREQ(small, "");
}

TEST(CanText, LogLineRefusesMalformedLines)
{
    const char *bad[] = {
        "(1.5) can0 123#",                   // 1 fraction digit
        "(1.0000000) can0 123#",             // 7
        "1.000000 can0 123#",                // no parentheses
        "(1.000000) can0",                   // no frame
        "(1.000000) can0 123#11 X",          // unknown trailing field
        "(1.000000) can0 123#11 R extra",
        "(1.000000) averyveryverylongname0 123#",  // bus name of 21 characters
        "(1.000000) can/0 123#",
        "(123456789012345.000000) can0 123#",  // 15-digit seconds
        "(x.000000) can0 123#",
        "(1.000000) can0 800#",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        CAN_LOG_LINE_T out;
        EXPECT_FALSE(CanLogParse(text, strlen(text), &out));
    }
}

struct MessageCase {
    const char *text;
    // Bytes the caller may discard before parsing again. In these rows 0 goes with
    // SOCKETCAND_NEED_MORE alone; a bad message is consumed through its '>', and junk up to the
    // next '<' or the end of the input, so "xx< ok >" gives 2.
    size_t consumed;
    SOCKETCAND_KIND_T kind;
};

TEST(CanText, SocketcandMessagesAreTakenOneAtATime)
{
    const MessageCase cases[] = {
        {"< hi >", 6, SOCKETCAND_HI},
        {"< ok >< ok >", 6, SOCKETCAND_OK},
        {"<ok>", 4, SOCKETCAND_OK},
        {"< error no such bus >", 21, SOCKETCAND_ERROR},
        {"< echo >", 8, SOCKETCAND_ECHO},
        {"< rawmode >", 11, SOCKETCAND_RAWMODE},
        {"< open can0 >", 13, SOCKETCAND_OPEN},
        {"< bcmmode >", 11, SOCKETCAND_OTHER},
        {"xx< ok >", 2, SOCKETCAND_JUNK},
        {"no message at all", 17, SOCKETCAND_JUNK},
        {"< ok", 0, SOCKETCAND_NEED_MORE},
        {"< frame 123 1.0", 0, SOCKETCAND_NEED_MORE},
        {"< frame 123 < ok >", 12, SOCKETCAND_JUNK},  // cut short by the next message
        {"< >", 3, SOCKETCAND_BAD},
        {"< ok extra >", 12, SOCKETCAND_BAD},
        {"< open >", 8, SOCKETCAND_BAD},
        {"< open can/0 >", 14, SOCKETCAND_BAD},
        {"< send 123 2 11 >", 17, SOCKETCAND_BAD},            // two bytes announced
        {"< send 123 9 1 2 3 4 5 6 7 8 9 >", 32, SOCKETCAND_BAD},  // length above 8
        {"< send 800 0 >", 14, SOCKETCAND_BAD},
        {"< send 1234 0 >", 15, SOCKETCAND_BAD},
        {"< send 20000004 0 >", 19, SOCKETCAND_BAD},  // error frames cannot be sent
        {"< send 123 1 123 >", 18, SOCKETCAND_BAD},
        {"< frame 123 >", 13, SOCKETCAND_BAD},
        {"< frame 123 1.0000001 11 >", 26, SOCKETCAND_BAD},
        {"< frame 123 99999999999999999999.000000 11 >", 44, SOCKETCAND_BAD},
        {"< frame 123 1.000000 112 >", 26, SOCKETCAND_BAD},
        {"< frame 123 1.000000 ZZ >", 25, SOCKETCAND_BAD},
        {"< frame 123 1.000000 112233445566778899 >", 41, SOCKETCAND_BAD},
        {"< frame 123 1.000000 R9 >", 25, SOCKETCAND_BAD},
    };
    for (const MessageCase &c : cases) {
        SCOPED_TRACE(c.text);
        // Uninitialised for every row, so the parser has to set kind on each outcome, including
        // junk and an incomplete message.
        SOCKETCAND_MSG_T msg;
        EXPECT_EQ(SocketcandParse(c.text, strlen(c.text), &msg), c.consumed);
        EXPECT_EQ(msg.kind, c.kind);
    }
    SOCKETCAND_MSG_T msg;
    // The table compares kinds and lengths; this checks that the bus name is extracted as well.
    SocketcandParse("< open vcan12 >", 15, &msg);
    EXPECT_STREQ(msg.bus, "vcan12");
}

TEST(CanText, SocketcandUnclosedMessageIsDroppedAtItsLimit)
{
    std::string longLine = "< frame " + std::string(10000, '1');  // a 10 kB line, no '>'
    SOCKETCAND_MSG_T msg;
    // One byte below the limit a '>' could still arrive, so nothing is consumed.
    EXPECT_EQ(SocketcandParse(longLine.data(), SOCKETCAND_MAX_MESSAGE - 1, &msg), 0u);
    EXPECT_EQ(msg.kind, SOCKETCAND_NEED_MORE);
    // Past the limit just the '<' is given up, which keeps a reader from waiting forever on a
    // message that never closes.
    EXPECT_EQ(SocketcandParse(longLine.data(), longLine.size(), &msg), 1u);
    EXPECT_EQ(msg.kind, SOCKETCAND_JUNK);
    // Without its '<' the remainder, 10007 bytes, contains no possible start of a message and goes
    // in one step.
    EXPECT_EQ(SocketcandParse(longLine.data() + 1, longLine.size() - 1, &msg), longLine.size() - 1);
    EXPECT_EQ(msg.kind, SOCKETCAND_JUNK);
}

struct WireCase {
    struct can_frame cf;
    const char *send;
    const char *frame;  // at 1700000000.000042
};

TEST(CanText, SocketcandSendAndFrameRoundTrip)
{
    // The two messages spell the same frame differently: send puts the DLC before spaced bytes,
    // frame packs the bytes and lets their number give the DLC. A remote DLC of 2 is thus "2 R" in
    // one and "R2" in the other, and an empty payload leaves two spaces before '>'.
    const WireCase cases[] = {
        {CanFrame(0x123, {0x11, 0x22}), "< send 123 2 11 22 >", "< frame 123 1700000000.000042 1122 >"},
        {CanFrame(0x000, {}), "< send 000 0 >", "< frame 000 1700000000.000042  >"},
        {CanFrame(0x1FFFFFFF | CAN_EFF_FLAG, {1, 2, 3, 4, 5, 6, 7, 8}), "< send 1FFFFFFF 8 01 02 03 04 05 06 07 08 >",
         "< frame 1FFFFFFF 1700000000.000042 0102030405060708 >"},
        {CanFrame(0x7FF | CAN_RTR_FLAG, {0, 0}), "< send 7FF 2 R >", "< frame 7FF 1700000000.000042 R2 >"},
        {CanFrame(0x100 | CAN_RTR_FLAG, {}), "< send 100 0 R >", "< frame 100 1700000000.000042 R >"},
    };
    // 42 microseconds must be written as .000042; without the zero padding it would read back as
    // 420000.
    const CAN_TEXT_TIME_T stamp = {1700000000, 42};
    for (const WireCase &c : cases) {
        SCOPED_TRACE(c.send);
        char text[SOCKETCAND_MAX_MESSAGE];
        ASSERT_GT(SocketcandFormatSend(text, sizeof text, &c.cf), 0u);
        EXPECT_STREQ(text, c.send);
        SOCKETCAND_MSG_T msg;
        EXPECT_EQ(SocketcandParse(text, strlen(text), &msg), strlen(text));
        ASSERT_EQ(msg.kind, SOCKETCAND_SEND);
        EXPECT_TRUE(sameFrame(msg.frame, c.cf));

        ASSERT_GT(SocketcandFormatFrame(text, sizeof text, &c.cf, &stamp), 0u);
        EXPECT_STREQ(text, c.frame);
        EXPECT_EQ(SocketcandParse(text, strlen(text), &msg), strlen(text));
        ASSERT_EQ(msg.kind, SOCKETCAND_FRAME);
        EXPECT_TRUE(sameFrame(msg.frame, c.cf));
        EXPECT_EQ(msg.time.secs, stamp.secs);
        EXPECT_EQ(msg.time.usecs, stamp.usecs);
    }
    // other servers' spellings: short identifiers, spaced bytes, short fractions
    SOCKETCAND_MSG_T msg;
    // Unlike frame notation, a one-digit identifier is accepted here. "11 2233" joins to 0x11,
    // 0x22, 0x33, hence the DLC of 3.
    const char *loose = "<  frame 7 12.5 11 2233\t>";
    ASSERT_EQ(SocketcandParse(loose, strlen(loose), &msg), strlen(loose));
    ASSERT_EQ(msg.kind, SOCKETCAND_FRAME);
    EXPECT_EQ(msg.frame.can_id, 7u);
    EXPECT_EQ(msg.frame.can_dlc, 3);
    // The digits are a decimal fraction, not a count: .5 is scaled to six places, 500000.
    EXPECT_EQ(msg.time.usecs, 500000u);
}

TEST(CanText, ServerAddressSetting)
{
    SOCKETCAND_ADDRESS_T a;
    ASSERT_TRUE(SocketcandParseAddress("127.0.0.1:29536", &a));
    EXPECT_STREQ(a.host, "127.0.0.1");
    EXPECT_EQ(a.port, 29536);
    // Port 0 has to parse, while 70000 below is refused as it does not fit 16 bits.
    ASSERT_TRUE(SocketcandParseAddress("localhost:0", &a));
    for (const char *bad : {":1", "a:", "a:70000", "a:1x", "a", "a:123456"})
        EXPECT_FALSE(SocketcandParseAddress(bad, &a)) << bad;

    // The variable may come from the shell or from an earlier test in this process, so it is
    // cleared before the default address is checked.
    unsetenv(SOCKETCAND_SERVER_ENV);
    ASSERT_TRUE(SocketcandServerAddress(&a));
    EXPECT_STREQ(a.host, "127.0.0.1");
    EXPECT_EQ(a.port, 29536);
    setenv(SOCKETCAND_SERVER_ENV, "10.1.2.3:4000", 1);
    ASSERT_TRUE(SocketcandServerAddress(&a));
    EXPECT_STREQ(a.host, "10.1.2.3");
    EXPECT_EQ(a.port, 4000);
    // A value that is set but malformed is an error; it does not fall back to the default.
    setenv(SOCKETCAND_SERVER_ENV, "nonsense", 1);
    EXPECT_FALSE(SocketcandServerAddress(&a));
    // Later tests in the same process would otherwise inherit "nonsense".
    unsetenv(SOCKETCAND_SERVER_ENV);
}

}  // namespace
