/*
 * Runs the dashboard and the `unitsim xcp` tool against one temporary unit root, and turns what
 * the tool prints back into bytes a test can compare. The hub starts before the test body and
 * stops after it, so a unit has to be started and stopped in between. Both programs are child
 * processes, and dump parsing works only on their captured text.
 */
#include "running_unit_fixture.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>

void RunningUnitTest::SetUp()
{
    ASSERT_TRUE(CanHubStart(&m_hub));
}

void RunningUnitTest::TearDown()
{
    CanHubStop(&m_hub);
}

::testing::AssertionResult RunningUnitTest::Xcp(const std::vector<std::string> &steps, std::string *out,
                                                int timeoutMs)
{
    std::vector<std::string> argv = {UNITSIM_BIN, "xcp", "--timeout", std::to_string(kXcpAnswerMs)};
    argv.insert(argv.end(), steps.begin(), steps.end());
    UnitProcess p;
    if (!p.Start(argv, {"UNIT_ROOT=" + root.Path()}))
        return ::testing::AssertionFailure() << "unitsim xcp does not start";
    const bool ended = p.WaitExit(timeoutMs);
    // A session past its time is asked to end, so that what it printed can go into the failure
    // text.
    if (!ended) {
        p.Signal(SIGTERM);
        p.WaitExit(2000);
    }
    if (out != nullptr)
        *out = p.Out();
    if (ended && p.ExitCode() == 0)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failed = ::testing::AssertionFailure();
    if (ended)
        failed << "unitsim xcp ended with status " << p.ExitCode();
    else
        failed << "unitsim xcp still running after " << timeoutMs << " ms";
    return failed << "\n" << p.Err() << p.Out();
}

std::vector<int> RunningUnitTest::UploadedBytes(const std::string &out, unsigned addr, unsigned len)
{
    std::vector<int> bytes;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line) && bytes.size() < len) {
        // %n is not counted in sscanf's result, so pos still 0 means the colon was missing. For
        // "0x0BD: 54 6F" pos is 6, the space before the first byte.
        unsigned rowAddr = 0;
        int pos = 0;
        if (sscanf(line.c_str(), "0x%x:%n", &rowAddr, &pos) != 1 || pos == 0 ||
            line.find("written") != std::string::npos || line.find("checksum") != std::string::npos)
            continue;
        if (rowAddr == addr)
            bytes.clear();  // a dump at addr starts
        else if (bytes.empty() || rowAddr != addr + bytes.size())
            continue;  // not the next row of that dump
        // " XX" per byte, then "  |text|"
        size_t i = (size_t)pos;
        // Each byte takes three characters; the second of the two spaces before the text column
        // ends the row.
        while (bytes.size() < len && i + 2 < line.size() && line[i] == ' ' &&
               isxdigit((unsigned char)line[i + 1]) && isxdigit((unsigned char)line[i + 2])) {
            bytes.push_back((int)strtoul(line.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 3;
        }
    }
    if (bytes.size() != len)
        bytes.clear();
    return bytes;
}

int RunningUnitTest::UploadedByte(const std::string &out, const std::string &addr)
{
    const std::vector<int> bytes = UploadedBytes(out, (unsigned)strtoul(addr.c_str(), nullptr, 16), 1);
    return bytes.empty() ? -1 : bytes[0];
}

bool RunningUnitTest::WaitStarted(UnitProcess &unit)
{
    return unit.WaitForOutput("Bit-timing for can1", 5000);
}

void RunningUnitTest::Stop(UnitProcess &unit)
{
    // Running() is checked inside Signal, so a unit that already ended is judged by its exit
    // status alone.
    unit.Signal(SIGTERM);
    EXPECT_TRUE(unit.WaitExit(3000));
    EXPECT_EQ(unit.ExitCode(), 0) << unit.Err();
}
