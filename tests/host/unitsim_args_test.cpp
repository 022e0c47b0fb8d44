// unitsim as a new user types it: every command's -h/--help, the command
// table, and bad arguments refused with a message that says what is wrong,
// the right exit status and nothing made on disk.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "unit_root_fixture.h"

namespace {

// The result of one finished run of the tool. A status of -1 with both texts empty stands for a
// run that could not be started or did not end in time, so it fails the checks for status 0, 1 or
// 2 below.
struct Called {
    int status;
    std::string out, err;
};

// Nothing listens there: a command that got as far as the hub fails. No
// unit root is named.
const std::vector<std::string> kEnv = {"UNIT_CAN_SERVER=127.0.0.1:1", "UNIT_ROOT="};

// `env` ("NAME=value") in place of kEnv's entries of the same names.
Called unitsim(const std::vector<std::string> &args, const std::string &cwd = ".",
               const std::vector<std::string> &env = {})
{
    // With `sh -c`, the first word after the script becomes $0 and the rest become "$@", so cwd is
    // what the shell changes to and UNITSIM_BIN with its arguments is what it runs. Passed this
    // way, arguments with spaces, quotes or a newline reach the tool unchanged, which rows such as
    // ' 68' and "a\nb" depend on. The exec puts the tool in the shell's place, so the exit status
    // and the pid are the tool's own.
    std::vector<std::string> argv = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", cwd, UNITSIM_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    // The caller's entries go in first, then those of kEnv whose name the caller did not give, so
    // no name of kEnv is passed with two values.
    std::vector<std::string> all = env;
    for (const std::string &e : kEnv) {
        bool named = false;
        for (const std::string &x : env)
            named = named || x.compare(0, x.find('=') + 1, e, 0, e.find('=') + 1) == 0;
        if (!named)
            all.push_back(e);
    }
    UnitProcess p;
    // The wait is tried only if the start worked. Its limit keeps a command that should have been
    // refused, but began to serve instead, from hanging the test.
    if (!p.Start(argv, all) || !p.WaitExit(10000))
        return {-1, "", ""};
    return {p.ExitCode(), p.Out(), p.Err()};
}

std::string firstLine(const std::string &text)
{
    // Without a newline find gives npos and substr returns the whole text; an empty text gives an
    // empty line.
    return text.substr(0, text.find('\n'));
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> all;
    std::istringstream in(text);
    // getline drops the newline, so a text ending in one gets no extra empty line at the end, and
    // a last line without one is still returned.
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    return all;
}

// The rows of the command table under "commands:".
std::vector<std::string> tableRows(const std::string &help)
{
    std::vector<std::string> rows;
    // Set once the heading has been seen and not cleared again: indented lines above "commands:"
    // are skipped, while each line below it that starts with two spaces counts as a row, even
    // after a gap.
    bool in = false;
    for (const std::string &line : lines(help)) {
        if (in && line.rfind("  ", 0) == 0)
            rows.push_back(line);
        in = in || line == "commands:";
    }
    return rows;
}

// An empty folder of the test's own, removed with what is in it.
struct PlainDir {
    // Empty when the folder could not be made.
    std::string path;
    PlainDir()
    {
        // mkdtemp writes the chosen name over the X's in place, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/unitsim-args-XXXXXX";
        path = mkdtemp(tmpl) != nullptr ? tmpl : "";
    }
    ~PlainDir()
    {
        // The path is the fixed prefix and the characters mkdtemp put in, none of them a single
        // quote, so the quoting holds.
        if (!path.empty())
            system(("rm -rf '" + path + "'").c_str());
    }
};

// A folder that cannot be opened counts as not empty. A PlainDir whose folder was never made, or
// was deleted by the command under test, therefore fails the check instead of passing it.
bool isEmptyDir(const std::string &path)
{
    DIR *d = opendir(path.c_str());
    if (d == nullptr)
        return false;
    int entries = 0;
    // Each name adds 1 unless it is "." or "..", so hidden files count too.
    while (struct dirent *e = readdir(d))
        entries += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    closedir(d);
    return entries == 0;
}

}  // namespace

// The command names are taken from the table that the tool itself prints, so a command added to
// that table is tested here without a change to this test.
TEST(UnitsimArgs, EveryCommandPrintsItsUsageOnHelp)
{
    const Called table = unitsim({"--help"});
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(table.err, "");
    EXPECT_EQ(firstLine(table.out), "usage: unitsim COMMAND ARGS...");
    EXPECT_EQ(unitsim({"-h"}).out, table.out);
    EXPECT_EQ(unitsim({"help"}).out, table.out);
    // Without a command the same table is an error message: it moves to standard error, and the
    // status is 2 instead of 0.
    const Called bare = unitsim({});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.out, "");
    EXPECT_EQ(bare.err, table.out);

    // the columns line up: the arguments and what each command does start
    // at the same place in every row
    const std::vector<std::string> rows = tableRows(table.out);
    // It has to stop here on a short table: with no rows the loops below would run zero times and
    // pass without testing a command.
    ASSERT_GE(rows.size(), 12u) << table.out;
    // npos means that no row has been measured yet; the first row sets both columns and the later
    // ones are held to them.
    size_t argsAt = std::string::npos, whatAt = std::string::npos;
    std::vector<std::string> names;
    for (const std::string &row : rows) {
        SCOPED_TRACE(row);
        // Rows begin with two spaces, so the name starts at 2. In a made-up row "  key   ROOT GPIO
        // press" the name ends at 5, which gives substr(2, 3), "key".
        const size_t nameEnd = row.find(' ', 2);
        names.push_back(row.substr(2, nameEnd - 2));
        const size_t args = row.find_first_not_of(' ', nameEnd);
        // The arguments can hold single spaces, so only a double space ends them. In the same
        // made-up row args is 8, the double space is found at 17 and what is 20.
        const size_t what = row.find_first_not_of(' ', row.find("  ", args));
        if (argsAt == std::string::npos) {
            argsAt = args;
            whatAt = what;
        }
        EXPECT_EQ(args, argsAt);
        EXPECT_EQ(what, whatAt);
    }

    for (const std::string &name : names) {
        // The three ways to ask for one command's help; each has exactly two words, which the
        // trace line below relies on.
        for (const std::vector<std::string> &args :
             {std::vector<std::string>{name, "-h"}, {name, "--help"}, {"help", name}}) {
            SCOPED_TRACE(args[0] + " " + args[1]);
            const Called r = unitsim(args);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            // rfind with position 0 can only match at the start, so this is a test for a prefix;
            // what follows the name is left open.
            EXPECT_EQ(firstLine(r.out).rfind("usage: unitsim " + name, 0), 0u) << r.out;
        }
    }
    // help comes before anything is done: no root named --help, no unit started
    PlainDir dir;
    // The commands run inside the empty folder, so a ROOT wrongly taken from the word --help would
    // show up there as a relative path.
    for (const char *command : {"init", "start", "watchdog", "key", "usb", "screenshot"})
        EXPECT_EQ(unitsim({command, "--help"}, dir.path).status, 0) << command;
    EXPECT_TRUE(isEmptyDir(dir.path));
}

// The examples of the servers' help name addresses of their own: pasted
// beside a running ./run.sh, none is refused for the view's or the hub's
// address that run.sh holds (the default one included).
TEST(UnitsimArgs, ServerHelpExamplesStayOffTheAddressesOfRunSh)
{
    // Each server command with the address that its examples must not use.
    const struct {
        std::string command, runShAddress;
    } servers[] = {
        {"view", "127.0.0.1:8320"},
        {"canhub", "127.0.0.1:29536"},
    };
    for (const auto &server : servers) {
        SCOPED_TRACE(server.command);
        const Called help = unitsim({server.command, "--help"});
        ASSERT_EQ(help.status, 0);
        int examples = 0;
        for (const std::string &line : lines(help.out)) {
            // Only lines that begin with the command, after any indentation, are examples. In
            // "usage: unitsim view" the command is at 7 but the first character that is not a
            // space is at 0, so the line is skipped.
            const size_t at = line.find("unitsim " + server.command);
            if (at == std::string::npos || line.find_first_not_of(' ') != at)
                continue;
            examples++;
            // The address is taken to be the last word, so an example has to end with it; anything
            // written after it would be checked in its place.
            std::istringstream words(line.substr(at));
            std::string last;
            for (std::string w; words >> w;)
                last = w;
            EXPECT_NE(last.find(':'), std::string::npos) << line << ": no address, so the default one";
            EXPECT_NE(last, server.runShAddress) << line;
        }
        // Without a minimum, a help text with no examples would pass, as the loop would have
        // checked nothing.
        EXPECT_GE(examples, 2) << help.out;
    }
}

// Each row is one call with its expected status and first line of standard error. The calls share
// one plain folder and one laid-out root, and the plain folder is checked once at the end, so a
// file left there by any row fails the test without naming the row.
TEST(UnitsimArgs, BadArgumentsAreRefusedWithWhatIsWrong)
{
    PlainDir scratch;  // a plain folder, not a unit root
    UnitRootDir root;  // a laid-out root
    const std::string r = root.Path();
    const std::string plain = scratch.path;
    // Nothing creates this path, so it serves both as a root that does not exist and, with /a/b
    // added, as a new root whose parent folder is absent.
    const std::string missing = plain + "/missing";
    const std::string readme = std::string(SOURCE_DIR) + "/README.md";  // no candump log
    const struct {
        std::vector<std::string> args;
        // In these rows 2 goes with a call that is wrong as typed, and 1 with one that reads well
        // but cannot be carried out, such as a missing root, a file that will not open or a hub
        // that does not answer.
        int status;
        std::string firstLine;  // of standard error
        // The default lets a row leave this out. A value given here replaces kEnv's entry of the
        // same name, as in the canhub row that takes its bad address from UNIT_CAN_SERVER.
        std::vector<std::string> env = {};
    } cases[] = {
        {{"bogus"}, 2, "unitsim: unknown command 'bogus'"},
        {{"help", "bogus"}, 2, "unitsim help: no command 'bogus'"},
        {{"init"}, 2, "unitsim init: which ROOT?"},
        {{"init", "-x"}, 2, "unitsim init: unknown option '-x'"},
        {{"init", missing + "/a/b"}, 1, "unitsim init: no folder " + missing + "/a to lay the root out in (make it first)"},
        {{"start"}, 2, "unitsim start: which ROOT?"},
        {{"start", "--bogus", r}, 2, "unitsim start: unknown option '--bogus'"},
        {{"start", missing}, 1, "unitsim start: no unit root at " + missing + " (lay one out with unitsim init)"},
        {{"start", plain}, 1, "unitsim start: no unit root at " + plain + " (lay one out with unitsim init)"},
        {{"view", missing, "127.0.0.1:0"}, 1, "unitsim view: no unit root at " + missing + " (lay one out with unitsim init)"},
        {{"view", plain, "127.0.0.1:0"}, 1, "unitsim view: no unit root at " + plain + " (lay one out with unitsim init)"},
        {{"watchdog"}, 2, "unitsim watchdog: which ROOT?"},
        {{"watchdog", r, "-n"}, 2, "unitsim watchdog: unknown option '-n'"},
        {{"key", r, "67", "down"}, 2, "unitsim key: '67' is not a key GPIO (keys: 68 69 71 99 70)"},
        {{"key", r, "68", "sideways"}, 2, "unitsim key: 'sideways': down or up"},
        {{"key", r, "68"}, 2, "unitsim key: want ROOT GPIO down|up"},
        {{"key", missing, "68", "down"}, 1, "unitsim key: no unit root at " + missing + " (lay one out with unitsim init)"},
        {{"key", plain, "68", "down"}, 1, "unitsim key: no unit root at " + plain + " (lay one out with unitsim init)"},
        {{"key", r, " 68", "down"}, 2, "unitsim key: ' 68' is not a key GPIO (keys: 68 69 71 99 70)"},
        {{"key", r, "068", "down"}, 2, "unitsim key: '068' is not a key GPIO (keys: 68 69 71 99 70)"},
        {{"usb", r, "eject"}, 2, "unitsim usb: 'eject' is neither insert nor remove"},
        {{"usb", r, "remove", "disk_sda1"}, 2, "unitsim usb: 'disk_sda1' after remove"},
        {{"usb", r}, 2, "unitsim usb: want ROOT insert [NAME] or ROOT remove"},
        {{"usb", plain, "insert"}, 1, "unitsim usb: no unit root at " + plain + " (lay one out with unitsim init)"},
        {{"usb", r, "insert", ".."}, 2,
         "unitsim usb: '..' is no stick name (1 to 254 characters, no '/' or control character, not . or ..)"},
        {{"usb", r, "insert", "a\nb"}, 2,
         "unitsim usb: 'a\\x0Ab' is no stick name (1 to 254 characters, no '/' or control character, not . or ..)"},
        {{"ioboard", plain}, 1, "unitsim ioboard: no unit root at " + plain + " (lay one out with unitsim init)"},
        {{"screenshot", r}, 2, "unitsim screenshot: want ROOT FILE.png"},
        {{"screenshot", r, plain + "/s.jpg"}, 2,
         "unitsim screenshot: '" + plain + "/s.jpg' does not end in .png: the picture is a PNG"},
        {{"canhub", "-q", "12"}, 2, "unitsim canhub: -q wants 4096 to 67108864 bytes, not '12'"},
        {{"canhub", "nohost"}, 2, "unitsim canhub: not HOST:PORT: 'nohost'"},
        {{"canhub", "-x"}, 2, "unitsim canhub: unknown option '-x'"},
        {{"canhub", "nohost.invalid:1"}, 1, "unitsim canhub: not an IPv4 address: nohost.invalid"},
        {{"canhub"}, 2, "unitsim canhub: not HOST:PORT: 'nohost' (UNIT_CAN_SERVER)", {"UNIT_CAN_SERVER=nohost"}},
        {{"cansend", "can0"}, 2, "unitsim cansend: want BUS ID#DATA"},
        {{"cansend", "can2", "123#11"}, 2, "unitsim cansend: no bus 'can2': the unit's buses are can0 and can1"},
        {{"cansend", "vcan0", "123#11"}, 2, "unitsim cansend: no bus 'vcan0': the unit's buses are can0 and can1"},
        {{"cansend", "can0", "123"}, 2, "unitsim cansend: '123' is no frame: want ID#DATA"},
        {{"cansend", "can0", "1234#11"}, 2,
         "unitsim cansend: bad id '1234': 3 hex digits up to 7FF (standard) or 8 up to 1FFFFFFF (extended)"},
        {{"cansend", "can0", "800#11"}, 2,
         "unitsim cansend: bad id '800': 3 hex digits up to 7FF (standard) or 8 up to 1FFFFFFF (extended)"},
        {{"cansend", "can0", "12G#11"}, 2,
         "unitsim cansend: bad id '12G': 3 hex digits up to 7FF (standard) or 8 up to 1FFFFFFF (extended)"},
        {{"cansend", "can0", "123#112233445566778899"}, 2,
         "unitsim cansend: too many bytes: 9 of at most 8 in '112233445566778899'"},
        {{"cansend", "can0", "123#11.2G"}, 2, "unitsim cansend: bad hex 'G' in the data '11.2G'"},
        {{"cansend", "can0", "123#123"}, 2,
         "unitsim cansend: bad data '123': bytes of two hex digits each, '.' only between bytes"},
        {{"cansend", "can0", "123#R9"}, 2, "unitsim cansend: bad remote frame 'R9': R or R0 to R8"},
        {{"cansend", "can0", "20000004#0004"}, 1,
         "unitsim cansend: 20000004#0004 is an error frame (id above 1FFFFFFF); those cannot be sent"},
        {{"cansend", "can0", "123#11"}, 1,
         "unitsim cansend: cannot open can0 at the hub 127.0.0.1:1: Connection refused (no hub listens there: start "
         "one with unitsim canhub 127.0.0.1:1, or ./run.sh)"},
        {{"candump"}, 2, "unitsim candump: which BUS?"},
        {{"candump", "-x"}, 2, "unitsim candump: unknown option '-x'"},
        {{"candump", "-n"}, 2, "unitsim candump: -n needs a value"},
        {{"candump", "-n", "x", "can0"}, 2, "unitsim candump: -n wants a number of frames above 0, not 'x'"},
        {{"candump", "can9", "-n", "2"}, 2, "unitsim candump: no bus 'can9': the unit's buses are can0 and can1"},
        {{"candump", "can0", "can0"}, 2, "unitsim candump: can0 named twice"},
        {{"canplayer"}, 2, "unitsim canplayer: which FILE?"},
        {{"canplayer", missing}, 1, "unitsim canplayer: cannot open " + missing + ": No such file or directory"},
        {{"canplayer", readme}, 1, "unitsim canplayer: " + readme + ":1: not a candump log line"},
        {{"ecu", "--at"}, 2, "unitsim ecu: --at needs a value"},
        {{"ecu", "--at", "-1"}, 2, "unitsim ecu: --at wants a number of seconds of 0 or more, not '-1'"},
        {{"ecu", "-t", "soon"}, 2, "unitsim ecu: -t wants a number of seconds above 0, not 'soon'"},
        {{"ecu", "--stop", "0x999"}, 2, "unitsim ecu: --stop 0x999: none of the 46 messages (see --list)"},
        {{"ecu", "--set", "Nope=1"}, 2, "unitsim ecu: --set Nope=1: want FIELD=NUMBER with a field or fault flag of --list"},
        {{"ecu", "stray"}, 2, "unitsim ecu: unexpected argument 'stray'"},
        {{"ecu", "--fast"}, 2, "unitsim ecu: unknown option '--fast'"},
        {{"xcp"}, 2, "unitsim xcp: no STEP"},
        {{"xcp", "--bus"}, 2, "unitsim xcp: --bus needs a value"},
        {{"xcp", "--bus", "can5", "connect"}, 2, "unitsim xcp: no bus 'can5': the unit's buses are can0 and can1"},
        {{"xcp", "connect", "unlock", "cal"}, 1,
         "unitsim xcp: unlock cal: no secrets file /app/data/config/xcp_secrets.conf under the root / (UNIT_ROOT "
         "is not set: UNIT_ROOT=unit-root for the unit of ./run.sh, or --secrets FILE)"},
        {{"xcp", "--timeout", "0", "connect"}, 2, "unitsim xcp: --timeout wants milliseconds above 0, not '0'"},
        {{"xcp", "frobnicate"}, 2, "unitsim xcp: unknown step 'frobnicate'"},
        {{"xcp", "upload", "0x0BD"}, 2, "unitsim xcp: upload ADDR LEN (LEN 1 to 65536)"},
        {{"xcp", "unlock", "all"}, 2, "unitsim xcp: unlock cal, daq, stim or pgm"},
        {{"xcp", "download", "0x115", "ECF"}, 2, "unitsim xcp: download ADDR HEX (1 to 255 bytes, two digits each)"},
        {{"xcp", "daq", "5", "1", "0x118:1"}, 2, "unitsim xcp: daq: the event is 0 to 2 (5, 10 or 100 ms), not '5'"},
        {{"xcp", "daq", "0", "1", "0x118:9"}, 2, "unitsim xcp: daq: entry 0x118:9: ADDR:SIZE (1..7) or ADDR.BIT (0..7)"},
    };
    for (const auto &c : cases) {
        std::string call;
        for (const std::string &a : c.args)
            call += " " + a;
        SCOPED_TRACE("unitsim" + call);
        const Called run = unitsim(c.args, ".", c.env);
        EXPECT_EQ(run.status, c.status) << run.err;
        // Only the first line is compared, because the usage text may follow it.
        EXPECT_EQ(firstLine(run.err), c.firstLine);
        EXPECT_EQ(run.out, "");
        // a refusal of the arguments shows how to call the command
        if (c.status == 2 && c.args.size() > 1 && c.args[0] != "help") {
            // The leading newline demands that the usage comes after the message, on a line of its
            // own, and the space after the name keeps a longer command name from matching. Rows
            // with a single word, such as {"init"} or {"bogus"}, are not held to this.
            EXPECT_NE(run.err.find("\nusage: unitsim " + c.args[0] + " "), std::string::npos) << run.err;
        }
    }
    // the refusals made nothing
    EXPECT_TRUE(isEmptyDir(plain)) << "a refused command left files in a plain folder";
}

// A running unit's root and its I/O board are left as they are: init and
// a second board are refused with the pid that holds them.
TEST(UnitsimArgs, TheRootOfARunningUnitAndItsBoardAreLeftAlone)
{
    UnitRootDir root;
    char real[PATH_MAX];
    // The paths in the expected messages are built from the resolved path, so the test still holds
    // if the temporary folder is reached through a symbolic link.
    ASSERT_NE(realpath(root.Path().c_str(), real), nullptr);
    const std::string r = real;
    struct stat fb;
    // The inode number is kept to tell later whether the framebuffer is still the same file: one
    // deleted and made anew under the same name would normally have another number, even with
    // equal contents.
    ASSERT_EQ(stat((r + "/dev/fb0").c_str(), &fb), 0);

    // the unit: any program that `unitsim start` becomes holds the lock
    UnitProcess unit;
    // The start command turns into the sleep without changing its pid, so the pid in the lock file
    // can be compared with that of the child. The 30 s only need to outlast the steps below.
    ASSERT_TRUE(unit.Start({UNITSIM_BIN, "start", r, "/bin/sleep", "30"}, {}));
    const std::string unitPid = std::to_string(unit.Pid());
    // Polls for up to 2 s (200 times 10 ms). The init below must not run before the lock is held,
    // or it would find the root free.
    for (int i = 0; i < 200 && root.Read("/run/unit.lock") != unitPid + "\n"; i++)
        usleep(10000);
    ASSERT_EQ(root.Read("/run/unit.lock"), unitPid + "\n");
    const Called init = unitsim({"init", r});
    EXPECT_EQ(init.status, 1);
    EXPECT_EQ(firstLine(init.err),
              "unitsim init: a unit runs on " + r + " already (pid " + unitPid + "); stop it first (kill -TERM " +
                  unitPid + ")");
    struct stat after;
    ASSERT_EQ(stat((r + "/dev/fb0").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, fb.st_ino) << "the running unit's framebuffer was replaced";

    UnitProcess board;
    ASSERT_TRUE(board.Start({UNITSIM_BIN, "ioboard", r}, {}));
    // The board reports its serial link in this output, so waiting for it ensures that the link
    // can be read and that the second board meets one already serving.
    ASSERT_TRUE(board.WaitForOutput("/dev/ttySP2 -> ", 5000)) << board.Err();
    char link[PATH_MAX] = "";
    // readlink adds no terminating zero. The buffer starts as all zeros and one byte is held back,
    // so the result is a proper string even at full length.
    ASSERT_GT(readlink((r + "/dev/ttySP2").c_str(), link, sizeof link - 1), 0);
    const std::string boardPid = std::to_string(board.Pid());
    const Called second = unitsim({"ioboard", r});
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(firstLine(second.err), "unitsim ioboard: an I/O board serves " + r + " already (pid " + boardPid +
                                         "); stop it first (kill -TERM " + boardPid + ")");
    char still[PATH_MAX] = "";
    // A second board that had set up its own port would have pointed the link at another target,
    // so the same target as before shows that the first board still has it.
    ASSERT_GT(readlink((r + "/dev/ttySP2").c_str(), still, sizeof still - 1), 0);
    EXPECT_STREQ(still, link) << "the served board's serial port was taken";

    board.Signal(SIGTERM);
    unit.Signal(SIGTERM);
    // Both have to be gone before the last init: while the unit still runs, that init would be
    // refused with status 1, as it was above.
    ASSERT_TRUE(board.WaitExit(5000));
    ASSERT_TRUE(unit.WaitExit(5000));
    // once they are gone, both are free again
    EXPECT_EQ(unitsim({"init", r}).status, 0);
}
