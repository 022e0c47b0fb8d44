// Event handler and USB stick.
#include "eventhandler.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "filefolder.h"

// The C library's report of a failed assertion (assert.h leaves it out in
// builds without assertions; these checks stay in every build).
extern "C" void __assert_fail(const char *assertion, const char *file, unsigned int line, const char *function) noexcept
    __attribute__((noreturn));

namespace {

// ---- constants -------------------------------------------------------------------

// Characters of a bad command shown in its message.
constexpr U32 kShownCommandChars = 40;

// ---- file-local state ------------------------------------------------------------

// m_lock serialises the state changes of the queries (both threads), the
// eject (signal thread) and the command handling (main thread). It is held
// only around the state and its files, never while calling out.
std::mutex m_lock;
volatile USBSTICKSTATUS_T m_statusUSBStick = USBSTICKSTATUS_NOTPRESENT;
char m_pUSBStickFolder[USBSTICK_FOLDER_SIZE] = "";
int m_ejectErrorReported = 0;     // errno of the last eject failure printed; 0: none
bool m_isMediaChecked = false;

// Written by the signal thread, id before flag.
std::atomic<EVENTID_T> m_eventId{EVENTID_EVENT1};
std::atomic<BOOL> m_bEventReceived{FALSE};

// ---- file-local functions ----------------------------------------------------------

void _EventHandlerCallback(EVENTID_T id)
{
    m_eventId.store(id, std::memory_order_relaxed);
    m_bEventReceived.store(TRUE, std::memory_order_release);
}

// A report line that names nothing: no characters, or only its line end.
bool IsEmptyName(const char *name)
{
    return name[0] == '\0' || strcmp(name, "\n") == 0 || strcmp(name, "\r\n") == 0;
}

// The stick's report, once, when no stick is known (m_lock held).
void ReadStickReport(void)
{
    if (!FileExists(FOLDERLOC_MEDIA, USBINFOFILENAME)) {
        // a unit without /media sees no stick: looked at once, at the first
        // query without a report, and said then
        if (!m_isMediaChecked && !FolderExists(FOLDERLOC_MEDIA, "")) {
            printf("USB: no folder /media, no stick can be seen\n");
        }
        m_isMediaChecked = true;
        return;
    }
    FILE_T *file = FileOpen(FOLDERLOC_MEDIA, USBINFOFILENAME, "r");
    if (file == nullptr) {
        return;  // not readable (yet): the report stays for the next query
    }
    char name[USBSTICK_FOLDER_SIZE] = "";
    const bool isRead = FileGetString(file, name, sizeof name) != nullptr;
    bool isTooLong = false;
    const size_t len = strlen(name);
    if (isRead && len == sizeof name - 1 && name[len - 1] != '\n') {
        char next = '\0';
        isTooLong = FileRead(file, &next, 1) == 1 && next != '\n';
    }
    FileClose(file);
    FileRemove(FOLDERLOC_MEDIA, USBINFOFILENAME);
    if (!isRead || IsEmptyName(name)) {
        printf("USB: empty stick report /media/" USBINFOFILENAME " ignored\n");
        return;
    }
    if (isTooLong) {
        printf("USB: stick report /media/" USBINFOFILENAME " longer than %u characters ignored\n",
               USBSTICK_FOLDER_SIZE - 1);
        return;
    }
    memcpy(m_pUSBStickFolder, name, len + 1);
    m_statusUSBStick = USBSTICKSTATUS_INSERTED;
}

// m_lock held.
void _EventHandlerUpdateState(void)
{
    if (m_statusUSBStick == USBSTICKSTATUS_NOTPRESENT) {
        ReadStickReport();
    } else if (m_pUSBStickFolder[0] == '\0' || !FolderExists(FOLDERLOC_MEDIA, m_pUSBStickFolder)) {
        // no name is no folder ("" would be /media itself): an eject answer
        // that came without a stick must not hold the state away from
        // NOTPRESENT, where a new stick is recognised
        m_pUSBStickFolder[0] = '\0';
        m_statusUSBStick = USBSTICKSTATUS_NOTPRESENT;
        m_ejectErrorReported = 0;
    }
}

BOOL IsState(USBSTICKSTATUS_T state)
{
    std::lock_guard<std::mutex> guard(m_lock);
    _EventHandlerUpdateState();
    return m_statusUSBStick == state;
}

// Writes text (null: nothing) into the event folder's file; 0, or the
// errno of the step that failed.
int _EventHandlerSendCommand(const char *name, const char *text)
{
    errno = 0;
    FILE_T *file = FileOpen(FOLDERLOC_EVENT, name, "w");
    if (file == nullptr) {
        return errno != 0 ? errno : ENAMETOOLONG;  // FileOpen refuses a path that does not fit
    }
    int err = 0;
    const U32 len = text != nullptr ? static_cast<U32>(strlen(text)) : 0;
    if (len != 0 && FileWrite(file, text, len) != len) {
        err = errno != 0 ? errno : EIO;
    }
    if (FileClose(file) != 0 && err == 0) {
        err = errno != 0 ? errno : EIO;  // the write reaches the file at the close
    }
    return err;
}

// A command text as a message shows it: printable ASCII, others as '.'.
void ShowCommand(const char *text, U32 len, char *out, U32 size)
{
    U32 n = 0;
    for (U32 i = 0; i < len && i < kShownCommandChars && n + 1 < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out[n++] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
    }
    out[n] = '\0';
}

void ReadAppCommand(void)
{
    char command[EVENT_COMMAND_MAXLEN + 1];
    memset(command, 0, sizeof command);
    FILE_T *file = FileOpen(FOLDERLOC_EVENT, EVENT_APP_COMMAND_FILENAME, "r");
    if (file == nullptr) {
        printf("Event: SIGUSR1 without /app/event/" EVENT_APP_COMMAND_FILENAME "\n");
        return;
    }
    const U32 len = FileRead(file, command, EVENT_COMMAND_MAXLEN);
    command[len] = '\0';
    FileClose(file);
    FileRemove(FOLDERLOC_EVENT, EVENT_APP_COMMAND_FILENAME);
    const size_t wordLen = strlen(EVENT_COMMAND_USBSTICK_EJECTREADY);
    if (strncmp(command, EVENT_COMMAND_USBSTICK_EJECTREADY, wordLen) == 0) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_statusUSBStick = USBSTICKSTATUS_EJECTED;
        return;
    }
    char shown[kShownCommandChars + 1];
    ShowCommand(command, len, shown, sizeof shown);
    printf("Event: unknown command in /app/event/" EVENT_APP_COMMAND_FILENAME " (%u bytes): \"%s%s\"\n", len, shown,
           len > kShownCommandChars ? "..." : "");
}

}  // namespace

// ---- public functions ----------------------------------------------------------------

void EventHandlerInit(void)
{
    m_isMediaChecked = false;
    event_register(_EventHandlerCallback);
}

void EventHandlerProcess(void)
{
    if (!m_bEventReceived.exchange(FALSE, std::memory_order_acquire)) {
        return;
    }
    switch (m_eventId.load(std::memory_order_relaxed)) {
    case EVENTID_EVENT1:
        ReadAppCommand();
        break;
    case EVENTID_EVENT2:
        break;
    default:
        // the platform delivers only the two ids
        __assert_fail("\"Invalid event code received!\" && 0", "source/eventhandler.cpp", __LINE__,
                      "void EventHandlerProcess()");
    }
}

BOOL EventHandlerIsUSBStickInserted(void)
{
    return IsState(USBSTICKSTATUS_INSERTED);
}

BOOL EventHandlerIsUSBStickEjected(void)
{
    return IsState(USBSTICKSTATUS_EJECTED);
}

BOOL EventHandlerIsUSBStickRemoved(void)
{
    return IsState(USBSTICKSTATUS_NOTPRESENT);
}

void EventHandlerUSBStickEject(void)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_statusUSBStick != USBSTICKSTATUS_INSERTED) {
        return;
    }
    const int err = _EventHandlerSendCommand(EVENT_SCRIPT_COMMAND_FILENAME, EVENT_COMMAND_USBSTICK_EJECT);
    if (err == 0) {
        m_statusUSBStick = USBSTICKSTATUS_EJECTING;
        m_ejectErrorReported = 0;
        return;
    }
    // the 5 ms task asks again on every run: a failure is said once
    if (err != m_ejectErrorReported) {
        printf("USB: eject not asked, cannot write /app/event/" EVENT_SCRIPT_COMMAND_FILENAME ": %s\n",
               strerror(err));
        m_ejectErrorReported = err;
    }
}

const char *EventHandlerGetUSBStickPath(void)
{
    return m_pUSBStickFolder;
}
