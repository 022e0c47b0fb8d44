// The I/O board's sentence receiver and dispatcher on one second of the
// board's stream at the simulator's rates (both banks: 118 sentences,
// about 3.5 kB), as the board thread takes it from its reads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ioboard_internal.h"

namespace {

std::string sentence(const char *text)
{
    std::string s = std::string(text) + "*";
    unsigned sum = 0;
    for (unsigned char c : s)
        sum += c;
    char tail[8];
    snprintf(tail, sizeof tail, "%02X\r", sum & 0xFF);
    return s + tail;
}

// Per second: 'I' and 'J' 20, 'k' and 'n' 5, 'S' 'R' 'G' 'H' 10, 'P' 20,
// 'L' 'O' 'e' 'd' 2.
std::string secondOfStream(void)
{
    struct {
        const char *text;
        int perSecond;
    } kinds[] = {
        {"$I,0100,0200,0300,0400,0500,0600,0700,0800,0900", 20}, {"$J,0100,0200,0300,0400,0500,0600,0700,0800,0900", 20},
        {"$k,03E8,0800,03E8,05DC,0834", 5},                       {"$n,03E8,0800,03E8,05DC,0834", 5},
        {"$S,0000,0FA0,0000,0000,0400,0FA0", 10},                 {"$R,0000,0FA0,0000,0000", 10},
        {"$G,0001,C,0002,O,0000,O", 10},                          {"$H,0001,C", 10},
        {"$P,0C35", 20},                                          {"$L,00,00", 2},
        {"$O,00,00", 2},                                          {"$e,00,00,00,00,FF", 2},
        {"$d,00,00,00,00", 2},
    };
    std::string out;
    for (int tick = 0; tick < 20; tick++)
        for (const auto &k : kinds)
            if (tick % (20 / k.perSecond) == 0)
                out += sentence(k.text);
    return out;
}

void BM_ReceiveAndDispatchOneSecond(benchmark::State &state)
{
    const std::string stream = secondOfStream();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ioboard_reset_data();
        m_data.linkState = 1;
        m_data.connectorModeSent = 2;
    }
    size_t sentences = 0;
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += IOBOARD_RX_BUFFER_SIZE) {
            const size_t n = std::min<size_t>(IOBOARD_RX_BUFFER_SIZE, stream.size() - at);
            memcpy(m_data.rxBuffer, stream.data() + at, n);
            m_data.rxIndex = 0;
            m_data.rxCount = (U32)n;
            char *s = nullptr;
            while (ioboard_scan_sentence(&s)) {
                std::lock_guard<std::mutex> lock(m_mutex);
                ioboard_dispatch_sentence(s);
                sentences++;
            }
        }
    }
    state.counters["sentences"] = (double)sentences / (double)state.iterations();
    state.SetBytesProcessed((int64_t)(state.iterations() * stream.size()));
}
BENCHMARK(BM_ReceiveAndDispatchOneSecond);

}  // namespace
