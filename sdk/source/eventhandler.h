// Event handler: the platform events (SIGUSR1, SIGUSR2) and the USB stick,
// which an outside mount service mounts under /media and ejects on request.
//
// Files exchanged with the service:
//   /media/usbinfo.txt        service: the stick's folder name under /media,
//                             the bare name as the first line; read and
//                             deleted by the first state query
//   /app/event/script_command handler: "USBSTICK_EJECT" (no line end)
//   /app/event/app_command    service, then SIGUSR1: "USBSTICK_EJECTREADY"
//                             when the stick may be pulled; read and deleted
//                             by the next main-loop pass
//
// States: NOTPRESENT -> INSERTED (report read) -> EJECTING (eject asked) ->
// EJECTED (eject-ready answer, taken in any state) -> NOTPRESENT (the
// stick's folder is gone, from any state but NOTPRESENT).
//
// The queries and the eject may be called from any thread; state changes
// are serialised.
#pragma once

#include "event_drv.h"
#include "platform_types.h"

typedef enum {
    USBSTICKSTATUS_NOTPRESENT = 0,
    USBSTICKSTATUS_INSERTED = 1,
    USBSTICKSTATUS_EJECTING = 2,
    USBSTICKSTATUS_EJECTED = 3,
} USBSTICKSTATUS_T;

#define USBINFOFILENAME "usbinfo.txt"
#define EVENT_APP_COMMAND_FILENAME "app_command"
#define EVENT_SCRIPT_COMMAND_FILENAME "script_command"
#define EVENT_COMMAND_USBSTICK_EJECT "USBSTICK_EJECT"
#define EVENT_COMMAND_USBSTICK_EJECTREADY "USBSTICK_EJECTREADY"

// Capacity of the stick's folder name, terminator included; a longer report
// is refused.
constexpr U32 USBSTICK_FOLDER_SIZE = 255;
// Bytes of "app_command" read.
constexpr U32 EVENT_COMMAND_MAXLEN = 1023;

// Registers the platform event callback.
void EventHandlerInit(void);
// Main-loop step: handles the last event noted since the previous pass
// (SIGUSR1: reads and deletes "app_command").
void EventHandlerProcess(void);

// After a state update: the state is INSERTED / EJECTED / NOTPRESENT.
BOOL EventHandlerIsUSBStickInserted(void);
BOOL EventHandlerIsUSBStickEjected(void);
BOOL EventHandlerIsUSBStickRemoved(void);
// Only while INSERTED: writes the eject command; EJECTING when it was
// written, else the stick stays INSERTED and the failure is printed (once
// until a write succeeds or the reason changes).
void EventHandlerUSBStickEject(void);
// The stick's folder name under /media ("" without a stick).
const char *EventHandlerGetUSBStickPath(void);
