// The single platform-event callback (SIGUSR1 and SIGUSR2).
#pragma once

typedef enum {
    EVENTID_EVENT1 = 0,  // SIGUSR1
    EVENTID_EVENT2 = 1,  // SIGUSR2
    EVENTID_MAX_EVENTS = 2
} EVENTID_T;

typedef void (*EVENTCALLBACK_T)(EVENTID_T id);

// Replaces the callback.
void event_register(EVENTCALLBACK_T callback);
// Calls the callback with id when id is 0 or 1 and a callback is set.
void event_trigger(EVENTID_T id);
