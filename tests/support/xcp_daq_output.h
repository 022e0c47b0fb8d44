// What `unitsim xcp daq ...` prints, read back for the tests:
//
//   (SECS.USECS) t=MS 0x117=00 0x118=11223344 0x12E.0=1     a sample, one list
//   (SECS.USECS) list 1 t=MS 0x14B=000042 ...               a sample, several lists
//   daq list 0: 1000 samples, 0 lost, 0 out of order, 800.0 frames/s, event 0, time stamps 6326..16316 ms
//   daq: 2100 samples, 0 lost, 0 out of order, 1680.0 frames/s, 3 lists in 10.0 s
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct DaqSample {
    unsigned ts = 0;
    std::vector<std::string> entries;  // "0x118=11223344" ...
};

struct DaqCounts {
    bool seen = false;  // its summary line was printed
    unsigned samples = 0, lost = 0, reordered = 0;
    double framesPerSecond = 0;
};

struct DaqList {
    std::vector<DaqSample> samples;
    DaqCounts summary;
    unsigned event = 0;
};

struct DaqOutput {
    DaqList lists[3];
    DaqCounts total;
    unsigned listCount = 0;  // of the total line
    double seconds = 0;      // of the total line
};

DaqOutput ParseDaqOutput(const std::string &out);

// The tool counts a list until it sees the list's seconds passed: on a busy
// machine later than that, by as long as it waits to be run. The tests
// allow this much.
constexpr double kDaqLateSeconds = 0.5;

// fps is `frames` over a time from shortest to longest seconds, within
// `slack` frames a second (a sample's frames cut off at either end).
::testing::AssertionResult DaqRateWithin(double fps, double frames, double shortest, double longest, double slack);
