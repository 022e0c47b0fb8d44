// CAN stand-in of a host build: each CAN port is a client of a socketcand
// server (the setting of socketcand_client.h), speaking its raw mode.
//
// The socket calls of the port driver act on a TCP connection to the
// server: socket() connects, the interface index is made up per name,
// bind() opens the bus ("< open can0 >", "< rawmode >"), read() returns the
// next "< frame ... >" as a struct can_frame and SIOCGSTAMP its server time
// stamp, write() sends "< send ... >". read() takes frames no faster than
// a bus of the controller's bit rate carries them and leaves the rest in
// the connection, saying once that the server sends faster. The server's
// name is resolved by socket() alone. When the server goes away, the port
// says so on stderr and dials that address again every half second from
// read(), never waiting, until a new connection greeted as bind() greets
// takes the old descriptor's number; meanwhile read() finds nothing and
// write() loses the frame, as on a bus that is off. The libsocketcan
// calls act on a controller kept here per interface name: bit rate stored,
// state error-active while started.
#pragma once

#include "can_device.h"

extern const CAN_DEVICE_T g_canDeviceSocketcand;
