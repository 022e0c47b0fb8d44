// CAN stand-in of a host build: each CAN port is a client of a socketcand
// server (the setting of socketcand_client.h), speaking its raw mode.
//
// The socket calls of the port driver act on a TCP connection to the
// server: socket() connects, the interface index is made up per name,
// bind() opens the bus ("< open can0 >", "< rawmode >"), read() returns the
// next "< frame ... >" as a struct can_frame and SIOCGSTAMP its server time
// stamp, write() sends "< send ... >". read() takes frames no faster than
// a bus of the controller's bit rate carries them (can_bus_time.h) and
// leaves the rest in the connection, saying once that the server sends
// faster; what it could not take while it was held up it makes up
// afterwards. socket() and bind() wait at most 200 ms in all for the
// server's name (looked up by a thread of its own, once it resolves never
// again), its connection and its greeting; a bus the server refuses in that
// time fails bind() (ENODEV). A port whose server is not there by then, or
// goes away later, says so once on stderr ("finds no socketcand server",
// "cannot resolve NAME: ...", "lost its socketcand server") and dials it
// every half second from read(), never waiting, until a new connection
// greeted as bind() greets takes the port's descriptor number, which it
// says once too; meanwhile read() finds nothing and write() loses the
// frame, as on a bus that is off. The libsocketcan calls act on a
// controller kept here per interface name: bit rate stored, state
// error-active while started.
#pragma once

#include "can_device.h"

extern const CAN_DEVICE_T g_canDeviceSocketcand;
