// Client side of socketcand: where the server is, dialling it, a receive
// buffer that yields whole messages, and the greeting up to raw mode. Used
// by the CAN stand-in and by the CAN tools.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include "can_text.h"

// Host-layer setting: the socketcand server of the CAN ports and the tools,
// UNIT_CAN_SERVER=HOST:PORT in the environment, 127.0.0.1:29536 when unset.
#define SOCKETCAND_SERVER_ENV "UNIT_CAN_SERVER"
#define SOCKETCAND_DEFAULT_SERVER "127.0.0.1:29536"

// Host names up to 63 characters.
struct SOCKETCAND_ADDRESS_T {
    char host[64];
    U16 port;
};

// "HOST:PORT", HOST 1..63 characters (a name or dotted IPv4), PORT 0..65535.
//   "127.0.0.1:29536" -> TRUE;  "localhost:0" -> TRUE (any port, servers only)
//   ":1", "a:", "a:70000", "a:1x", "a" -> FALSE
BOOL SocketcandParseAddress(const char *text, SOCKETCAND_ADDRESS_T *address);

// The setting (or its default). FALSE, with a message on stderr, when
// UNIT_CAN_SERVER is set but malformed.
BOOL SocketcandServerAddress(SOCKETCAND_ADDRESS_T *address);

// "HOST:PORT" of an address into out (at least 70 bytes).
void SocketcandFormatAddress(char *out, size_t size, const SOCKETCAND_ADDRESS_T *address);

// CLOCK_MONOTONIC in milliseconds, as the time limits here count.
U64 SocketcandNowMs(void);

// The IPv4 address of the server's name (or dotted address): 0 with
// *resolved, or getaddrinfo's EAI_ code (gai_strerror names it). A name is
// looked up as the system does (hosts file, name servers), which may take
// as long as the resolver's time-outs.
int SocketcandLookup(const SOCKETCAND_ADDRESS_T *address, struct sockaddr_in *resolved);

// Connects to the server, waiting at most timeoutMs, and turns TCP_NODELAY
// on. The blocking descriptor, or -1 with errno (ECONNREFUSED, ETIMEDOUT,
// EHOSTUNREACH for a host that does not resolve ...).
int SocketcandDial(const SOCKETCAND_ADDRESS_T *address, U32 timeoutMs);

// The same in two halves, for a caller that must not wait: the start gives
// a non-blocking descriptor whose connect to the resolved address is under
// way (or -1 with errno, ECONNREFUSED when refused at once); done asks it
// without waiting: 1 connected (TCP_NODELAY on), 0 not yet, -1 with errno
// when it failed (a connection to itself counts as refused). The descriptor
// stays non-blocking; the caller closes it on failure.
int SocketcandDialStart(const struct sockaddr_in *resolved);
int SocketcandDialDone(int fd);

// Bytes received and not yet taken as messages. Larger than the longest
// message, so that a full buffer always yields a message or junk.
constexpr size_t SOCKETCAND_RX_BYTES = 4096;
static_assert(SOCKETCAND_RX_BYTES > SOCKETCAND_MAX_MESSAGE, "a full buffer must hold a whole message");

struct SOCKETCAND_RX_T {
    char data[SOCKETCAND_RX_BYTES];
    size_t start;  // first byte not yet taken
    size_t end;    // one past the last byte received
};

void SocketcandRxReset(SOCKETCAND_RX_T *rx);

// Takes the next whole message out of the buffer, skipping junk. TRUE with
// *msg; FALSE when no whole message is buffered.
BOOL SocketcandRxNext(SOCKETCAND_RX_T *rx, SOCKETCAND_MSG_T *msg);

// One receive into the free part of the buffer. waitMs < 0 waits as long as
// it takes, 0 not at all. The bytes received (> 0), 0 at the end of the
// stream, or -1 with errno (EAGAIN when nothing came in time).
ssize_t SocketcandRxFill(int fd, SOCKETCAND_RX_T *rx, int waitMs);

// From the greeting to a working connection: waits for "< hi >", sends
// "< open BUS >", waits for "< ok >", and when rawmode is set sends
// "< rawmode >" and waits for its "< ok >". Bytes that follow the last
// "< ok >" stay in rx. FALSE with errno: ENODEV when the server answers
// "< error >", ETIMEDOUT after timeoutMs in all, ECONNRESET when it closes,
// EPROTO for a message out of turn.
BOOL SocketcandGreet(int fd, SOCKETCAND_RX_T *rx, const char *bus, BOOL rawmode, U32 timeoutMs);

// The same greeting without waiting: takes what has come in, answers it,
// and says how far it is. *step is 0 before the first call and carries the
// greeting's progress between calls. 1 done (bytes after the last "< ok >"
// stay in rx), 0 more to come, -1 with errno as SocketcandGreet (no
// ETIMEDOUT: the caller keeps the time).
int SocketcandGreetStep(int fd, SOCKETCAND_RX_T *rx, const char *bus, BOOL rawmode, int *step);

// Writes all of text, blocking; never raises SIGPIPE. FALSE with errno.
BOOL SocketcandWriteAll(int fd, const char *text, size_t length);

// A working connection to the bus `bus` on the server of the setting:
// dial, then greet (with rawmode, frames flow). The descriptor, or -1 with
// errno as for SocketcandDial and SocketcandGreet.
int SocketcandOpenBus(const char *bus, BOOL rawmode, SOCKETCAND_RX_T *rx, U32 timeoutMs);

// Ends a connection whose last bytes must reach the bus: shuts the sending
// side, waits at most timeoutMs for the server to close (the hub closes
// once all the client sent is on the bus), closes.
void SocketcandFinish(int fd, U32 timeoutMs);

// The server side of a greeting, for programs that play a socketcand
// server themselves (benchmarks, fuzzers, tests):
// A listening socket on 127.0.0.1, any free port; its address in *bound.
// -1 with errno on failure.
int SocketcandListenLoopback(SOCKETCAND_ADDRESS_T *bound);
// Accepts one client and greets it: "< hi >", then "< ok >" to its
// "< open BUS >" (or "< error no such bus >" when refuseOpen is set, which
// ends the greeting) and to its "< rawmode >". The connection, or -1 when
// the client went away or timeoutMs passed.
int SocketcandServeGreeting(int listenFd, BOOL refuseOpen, U32 timeoutMs);
