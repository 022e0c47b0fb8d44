// Serial port driver: ports 0 to 3 ("/dev/ttySP%d") as raw 8-bit byte
// streams, reads that never block or wait up to a time-out, whole-buffer
// writes, flushing, and per port an optional receive thread that hands
// each chunk of received bytes (at most 255) to a callback.
//
// Results are TRUE (1) / FALSE (0). No operation checks the port number:
// callers keep to 0 to 3. While a port has a receive callback its three
// reads refuse at once (FALSE, count 0, byte 0): the thread owns the input.
//
//   uart_open(2, 9, 1, 0, 0, nullptr)   115200 baud 8N1, no callback
//   uart_read_buffer_wait(2, buf, sizeof buf, 1000, &n)  up to 1 s for data
#pragma once

#include "platform_types.h"

constexpr U32 UART_MAX_PORTS = 4;
// Bytes the receive thread reads and hands on at most per callback.
constexpr U32 UART_RX_CHUNK = 255;

typedef void (*UART_CALLBACK_T)(U8 *data, U32 count);

// Speed index: 0 110, 1 300, 2 1200, 3 2400, 4 4800, 5 9600, 6 19200,
// 7 38400, 8 57600, 9 115200, 10 230400, 11 460800, 12 921600, above 1200.
// dataBits 0 selects 7 data bits, any other 8; stopBits 1 two stop bits,
// any other one; parity 0 none, 1 odd, any other even.
// FALSE when the device does not open or the receive thread does not start
// (the port then stays open, without callback).
BOOL uart_open(U32 port, U32 speedIndex, U32 dataBits, U32 stopBits, U32 parity, UART_CALLBACK_T callback);
// The same with a custom divisor for `baud` (the line's TIOCSSERIAL); a
// rate more than 2 % off is printed and used. A line without the serial
// ioctls (a pseudo-terminal) keeps the 38400 code.
BOOL uart_open_custom(U32 port, U32 baud, U32 dataBits, U32 stopBits, U32 parity, UART_CALLBACK_T callback);
// Stops the receive thread, closes; TRUE, also when closed.
BOOL uart_close(U32 port);
// Only the value 1 selects: (1,1) both, (1,x) received, (x,1) unsent. TRUE.
BOOL uart_flush(U32 port, U32 rx, U32 tx);
// Byte set to 0, then one read without waiting; TRUE when one byte came.
BOOL uart_read_byte(U32 port, U8 *byte);
// One read of at most length bytes without waiting; TRUE with count >= 1.
BOOL uart_read_buffer(U32 port, U8 *buffer, U32 length, U32 *count);
// Waits at most timeoutMs for data; TRUE with count >= 1, FALSE count 0 at
// the time-out (0: at once). A hung-up line sleeps out the time.
BOOL uart_read_buffer_wait(U32 port, U8 *buffer, U32 length, U32 timeoutMs, U32 *count);
BOOL uart_write_byte(U32 port, U8 byte);
// One write call; TRUE when exactly length bytes went (length 0 is TRUE);
// a partial write is FALSE and not continued.
BOOL uart_write_buffer(U32 port, const U8 *buffer, U32 length);
// The port's file descriptor, -1 when closed.
S32 uart_get_porthandle(U32 port);
