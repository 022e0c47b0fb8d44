// The I/O board's sentence receiver and dispatcher on arbitrary bytes from
// the line: no overrun, no crash, the receive state stays inside its
// buffers, and every sentence handed on is a whole, checked one.
//
// Input: byte 0 picks the channel modes, the resistance conversion and the
// connector mode; the rest is the line, fed in chunks as the port gives it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ioboard_internal.h"

namespace {

void check(bool ok)
{
    if (!ok)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // the driver prints every unknown sentence and overrun
    if (freopen("/dev/null", "w", stdout) == nullptr)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    ioboard_reset_data();
    const uint8_t pick = data[0];
    m_data.linkState = 1;
    m_data.connectorModeSent = (pick & 1) ? 2 : 1;
    m_data.resistanceModeMask = (pick & 2) ? 0x3FFF : 0x1234;
    m_data.highGainModeMask = (pick & 4) ? 0x2AAA : 0;
    m_data.work.calFunction = (pick & 8) ? 1 : 0;
    m_data.work.bCustCalTable = (pick & 16) ? TRUE : FALSE;
    m_data.work.custCalTable[0] = (pick & 32) ? -3.0f : 1.0f;
    m_data.productId = (pick & 64) ? 256 : 0;
    data++;
    size--;

    // chunks of the length the next byte gives (1 ... 256), as reads deliver them
    size_t at = 0;
    while (at < size) {
        size_t n = (size_t)data[at] + 1;
        if (n > size - at)
            n = size - at;
        memcpy(m_data.rxBuffer, data + at, n);
        m_data.rxIndex = 0;
        m_data.rxCount = (U32)n;
        at += n;
        char *s = nullptr;
        while (ioboard_scan_sentence(&s)) {
            check(s == m_data.sentenceBuffer);
            const size_t len = strlen(s);
            check(len >= 5 && len <= IOBOARD_SENTENCE_MAX && s[0] == '$' && s[len - 3] == '*');
            ioboard_dispatch_sentence(s);
            check(m_data.rxIndex <= m_data.rxCount);
        }
        check(m_data.rxIndex == m_data.rxCount);
        check(m_data.sentenceLength <= IOBOARD_SENTENCE_MAX);
        check((m_data.sentenceMask & ~IOBOARD_MASK_BOTH) == 0);
    }
    return 0;
}
