/*
 * Builds checksummed sentences and captures what the process prints. The tap points descriptor 1
 * at a temporary file, so output of stdio and of direct writes lands there alike; the queries
 * flush stdout and read the whole file again. On destruction the old descriptor comes back and
 * gets the captured text.
 */
#include "ioboard_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// The sum takes in the "$" and the "*": "$L,00,00*" adds up to 434 = 0x1B2, whose low byte gives
// "$L,00,00*B2".
std::string IoboardSentence(const std::string &text)
{
    std::string s = text + "*";
    unsigned sum = 0;
    for (unsigned char c : s)
        sum += c;
    char hh[3];
    snprintf(hh, sizeof hh, "%02X", sum & 0xFF);
    return s + hh;
}

StdoutTap::StdoutTap()
{
    char path[] = "/tmp/stdout-tap-XXXXXX";
    const int fd = mkstemp(path);
    m_path = path;
    // Text buffered before the tap must leave for the old output, or it would land in the file.
    fflush(stdout);
    m_saved = dup(1);
    dup2(fd, 1);
    close(fd);
}

StdoutTap::~StdoutTap()
{
    // what was printed meanwhile (the test's failures among it) shows after all
    const std::string text = Text();
    dup2(m_saved, 1);
    if (write(1, text.data(), text.size()) < 0) {
    }
    close(m_saved);
    unlink(m_path.c_str());
}

std::string StdoutTap::Text()
{
    fflush(stdout);
    std::ifstream in(m_path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

size_t StdoutTap::Count(const std::string &text)
{
    const std::string all = Text();
    size_t n = 0;
    // Matches do not overlap: "aa" is counted twice in "aaaa".
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
        n++;
    return n;
}

// Counts from the start of the tap, so text printed before the call counts too.
bool StdoutTap::WaitFor(const std::string &text, int timeoutMs, size_t times)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Count(text) < times) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
