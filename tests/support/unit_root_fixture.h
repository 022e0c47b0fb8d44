// A fresh temporary unit root per test, and the dashboard (or any program)
// started on it as a child process with UNIT_ROOT set.
//
//   class MyTest : public UnitRootTest {};
//   TEST_F(MyTest, Starts) {
//       UnitProcess unit = StartDashboard();
//       ASSERT_TRUE(unit.WaitForOutput("RootFS Version:", 2000));
//       unit.Signal(SIGTERM);
//       EXPECT_TRUE(unit.WaitExit(1000));
//       EXPECT_EQ(unit.ExitCode(), 0);
//   }
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// A temporary folder laid out as a healthy unit (the code of `unitsim init`).
// Removed with everything in it when the object goes.
class UnitRootDir {
  public:
    UnitRootDir();
    ~UnitRootDir();
    UnitRootDir(const UnitRootDir &) = delete;
    UnitRootDir &operator=(const UnitRootDir &) = delete;

    const std::string &Path() const { return m_path; }
    // The real place of a unit path ("/etc/VERSION" -> "<root>/etc/VERSION").
    std::string File(const std::string &unitPath) const;
    // Replaces a file whole (folders on the way are created).
    void Write(const std::string &unitPath, const std::string &content, unsigned mode = 0644) const;
    std::string Read(const std::string &unitPath) const;
    // An attribute file's value as sysfs shows it, without its line end.
    std::string ReadAttribute(const std::string &unitPath) const;
    void Remove(const std::string &unitPath) const;
    bool Exists(const std::string &unitPath) const;

  private:
    std::string m_path;
};

// A child process with its standard output and error captured.
class UnitProcess {
  public:
    UnitProcess() = default;
    UnitProcess(UnitProcess &&other) noexcept;
    UnitProcess &operator=(UnitProcess &&other) noexcept;
    ~UnitProcess();  // kills and reaps a child still running

    // Starts argv[0] with the current environment plus `env` ("NAME=value").
    bool Start(const std::vector<std::string> &argv, const std::vector<std::string> &env);

    pid_t Pid() const { return m_pid; }
    bool Running();
    void Signal(int sig);
    // Waits until stdout holds `text`; false at the time-out or when the
    // child ended without it.
    bool WaitForOutput(const std::string &text, int timeoutMs);
    // Waits for the end; false at the time-out (the child goes on).
    bool WaitExit(int timeoutMs);
    // Exit status after WaitExit: the code, or -1 when it died by a signal.
    int ExitCode() const;
    // The signal that ended it, 0 when it exited.
    int TermSignal() const;
    const std::string &Out();
    const std::string &Err();

  private:
    void pump(int timeoutMs);  // reads what is there, up to timeoutMs for more
    void release();

    pid_t m_pid = -1;
    int m_outFd = -1;
    int m_errFd = -1;
    int m_status = 0;
    bool m_exited = false;
    std::string m_out, m_err;
};

// "LD_PRELOAD=lib" and the ASAN_OPTIONS that let a preloaded library go
// before the sanitizer's runtime, for UnitProcess::Start's environment.
std::vector<std::string> PreloadEnv(const std::string &lib);

// Each test gets its own laid-out unit root.
class UnitRootTest : public ::testing::Test {
  protected:
    UnitRootDir root;

    // Starts build/dashboard on the root with `unitsim start` (which records
    // the boot and sets UNIT_ROOT); `env` adds "NAME=value" entries.
    UnitProcess StartDashboard(const std::vector<std::string> &env = {});
    // Runs build/unitsim with the arguments; its exit code.
    int RunUnitsim(const std::vector<std::string> &args, std::string *out = nullptr);
};

// For code of the program run inside the test: UNIT_ROOT points at the
// test's root while the test runs.
class UnitRootInProcessTest : public UnitRootTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};
