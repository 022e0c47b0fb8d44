/*
 * Turns the printed text of a DAQ run into samples, list summaries and a total, and checks a frame
 * rate against a time window. Parsing goes through the text once and tries each line as a list
 * summary, then as the total, then as a sample; other lines are passed over. Fields whose line
 * didn't come keep their defaults, so `seen` tells a printed zero from an absent summary.
 */
#include "xcp_daq_output.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

DaqOutput ParseDaqOutput(const std::string &out)
{
    DaqOutput run;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned l = 0, event = 0;
        DaqCounts c;
        // All six values must be read, and the list number must fit the three-element array.
        if (sscanf(line.c_str(), "daq list %u: %u samples, %u lost, %u out of order, %lf frames/s, event %u", &l,
                   &c.samples, &c.lost, &c.reordered, &c.framesPerSecond, &event) == 6 &&
            l < 3) {
            c.seen = true;
            run.lists[l].summary = c;
            run.lists[l].event = event;
            continue;
        }
        if (sscanf(line.c_str(), "daq: %u samples, %u lost, %u out of order, %lf frames/s, %u list", &c.samples,
                   &c.lost, &c.reordered, &c.framesPerSecond, &run.listCount) == 5) {
            c.seen = true;
            run.total = c;
            // "3 lists in 10.0 s" gives 10.0: strtod stops at the space.
            size_t in = line.rfind(" in ");
            run.seconds = in == std::string::npos ? 0 : strtod(line.c_str() + in + 4, nullptr);
            continue;
        }
        if (line.empty() || line[0] != '(')
            continue;
        std::istringstream words(line);
        std::string server, word;
        words >> server >> word;
        // A sample line without "list" belongs to list 0.
        l = 0;
        if (word == "list") {
            words >> l >> word;
            if (l >= 3)
                continue;
        }
        if (word.rfind("t=", 0) != 0)
            continue;
        DaqSample s;
        s.ts = (unsigned)strtoul(word.c_str() + 2, nullptr, 10);
        while (words >> word)
            s.entries.push_back(word);
        run.lists[l].samples.push_back(s);
    }
    return run;
}

::testing::AssertionResult DaqRateWithin(double fps, double frames, double shortest, double longest, double slack)
{
    // The longest time gives the lowest rate: 1000 frames over 8 to 10 s with slack 5 allow 95 to
    // 130.
    const double low = frames / longest - slack, high = frames / shortest + slack;
    if (fps >= low && fps <= high)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fps << " frames/s, not " << frames << " frames over " << shortest << " to "
                                         << longest << " s (" << low << " to " << high << ")";
}
