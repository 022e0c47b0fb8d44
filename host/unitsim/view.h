// The live view of `unitsim view`: what its parts share.
//
//   view_watch.cpp   watches one unit root: the pictures it shows (pan
//                    record and shown buffer), its LEDs, watchdog and USB
//                    stick, and the frames per second of the CAN buses (a
//                    read-only client of the hub)
//   view_server.cpp  the web server (libmicrohttpd): the page, the PNG of
//                    the screen, the page's WebSocket handshake
//   view_socket.cpp  the pages' WebSockets: pictures, status, keys, stick
//   view_frames.cpp  a page's socket without the socket: the frames it
//                    sent, the frames waiting for it
//   view_keys.cpp    the keys held across every view of one root
//   view_page.cpp    the page
//   view_icon.cpp    the page's icon, drawn here
//   view_sweep.cpp   the sweeper of connections whose request head is slow
//   view_text.cpp    the texts it sends made UTF-8: JSON strings and cuts
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform_types.h"

struct MHD_Connection;
struct MHD_Response;

// ---- watch ------------------------------------------------------------------------

// At most this many pictures announced a second.
constexpr unsigned VIEW_MAX_PICTURES_PER_SECOND = 30;
// No new pan for this long: the unit counts as not running.
constexpr unsigned VIEW_STILL_MS = 1000;

// Starts watching root; onNews is called (on the watch thread) whenever a
// new picture or a new status is there. FALSE with a message in err.
BOOL ViewWatchStart(const std::string &root, void (*onNews)(void), std::string *err);
void ViewWatchStop(void);

// Pictures are read and encoded only while a page is open: the pages
// opened and closed (the first gets the current picture at once).
void ViewWatchPageOpened(void);
void ViewWatchPageClosed(void);

// The last picture announced: its number (0 before the first), its PNG
// (null while no page is open) and the pan count at which it was seen.
U64 ViewWatchPicture(std::shared_ptr<const std::vector<U8>> *pPng, U32 *pPans);
// The status as one JSON object, and its number (1 up, new on each change):
//   {"running":true,"picture_age":0,"keyled":255,"lcdled":255,"buzzer":0,
//    "watchdog":{"found":true,"timeout":3,"enabled":true,"age":0.0,
//                "magic_close":false},
//    "can":[{"bus":"can0","connected":true,"fps":1234},...],"usb":"disk_sda1"}
// ("picture_age": whole seconds since the newest picture's pan, null without a
// pan record; "age" null before the first keep-alive, "usb" null without a
// stick)
U64 ViewWatchStatus(std::string *pJson);

// The shown buffer now as the PNG `unitsim screenshot` writes, and the pan
// count it belongs to. FALSE with a message in err.
BOOL ViewWatchScreenPng(std::shared_ptr<const std::vector<U8>> *pPng, U32 *pPans, std::string *err);

// ---- text -------------------------------------------------------------------------

// Whether text is UTF-8 throughout (no overlong form, surrogate or code past
// U+10FFFF).
bool ViewIsUtf8(std::string_view text);
// The length of the longest start of text, at most max bytes, that ends
// between characters (a byte that begins none counts as one):
//   ("abc", 2) -> 2, ("x\xc3\xa9", 2) -> 1, ("x\xff", 2) -> 2
size_t ViewCutUtf8(std::string_view text, size_t max);
// A text as a JSON string, UTF-8: '"' and '\\' escaped, control characters
// as \u00XX, each byte that begins no character as U+FFFD.
std::string ViewJsonString(std::string_view text);

// ---- page -------------------------------------------------------------------------

// The page, with the keys' GPIOs in the unit's order.
const std::string &ViewPage(void);

// The page's icon as the bytes of a .ico file (a 16 and a 32 pixel square).
const std::vector<U8> &ViewIcon(void);

// ---- sweeper ----------------------------------------------------------------------

// Connections the server holds at most (libmicrohttpd's limit).
constexpr unsigned VIEW_MAX_CONNECTIONS = 512;

// The sweeper's thread: connections whose head is slow are shut down.
void ViewSweepStart(void);
void ViewSweepStop(void);
// From libmicrohttpd's connection notification: a connection was accepted
// (its socket context is set here) or is closed.
void ViewSweepOpened(MHD_Connection *conn, void **socketContext);
void ViewSweepClosed(void **socketContext);
// A request's head is in (the request handler's first call).
void ViewSweepHeadIn(MHD_Connection *conn);
// A request's answer is sent (or it ended otherwise): the connection waits
// for its next head, with the time the first one had.
void ViewSweepAnswered(MHD_Connection *conn);
// The connection is a page's socket now (its handshake answered): no longer
// swept nor counted.
void ViewSweepHandedOver(MHD_Connection *conn);
// Connections open with a request under way: those that count as served.
unsigned ViewSweepServed(void);

// ---- frames -----------------------------------------------------------------------

// WebSocket opcodes.
constexpr U8 VIEW_OP_TEXT = 0x1, VIEW_OP_BINARY = 0x2, VIEW_OP_CLOSE = 0x8, VIEW_OP_PING = 0x9,
             VIEW_OP_PONG = 0xA;
// Bytes a page may have waiting besides its picture (pongs, answers, the
// status, the close): some 500 pongs. Above it the page is not read.
constexpr size_t VIEW_MAX_QUEUED = 64 * 1024;
// The longest text message a page may send: its commands are short.
constexpr size_t VIEW_MAX_MESSAGE = 1024;
// A page's input read and not yet taken: a dozen whole frames at least.
// Once it holds this much the page is not read.
constexpr size_t VIEW_MAX_INPUT = 16 * 1024;

// One page's side of its socket, the socket left out.
struct VIEW_LINK_T {
    std::string in;                // bytes not yet taken as frames
    std::string message;           // a text message in fragments
    bool isInMessage = false;
    bool isCloseReceived = false;  // the page's close came: nothing more is taken
    bool isClosing = false;        // our close is queued: nothing goes after it
    std::string queue;             // frames not yet in out
    std::string out;               // frames being written
    size_t outAt = 0;              // of out, written
    size_t pictureSize = 0;        // the picture frame at the end of out (0: none)
};

// A frame as the server sends it (unmasked, whole) at the end of out.
void ViewFrameAppend(std::string *out, U8 opcode, const char *data, size_t n);
// Queues our close, once, in place of what was queued: code and reason
// (at most 123 bytes of it), or an empty close for code 0.
void ViewLinkClose(VIEW_LINK_T *link, unsigned code, const std::string &reason);
// What waits for the page besides its picture: the queue and the rest of out.
size_t ViewLinkQueued(const VIEW_LINK_T &link);
// Takes at most budget whole frames from link->in: pings are answered, the
// page's close too (its code back, 1002 for one that may not be sent or a
// 1-byte payload, 1007 for a reason that is not UTF-8), a whole text message
// goes to onMessage(ctx, text), a frame no page sends closes the link.
// Stops while ViewLinkQueued is above VIEW_MAX_QUEUED. TRUE when a whole
// frame is left in link->in for lack of budget.
bool ViewLinkTake(VIEW_LINK_T *link, size_t budget, void (*onMessage)(void *ctx, const std::string &text), void *ctx);
// Once out is written: the queue becomes out (no picture in it). FALSE while
// out is still being written.
bool ViewLinkRefill(VIEW_LINK_T *link);

// ---- keys -------------------------------------------------------------------------

// The keys held across every view of the root (view_keys.cpp): this view's
// record of its keys, made beside those of the other views, and the records
// of views gone without a word dropped (their keys let go unless a live view
// holds them). Without a record (said on stderr) the view counts its own
// pages alone. The calls below come from one thread at a time.
void ViewKeysStart(const std::string &root);
// Some page of this view holds key k (an index of UNIT_KEY_GPIOS) or none
// does: its value file is written when that changes whether any view holds
// it. FALSE when it could not be written.
bool ViewKeysHold(size_t k, bool isHeld);
// The keys that records of views gone name, and those this view changed
// while another view held the root's lock, are set from the live records
// and this view's pages (let go where no page holds them), then those
// records are dropped (the view calls this every second or so).
void ViewKeysSweep(void);
// This view lets go of its keys and its record goes.
void ViewKeysStop(void);

// ---- sockets ----------------------------------------------------------------------

// Starts the thread that serves the pages' sockets on root.
BOOL ViewSocketStart(const std::string &root, std::string *err);
// Closes every page's socket (its keys let go) and stops the thread.
void ViewSocketStop(void);
// A new picture or status is there.
void ViewSocketNews(void);
// The answer to a socket's handshake (101, the upgrade); null with the
// status and the text to answer instead.
MHD_Response *ViewSocketHandshake(MHD_Connection *conn, unsigned *pStatus, std::string *pError);

// ---- server -----------------------------------------------------------------------

struct VIEW_SERVER_CONFIG_T {
    std::string root;       // the unit root, absolute
    int listenFd = -1;      // bound and listening
    U16 port = 0;           // its port
    // Host header names that reach this server (without the port, in any
    // case); any IPv4 literal too when anyIpHost is set (a wildcard address).
    std::vector<std::string> hostNames;
    bool anyIpHost = false;
};

// Serves on the listening socket from threads of its own.
BOOL ViewServerStart(const VIEW_SERVER_CONFIG_T &config, std::string *err);
// Ends every page's socket and stops the server.
void ViewServerStop(void);
// The headers every answer carries, whatever its path or status: no page
// may frame it (X-Frame-Options, CSP frame-ancestors unless the answer has
// a policy of its own) and no other origin may read it (CORP), nor may a
// browser guess its type or keep it.
void ViewServerAddCommonHeaders(MHD_Response *resp);
