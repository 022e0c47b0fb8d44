// The single platform-event callback.
#include "event_drv.h"

#include <atomic>

namespace {
// registered on the main thread, called on the signal thread
std::atomic<EVENTCALLBACK_T> m_pEventCallback{nullptr};
}

void event_register(EVENTCALLBACK_T callback)
{
    m_pEventCallback = callback;
}

void event_trigger(EVENTID_T id)
{
    EVENTCALLBACK_T cb = m_pEventCallback;
    if ((id == EVENTID_EVENT1 || id == EVENTID_EVENT2) && cb != nullptr)
        cb(id);
}
