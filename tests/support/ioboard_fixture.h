// Helpers of the I/O board tests: sentences with their checksum, the
// driver's record fed directly, and standard output tapped into a file so
// a test can wait for the driver's lines.
#pragma once

#include <string>

#include "platform_types.h"

// "$L,00,00" -> "$L,00,00*HH" (upper-case HH, no CR).
std::string IoboardSentence(const std::string &text);

// Redirects fd 1 into a temporary file for its life.
class StdoutTap {
  public:
    StdoutTap();
    ~StdoutTap();
    StdoutTap(const StdoutTap &) = delete;
    StdoutTap &operator=(const StdoutTap &) = delete;
    std::string Text();
    bool Contains(const std::string &text) { return Text().find(text) != std::string::npos; }
    size_t Count(const std::string &text);
    // Polls until the text was printed `times` times; false at the time-out.
    bool WaitFor(const std::string &text, int timeoutMs, size_t times = 1);

  private:
    int m_saved = -1;
    std::string m_path;
};
