// Event handler and USB stick: the stick's report, the eject handshake with
// the mount service of `unitsim usb`, the service's answers, bad input.
//
// The test process plays the unit: it records itself as the unit started on
// the root, and its SIGUSR1 raises the platform event as the signal thread
// would.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "event_drv.h"
#include "eventhandler.h"
#include "host/layer/unit_root_layout.h"
#include "unit_root_fixture.h"

namespace {

void OnSigusr1(int)
{
    event_trigger(EVENTID_EVENT1);  // only notes the event: fine in a handler
}

class UsbStick : public UnitRootInProcessTest {
  protected:
    void SetUp() override
    {
        UnitRootInProcessTest::SetUp();
        EventHandlerInit();
        EventHandlerProcess();  // forget an event of an earlier test
        ASSERT_TRUE(EventHandlerIsUSBStickRemoved()) << "a stick of an earlier test";
    }
    void TearDown() override
    {
        RunUnitsim({"usb", root.Path(), "remove"});  // the service ends with its stick
        if (m_isUnit)
            sigaction(SIGUSR1, &m_oldUsr1, nullptr);
        UnitRootInProcessTest::TearDown();
    }
    // The test process recorded as the unit of the root, its SIGUSR1 taken
    // as the signal thread takes it.
    void PlayTheUnit()
    {
        struct sigaction sa = {};
        sa.sa_handler = OnSigusr1;
        ASSERT_EQ(sigaction(SIGUSR1, &sa, &m_oldUsr1), 0);
        m_isUnit = true;
        ASSERT_TRUE(UnitRootRecordBoot(root.Path().c_str(), (long)getpid()));
    }
    void Report(const std::string &text) { root.Write("/media/usbinfo.txt", text); }
    void Stick(const std::string &name) { ASSERT_EQ(mkdir(root.File("/media/" + name).c_str(), 0755), 0); }
    // Runs the main-loop step after a SIGUSR1 until the state is EJECTED.
    bool WaitEjected(int timeoutMs)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            EventHandlerProcess();
            if (EventHandlerIsUSBStickEjected())
                return true;
            usleep(5000);
        }
        return false;
    }
    std::string Said(void (*step)())
    {
        testing::internal::CaptureStdout();
        step();
        return testing::internal::GetCapturedStdout();
    }

  private:
    struct sigaction m_oldUsr1 = {};
    bool m_isUnit = false;
};

TEST_F(UsbStick, InsertEjectAndRemoveWithTheMountService)
{
    ASSERT_NO_FATAL_FAILURE(PlayTheUnit());

    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 0);
    EXPECT_TRUE(EventHandlerIsUSBStickInserted());
    EXPECT_STREQ(EventHandlerGetUSBStickPath(), "disk_sda1");
    EXPECT_FALSE(root.Exists("/media/usbinfo.txt")) << "the report is taken";
    EXPECT_TRUE(EventHandlerIsUSBStickInserted()) << "while its folder is there";

    EventHandlerUSBStickEject();
    EXPECT_FALSE(EventHandlerIsUSBStickInserted());
    EXPECT_TRUE(WaitEjected(3000)) << root.Read("/run/usb-service.log");
    EXPECT_FALSE(root.Exists("/app/event/app_command")) << "the answer is taken";
    EventHandlerUSBStickEject();  // only an inserted stick is ejected
    EXPECT_FALSE(root.Exists("/app/event/script_command"));

    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "remove"}), 0);
    EXPECT_TRUE(EventHandlerIsUSBStickRemoved());
    EXPECT_STREQ(EventHandlerGetUSBStickPath(), "");
}

// A name with blanks, inside and at the ends, goes all the way: the unit
// sees the stick of that name, the service answers its eject, and the stick
// that is pulled is the one put in.
TEST_F(UsbStick, ANameWithBlanksIsInsertedSeenAndRemoved)
{
    ASSERT_NO_FATAL_FAILURE(PlayTheUnit());

    for (const std::string name : {"a b", " two  blanks ", "x"}) {
        SCOPED_TRACE("'" + name + "'");
        ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert", name}), 0);
        EXPECT_TRUE(EventHandlerIsUSBStickInserted());
        EXPECT_EQ(EventHandlerGetUSBStickPath(), name);

        EventHandlerUSBStickEject();
        EXPECT_TRUE(WaitEjected(3000)) << root.Read("/run/usb-service.log");

        std::string out;
        ASSERT_EQ(RunUnitsim({"usb", root.Path(), "remove"}, &out), 0);
        EXPECT_EQ(out.find("stick " + name + " out"), 0u) << out;
        EXPECT_FALSE(root.Exists("/media/" + name));
        EXPECT_TRUE(root.Exists("/usb-sticks/" + name));
        EXPECT_FALSE(root.Exists("/run/usb-service"));
        EXPECT_TRUE(EventHandlerIsUSBStickRemoved());
    }
}

TEST_F(UsbStick, Reports)
{
    const struct {
        const char *what;
        std::string report;
        std::string folder;  // made before the report is read
        bool inserted;       // at the first query
        bool stays;          // at the second
        const char *said;
    } cases[] = {
        {"bare name", "disk_sda1", "disk_sda1", true, true, ""},
        {"name of 254 characters", std::string(254, 'n'), std::string(254, 'n'), true, true, ""},
        {"254 characters and a line end", std::string(254, 'n') + "\n", std::string(254, 'n'), true, true, ""},
        // taken as read, line end and all: that folder does not exist
        {"line end", "disk_sda1\n", "disk_sda1", true, false, ""},
        {"empty", "", "", false, false, "empty stick report"},
        {"only a line end", "\n", "", false, false, "empty stick report"},
        {"300 characters", std::string(300, 'x'), "", false, false, "longer than 254 characters"},
        {"300 characters with a 255 folder", std::string(300, 'n'), std::string(255, 'n'), false, false,
         "longer than 254 characters"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.folder.empty())
            Stick(c.folder);
        Report(c.report);
        testing::internal::CaptureStdout();
        EXPECT_EQ(EventHandlerIsUSBStickInserted(), c.inserted);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(root.Exists("/media/usbinfo.txt"));
        if (c.said[0] != '\0')
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        else
            EXPECT_EQ(said, "");
        EXPECT_EQ(EventHandlerIsUSBStickInserted(), c.inserted && c.stays);
        if (!c.folder.empty())
            rmdir(root.File("/media/" + c.folder).c_str());
        EXPECT_TRUE(EventHandlerIsUSBStickRemoved());
    }
}

TEST_F(UsbStick, MissingMediaFolder)
{
    // a unit that starts without /media
    ASSERT_EQ(rmdir(root.File("/media").c_str()), 0);
    EventHandlerInit();
    std::string said = Said([] {
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(EventHandlerIsUSBStickRemoved());
    });
    EXPECT_NE(said.find("no folder /media"), std::string::npos);
    EXPECT_EQ(said.find("no folder /media"), said.rfind("no folder /media")) << "said once: " << said;

    // a stick whose folder goes with /media
    ASSERT_EQ(mkdir(root.File("/media").c_str(), 0755), 0);
    Stick("disk_sda1");
    Report("disk_sda1");
    EXPECT_TRUE(EventHandlerIsUSBStickInserted());
    rmdir(root.File("/media/disk_sda1").c_str());
    rmdir(root.File("/media").c_str());
    Said([] { EXPECT_TRUE(EventHandlerIsUSBStickRemoved()); });
}

TEST_F(UsbStick, AppCommands)
{
    const struct {
        const char *what;
        std::string command;
        bool ejected;
    } cases[] = {
        {"eject ready", "USBSTICK_EJECTREADY", true},
        {"eject ready and a line end", "USBSTICK_EJECTREADY\n", true},
        {"eject ready and more", "USBSTICK_EJECTREADY now, 2 sticks", true},
        {"another word", "USBSTICK_EJECT", false},
        {"garbage", "\x01\x02zz\xff\xfe garbage", false},
        {"a NUL first", std::string("\0USBSTICK_EJECTREADY", 20), false},
        {"5000 bytes", std::string(5000, 'g'), false},
        {"empty", "", false},
    };
    Stick("disk_sda1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Report("disk_sda1");
        ASSERT_TRUE(EventHandlerIsUSBStickInserted());
        root.Write("/app/event/app_command", c.command);
        event_trigger(EVENTID_EVENT1);
        std::string said = Said(EventHandlerProcess);
        EXPECT_FALSE(root.Exists("/app/event/app_command"));
        EXPECT_EQ(EventHandlerIsUSBStickEjected(), c.ejected);
        EXPECT_EQ(said.find("unknown command") != std::string::npos, !c.ejected) << said;
        EXPECT_LT(said.size(), 200u) << "a bad command is shown short";
        // back to no stick for the next case
        rmdir(root.File("/media/disk_sda1").c_str());
        EXPECT_TRUE(EventHandlerIsUSBStickRemoved());
        Stick("disk_sda1");
    }

    // the answer is taken in any state, also without a stick
    rmdir(root.File("/media/disk_sda1").c_str());
    EXPECT_TRUE(EventHandlerIsUSBStickRemoved());
    root.Write("/app/event/app_command", "USBSTICK_EJECTREADY");
    event_trigger(EVENTID_EVENT1);
    EventHandlerProcess();
    EXPECT_TRUE(EventHandlerIsUSBStickRemoved()) << "EJECTED without a folder is NOTPRESENT at once";

    // SIGUSR2 does nothing; SIGUSR1 without a command says so; two events, one handling
    root.Write("/app/event/app_command", "USBSTICK_EJECTREADY");
    event_trigger(EVENTID_EVENT2);
    EventHandlerProcess();
    EXPECT_TRUE(root.Exists("/app/event/app_command"));
    root.Remove("/app/event/app_command");
    event_trigger(EVENTID_EVENT1);
    EXPECT_NE(Said(EventHandlerProcess).find("without /app/event/app_command"), std::string::npos);
    event_trigger(EVENTID_EVENT1);
    event_trigger(EVENTID_EVENT1);
    Said(EventHandlerProcess);
    EXPECT_EQ(Said(EventHandlerProcess), "") << "no event left";
}

TEST_F(UsbStick, FailedEjectCommandKeepsTheStickInserted)
{
    Stick("disk_sda1");
    Report("disk_sda1");
    ASSERT_TRUE(EventHandlerIsUSBStickInserted());
    // no event folder: the command cannot be written
    ASSERT_EQ(rmdir(root.File("/app/event").c_str()), 0);
    std::string said = Said([] {
        for (int i = 0; i < 10; ++i)  // the 5 ms task asks on every run
            EventHandlerUSBStickEject();
    });
    EXPECT_TRUE(EventHandlerIsUSBStickInserted());
    EXPECT_NE(said.find("eject not asked"), std::string::npos) << said;
    EXPECT_EQ(said.find("eject not asked"), said.rfind("eject not asked")) << "said once: " << said;

    ASSERT_EQ(mkdir(root.File("/app/event").c_str(), 0755), 0);
    EXPECT_EQ(Said(EventHandlerUSBStickEject), "");
    EXPECT_EQ(root.Read("/app/event/script_command"), "USBSTICK_EJECT");
    EXPECT_FALSE(EventHandlerIsUSBStickInserted());
    EXPECT_FALSE(EventHandlerIsUSBStickRemoved());

    // the folder goes while EJECTING
    rmdir(root.File("/media/disk_sda1").c_str());
    EXPECT_TRUE(EventHandlerIsUSBStickRemoved());
}

TEST_F(UsbStick, BothThreadsChangeTheState)
{
    // the signal thread's task asks and ejects while the main loop handles
    // answers and a stick comes and goes
    std::atomic<bool> isDone{false};
    std::thread task([&] {
        while (!isDone) {
            if (EventHandlerIsUSBStickInserted())
                EventHandlerUSBStickEject();
            EventHandlerIsUSBStickEjected();
        }
    });
    for (int i = 0; i < 100; ++i) {
        Stick("disk_sda1");
        Report("disk_sda1");
        for (int k = 0; k < 3; ++k) {
            root.Write("/app/event/app_command", "USBSTICK_EJECTREADY");
            event_trigger(EVENTID_EVENT1);
            EventHandlerProcess();
            EventHandlerIsUSBStickRemoved();
        }
        rmdir(root.File("/media/disk_sda1").c_str());
    }
    isDone = true;
    task.join();
    // a report that neither thread came to read names a stick that is gone
    remove(root.File("/media/usbinfo.txt").c_str());
    EXPECT_TRUE(EventHandlerIsUSBStickRemoved());
    EXPECT_STREQ(EventHandlerGetUSBStickPath(), "");
}

// A FIFO (it would block the open) or a folder, empty or not, in place of
// the command file or the stick's report is no command and no report: it
// stays where it is and the state does not change.
TEST_F(UsbStick, AFifoOrFolderIsNoCommandAndNoReport)
{
    const struct {
        const char *what;
        bool isFifo;
        bool withFile;  // a folder with a file in it
    } cases[] = {
        {"FIFO", true, false},
        {"empty folder", false, false},
        {"folder with a file", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const char *path : {"/app/event/app_command", "/media/usbinfo.txt"}) {
            const std::string real = root.File(path);
            ASSERT_EQ(c.isFifo ? mkfifo(real.c_str(), 0644) : mkdir(real.c_str(), 0755), 0) << real;
            if (c.withFile)
                root.Write(std::string(path) + "/USBSTICK_EJECTREADY", "USBSTICK_EJECTREADY");
        }
        Stick("disk_sda1");
        event_trigger(EVENTID_EVENT1);
        EXPECT_NE(Said(EventHandlerProcess).find("without /app/event/app_command"), std::string::npos);
        EXPECT_TRUE(EventHandlerIsUSBStickRemoved());
        for (const char *path : {"/app/event/app_command", "/media/usbinfo.txt"}) {
            struct stat st;
            ASSERT_EQ(lstat(root.File(path).c_str(), &st), 0) << path << " was removed";
            EXPECT_TRUE(c.isFifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode)) << path;
            if (c.withFile)
                root.Remove(std::string(path) + "/USBSTICK_EJECTREADY");
            ASSERT_EQ(remove(root.File(path).c_str()), 0);
        }
        rmdir(root.File("/media/disk_sda1").c_str());
    }
}

}  // namespace
