// ./run.sh run by a test as a user runs it, on a unit root, a hub port and
// a live view port of the test's own (UNIT_ROOT, UNIT_CAN_SERVER,
// UNIT_VIEW_ADDRESS), with the processes it starts told apart by a tag in
// their environment.
//
//   class MyRun : public RunShTest {};
//   TEST_F(MyRun, Starts) {
//       UnitProcess run;
//       ASSERT_TRUE(StartRunSh(&run, {"--seconds", "5"}));
//       ASSERT_GT(UnitPid(run), 0);
//       ...
//       EXPECT_TRUE(NothingLeft());
//   }
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "unit_root_fixture.h"

// run.sh builds first; with the build up to date that takes a few seconds
constexpr int RUN_SH_START_MS = 120000;

class RunShTest : public ::testing::Test {
  protected:
    // Fails the test when SOURCE_DIR/build holds no build (run.sh would
    // build it all first), or skips it with UNIT_SKIP_SOURCE_TREE_TESTS=1.
    void SetUp() override;
    // Kills what run.sh left.
    void TearDown() override;

    bool StartRunSh(UnitProcess *p, const std::vector<std::string> &args);
    // The processes started with the test's environment and still running.
    std::vector<pid_t> Leftovers();
    // Nothing of them is left within a second.
    ::testing::AssertionResult NothingLeft();
    // The pid that the unit's lock on the root holds, once the unit runs.
    pid_t UnitPid(UnitProcess &run);

    std::string RootPath() const { return m_dir.Path() + "/unit-root"; }

    UnitRootDir m_dir;  // the unit root is unit-root in it
    std::string m_tag;  // "RUN_SH_TEST_TAG=..."
    std::string m_hubAddress, m_viewAddress;  // "127.0.0.1:PORT"
    int m_reserved[2] = {-1, -1};  // both ports kept for the test (RunShReservePort)
    std::vector<std::string> m_env;
};

// A port of 127.0.0.1 kept for the caller while *fd, a socket bound to it
// but not listening, stays open: the program under test can listen on it
// (with SO_REUSEADDR, as the hub and the view do), and no other process's
// bind to port 0 or outgoing connection is given it meanwhile. -1 on error.
int RunShReservePort(int *fd);
// The whole content of a file, "" when it cannot be read.
std::string RunShReadFile(const std::string &path);
