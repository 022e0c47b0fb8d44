// Text forms of CAN frames, shared by the CAN stand-in, the CAN tools and
// the tests so that producer and consumer cannot drift apart:
//   - can-utils' frame notation "ID#DATA" (cansend) and candump's log line
//     "(SECS.USECS) BUS ID#DATA" (candump -l, canplayer);
//   - the messages of socketcand's ASCII protocol in raw mode.
// Frames are the kernel's struct can_frame: identifier word with the
// extended, remote and error flags, length, eight data bytes.
#pragma once

#include <linux/can.h>
#include <net/if.h>

#include <cstddef>

#include "platform_types.h"

// Time a frame was seen, since the epoch.
struct CAN_TEXT_TIME_T {
    U64 secs;
    U32 usecs;  // 0..999999
};

// Largest time stamp accepted: secs * 1000000 + usecs must fit in a U64.
constexpr U64 CAN_TEXT_MAX_SECS = 18446744073708ULL;

// Longest frame notation: 8 identifier digits, '#', 16 data digits, NUL.
constexpr size_t CAN_FRAME_TEXT_SIZE = 8 + 1 + 2 * CAN_MAX_DLEN + 1;

// Bus names ("can0") are interface names: 1 to IFNAMSIZ-1 characters.
constexpr size_t CAN_BUS_NAME_SIZE = IFNAMSIZ;

// Frame notation, as cansend takes it and candump writes it:
//   ID    3 hex digits: standard identifier 000..7FF
//         8 hex digits: extended identifier 00000000..1FFFFFFF; with bit 29
//         (20000000) set it is an error frame, its class in the low bits
//   DATA  0 to 8 bytes of 2 hex digits, each pair optionally followed by '.'
//         or R [DLC]: a remote frame, DLC one digit 0..8 (0 when absent)
// Upper and lower case hex are accepted. TRUE fills *cf (unused bytes 0);
// FALSE leaves it alone.
//   "123#1122"           -> 0x123, 2 bytes 11 22
//   "1FFFFFFF#"          -> extended 0x1FFFFFFF, no data
//   "7FF#R", "123#R8"    -> remote, DLC 0 / 8
//   "123#11.22.33"       -> 3 bytes
//   "20000004#0004"      -> error frame (CAN_ERR_FLAG | 4), 2 bytes
//   "800#", "12#", "123#1", "123#112233445566778899", "123", "123#R9" -> FALSE
BOOL CanFrameParse(const char *text, size_t length, struct can_frame *cf);

// Writes the notation of *cf and a NUL ("123#1122", "1FFFFFFF#R",
// "0A0#R8"); returns its length, or 0 with out "" when size is too small
// (CAN_FRAME_TEXT_SIZE always fits). A length above 8 is written as 8.
size_t CanFrameFormat(char *out, size_t size, const struct can_frame *cf);

// candump log line: "(SECS.USECS) BUS FRAME", fields separated by one or
// more blanks; trailing blanks, CR and LF are allowed.
//   SECS   1 to 14 decimal digits, at most CAN_TEXT_MAX_SECS
//   USECS  exactly 6 decimal digits
//   BUS    1 to 15 characters of A-Z a-z 0-9 _ -
//   FRAME  frame notation (above)
// A single trailing direction mark "R" or "T" (newer candump) is ignored.
//   "(1700000000.123456) can0 123#1122" -> TRUE
//   "(1.5) can0 123#", "can0 123#11", "(1.000000) can0" -> FALSE
struct CAN_LOG_LINE_T {
    CAN_TEXT_TIME_T time;
    char bus[CAN_BUS_NAME_SIZE];
    struct can_frame frame;
};
BOOL CanLogParse(const char *line, size_t length, CAN_LOG_LINE_T *out);

// Writes "(%010llu.%06u) BUS FRAME" and a NUL, without a line end; returns
// its length, or 0 with out "" when size is too small.
//   -> "(1700000000.123456) can0 123#1122"
size_t CanLogFormat(char *out, size_t size, const CAN_LOG_LINE_T *line);

// socketcand messages. Each is "< WORD ARGS... >" with blanks between the
// tokens. The ones this program uses:
//   < hi >                      server greeting
//   < open BUS >                client: attach to the bus
//   < rawmode >                 client: switch to raw mode (frames flow)
//   < ok >                      server: the last command succeeded
//   < error TEXT... >           server: it failed
//   < echo >                    either side: keep-alive, echoed back
//   < send ID LEN B0 ... >      client: send a frame; LEN decimal 0..8 and
//                               LEN bytes of 1 or 2 hex digits, or
//   < send ID LEN R >           a remote frame of DLC LEN (our extension)
//   < frame ID SECS.USECS DATA > server: a frame seen on the bus; DATA is
//                               the bytes as one hex string (absent for
//                               none), or R [DLC] for a remote frame (our
//                               extension, as in the frame notation)
// ID is 1 to 3 hex digits for a standard identifier (at most 7FF) and 8 for
// an extended one (at most 1FFFFFFF; in a frame message bit 29 marks an
// error frame as in the frame notation). USECS is 1 to 6 digits of a
// decimal fraction ("1.5" is 1 s 500000 us).
enum SOCKETCAND_KIND_T {
    SOCKETCAND_NEED_MORE = 0,  // no whole message yet: nothing consumed
    SOCKETCAND_JUNK,           // bytes that are no message, skipped
    SOCKETCAND_BAD,            // a message of a known kind with bad arguments
    SOCKETCAND_OTHER,          // a well-formed message of another kind
    SOCKETCAND_HI,
    SOCKETCAND_OK,
    SOCKETCAND_ERROR,
    SOCKETCAND_ECHO,
    SOCKETCAND_OPEN,     // bus
    SOCKETCAND_RAWMODE,
    SOCKETCAND_SEND,     // frame
    SOCKETCAND_FRAME,    // frame, time
};

struct SOCKETCAND_MSG_T {
    SOCKETCAND_KIND_T kind;
    char bus[CAN_BUS_NAME_SIZE];
    struct can_frame frame;
    CAN_TEXT_TIME_T time;
};

// A message longer than this, '<' to '>', is junk. The longest one written
// here is a frame message of 57 bytes:
// "< frame 1FFFFFFF 18446744073708.999999 1122334455667788 >".
constexpr size_t SOCKETCAND_MAX_MESSAGE = 128;

// Looks at buf[0..length) and takes out one piece: junk before the next '<'
// (kind JUNK), a '<' that no '>' closes within SOCKETCAND_MAX_MESSAGE bytes
// or that another '<' interrupts (JUNK), or one whole message (its kind).
// Returns the bytes consumed; 0 (kind NEED_MORE) only when buf holds the
// start of a message that more bytes may complete. A caller's buffer must
// hold more than SOCKETCAND_MAX_MESSAGE bytes, so that it always empties.
//   "< ok >"                     -> 6, OK
//   "xx< ok >"                   -> 2, JUNK (then 6, OK)
//   "< frame 123 1.000000 11 >"  -> 25, FRAME 0x123 [11] at 1 s
//   "< frame 123 1.0"            -> 0, NEED_MORE
//   "< send 123 2 11 >"          -> 17, BAD (two bytes announced)
size_t SocketcandParse(const char *buf, size_t length, SOCKETCAND_MSG_T *msg);

// Writers of the messages the programs send; each writes a NUL and returns
// the length, or 0 with out "" when size is too small.
//   "< send 123 2 11 22 >", "< send 1FFFFFFF 0 >", "< send 123 2 R >"
size_t SocketcandFormatSend(char *out, size_t size, const struct can_frame *cf);
//   "< frame 123 1700000000.123456 1122 >", "< frame 123 1.000000 R2 >"
size_t SocketcandFormatFrame(char *out, size_t size, const struct can_frame *cf,
                             const CAN_TEXT_TIME_T *time);
//   "< open can0 >"
size_t SocketcandFormatOpen(char *out, size_t size, const char *bus);

#define SOCKETCAND_HI_TEXT "< hi >"
#define SOCKETCAND_OK_TEXT "< ok >"
#define SOCKETCAND_RAWMODE_TEXT "< rawmode >"
#define SOCKETCAND_ECHO_TEXT "< echo >"

// TRUE when name is a bus name (1 to 15 of A-Z a-z 0-9 _ -).
BOOL CanBusNameValid(const char *name, size_t length);
