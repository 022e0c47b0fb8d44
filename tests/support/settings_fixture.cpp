// Fixtures of the EEPROM image and settings tests.
#include "settings_fixture.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "crc.h"
#include "data.h"
#include "eeprom_drv.h"
#include "platform_sysinfo.h"

ImageWriteWatch::ImageWriteWatch(const std::string &folder)
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // IN_DELETE too: the kernel merges an event with an identical one still
    // queued, so create-delete-create must not look like one create.
    if (m_fd < 0 || inotify_add_watch(m_fd, folder.c_str(), IN_MOVED_TO | IN_CREATE | IN_DELETE) < 0)
        ADD_FAILURE() << "inotify on " << folder << ": " << strerror(errno);
}

ImageWriteWatch::~ImageWriteWatch()
{
    if (m_fd >= 0)
        close(m_fd);
}

void ImageWriteWatch::drain(int timeoutMs)
{
    // The writer fills the temporary file and renames it onto the current name, so a move counts a
    // finished image and a create counts a begun one.
    const std::string current = std::string(GetPlatformAppName()) + "-eeprom.dat";
    const std::string temp = current + ".new";
    struct pollfd p = {m_fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return;
    // Room for one event with the longest possible name, since read fails when the next event does
    // not fit. The alignment is needed for the cast below.
    alignas(struct inotify_event) char buf[sizeof(struct inotify_event) + NAME_MAX + 1];
    ssize_t n;
    while ((n = read(m_fd, buf, sizeof buf)) > 0) {
        for (char *q = buf; q < buf + n;) {
            auto *ev = reinterpret_cast<struct inotify_event *>(q);
            std::string name = ev->len ? ev->name : "";
            if ((ev->mask & IN_MOVED_TO) && name == current)
                m_moves++;
            if ((ev->mask & IN_CREATE) && name == temp)
                m_creates++;
            // Events vary in size: len counts the name with its padding and is 0 when there is
            // none.
            q += sizeof(struct inotify_event) + ev->len;
        }
    }
}

int ImageWriteWatch::Moves(int atLeast, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    drain(0);
    // Other files in the folder wake the poll too, so the wait is repeated with the time that
    // remains until the count or the deadline is reached.
    while (m_moves < atLeast) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        drain((int)left.count());
    }
    return m_moves;
}

int ImageWriteWatch::Creates()
{
    drain(0);
    return m_creates;
}

void EepromRootTest::SetUp()
{
    const char *r = getenv("UNIT_ROOT");
    // Kept apart from the value, so that an unset variable is unset again afterwards and an empty
    // one is set back to empty.
    m_hadRoot = r != nullptr;
    if (r)
        m_savedRoot = r;
    setenv("UNIT_ROOT", root.Path().c_str(), 1);
}

void EepromRootTest::TearDown()
{
    // The writer stops while UNIT_ROOT still names the test's root and the folder still exists;
    // root is removed only after TearDown.
    eeprom_deinit();
    if (m_hadRoot)
        setenv("UNIT_ROOT", m_savedRoot.c_str(), 1);
    else
        unsetenv("UNIT_ROOT");
}

std::string EepromRootTest::CurrentName()
{
    return ConfigFolder() + "/" + GetPlatformAppName() + "-eeprom.dat";
}

std::string EepromRootTest::OldName()
{
    return CurrentName() + ".old";
}

std::string EepromRootTest::NewName()
{
    return CurrentName() + ".new";
}

std::vector<unsigned char> TaggedImage(unsigned char tag, unsigned char fill)
{
    std::vector<unsigned char> img(EEPROM_SIZE, fill);
    // The sum wraps at 256: tag 0xF8 gives 0xF8 to 0xFF, then 0x00 to 0x07.
    for (int i = 0; i < 16; i++)
        img[i] = (unsigned char)(tag + i);
    return img;
}

std::string AsString(const std::vector<unsigned char> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::vector<unsigned char> AsBytes(const std::string &s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

std::vector<unsigned char> SettingsImage(unsigned counter, unsigned logNumber, bool goodCrc, unsigned uniqId)
{
    EEVariables_T block = EEVariables_DEFAULT;
    block.ulEECounter = counter;
    block.LogNumber = logNumber;
    block.EE_UniqID = uniqId;
    const unsigned char *b = reinterpret_cast<const unsigned char *>(&block);
    // Computed last, because it covers the fields set above; the first 4 bytes are left out of the
    // sum. The XOR flips bits 0 and 8, so the bad value always differs from the right one: 0x1234
    // would become 0x1335.
    block.uiCRC = uiCrcCalculation(b + 4, sizeof block - 4) ^ (goodCrc ? 0 : 0x0101);
    std::vector<unsigned char> img(EEPROM_SIZE, 0xFF);
    memcpy(img.data(), &block, sizeof block);
    return img;
}
