// unitsim xcp: an XCP master on can0 (commands on 0x200, answers on 0x300)
// through the socketcand server of UNIT_CAN_SERVER. The steps run in one
// session, in order, between a CONNECT and a DISCONNECT:
//
//   unitsim xcp connect status
//   unitsim xcp unlock cal download 0x115 ECFF upload 0x115 2
//   unitsim xcp upload 0x0BD 21
//   unitsim xcp checksum 0x000 0x115
//   unitsim xcp unlock daq daq 0 10 0x117:1,0x118:2/0x137:4,0x13B:4/0x147.0
//   unitsim xcp unlock daq daq 0 10 0x117:1/0x118:4 daq 2 10 0x259:1/0x25A:4
//
// Up to three daq steps in a row are one measurement: DAQ lists 0, 1 and 2,
// selected and started together by START_STOP_SYNCH, each stopped when its
// own SECONDS are up. A sample line names its list when there are several;
// the summary gives per list and in all the samples, the packets lost (a
// gap in a sample's ODTs), the samples out of order and the frames a second.
//
// The session starts with the answers that earlier masters left to come
// dropped (CONNECT, SYNCH, CONNECT, see xcp_master.h); a step whose answer
// does not fit it fails, so nothing is printed from another command's.
//
// Secrets for unlock come from the unit's secrets file
// ($UNIT_ROOT/app/data/config/xcp_secrets.conf) or --secrets FILE; they are
// never printed.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "commands.h"
#include "host/layer/xcp_master.h"
#include "unit_path.h"
#include "xcp_target.h"

namespace {

// Runs the XCP steps of a command line in two passes over the same words. The first pass parses
// every step, so that a bad one is refused before the bus is opened; the second parses them again
// without testing the results, and runs them until one fails or a signal sets m_stop. Neighbouring
// daq steps form one measurement: runDaq waits for packets, finds the list each belongs to by its
// packet id and passes it to takeDto, which builds the sample lines and counts. A failed step
// leaves its text in an XCP_ERR_T, printed after the loop.
constexpr U32 kDefaultTimeoutMs = 1000;

// Set by the handler for SIGINT and SIGTERM, read by the step loop and by runDaq. The signal thus
// ends the work at the next test, and the lists are still stopped and the session disconnected.
volatile sig_atomic_t m_stop = 0;
void onSignal(int) { m_stop = 1; }

// Base 0 lets the prefix choose the notation: 0x115 gives 277, 21 gives 21 and 010 gives 8. The
// whole word has to be a number of at most 32 bits; on failure *out keeps its old value.
bool parseU32(const char *text, U32 *out)
{
    // strtoull accepts a minus sign and wraps the value round, so the sign is refused before the
    // call.
    if (text == nullptr || *text == '\0' || *text == '-')
        return false;
    // strtoull sets errno on overflow but does not clear it on success; an old error would
    // otherwise refuse a good number.
    errno = 0;
    char *end;
    unsigned long long v = strtoull(text, &end, 0);
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull)
        return false;
    *out = (U32)v;
    return true;
}

// Two digits make one byte: ECFF gives EC, FF and a length of 2. The caller's buffer must hold 255
// bytes; on failure its first bytes may be overwritten already, while *len is unchanged.
bool parseHex(const char *text, U8 *out, U32 *len)
{
    size_t n = strlen(text);
    if (n == 0 || n % 2 != 0 || n / 2 > 255)
        return false;
    for (size_t i = 0; i < n; i += 2) {
        char pair[3] = {text[i], text[i + 1], 0};
        char *end;
        unsigned long v = strtoul(pair, &end, 16);
        // strtoul itself allows a sign or a blank before a digit, so +5 would otherwise pass as
        // the byte 05. A second character that is no hex digit leaves end short of the terminator.
        if (*end != '\0' || pair[0] == '-' || pair[0] == '+' || pair[0] == ' ')
            return false;
        out[i / 2] = (U8)v;
    }
    *len = (U32)(n / 2);
    return true;
}

// A null name is allowed and fails: cmd_xcp passes it when unlock is the last word. cal and
// cal_pag are two names for the same bit.
bool parseResource(const char *name, U8 *res)
{
    const struct {
        const char *name;
        U8 bit;
    } kRes[] = {{"cal", 0x01}, {"cal_pag", 0x01}, {"daq", 0x04}, {"stim", 0x08}, {"pgm", 0x10}};
    for (const auto &r : kRes)
        if (name && strcmp(name, r.name) == 0) {
            *res = r.bit;
            return true;
        }
    return false;
}

// "0x117:1,0x118:2/0x137:4" -> the list's ODTs; "/0x137:4": ODT 0 with
// the time stamp alone.
bool parseOdts(const char *text, XCP_DAQ_LIST_T *list, char *why, size_t whySize)
{
    // Only the counts are reset. What lies in entries beyond a count is undefined and must not be
    // read.
    memset(list->numEntries, 0, sizeof list->numEntries);
    // With /0x137:4 parsing starts in ODT 1, which gives two ODTs with 0 and 1 entries. Without
    // the slash it starts in ODT 0, whose packet then shares its room with the time stamp.
    const bool bareStamp = text[0] == '/';
    list->numOdt = bareStamp ? 2 : 1;
    const char *p = bareStamp ? text + 1 : text;
    while (*p) {
        const char *end = p + strcspn(p, ",/");
        char entry[32];
        size_t n = (size_t)(end - p);
        // An entry may have at most 31 characters, which leaves room for the terminator. The empty
        // entry between two neighbouring separators, as in 0x117:1,,0x118:2, ends here too.
        if (n == 0 || n >= sizeof entry) {
            snprintf(why, whySize, "empty or overlong entry");
            return false;
        }
        memcpy(entry, p, n);
        entry[n] = '\0';
        U8 odt = (U8)(list->numOdt - 1);
        // Must come before the reference to the next slot is taken, since a full ODT has no slot
        // left.
        if (list->numEntries[odt] == XCP_MASTER_MAX_ENTRIES) {
            snprintf(why, whySize, "more than %d entries in ODT %u", XCP_MASTER_MAX_ENTRIES, odt);
            return false;
        }
        XCP_DAQ_ENTRY_T &e = list->entries[odt][list->numEntries[odt]];
        char *sep = strpbrk(entry, ":.");
        U32 addr, arg;
        if (sep == nullptr) {
            snprintf(why, whySize, "entry %s: ADDR:SIZE or ADDR.BIT", entry);
            return false;
        }
        char kind = *sep;
        *sep = '\0';
        // With the separator overwritten, entry is the address alone and sep + 1 the argument:
        // 0x147.0 splits into 0x147 and bit 0. A size must be 1 to 7, a bit 0 to 7.
        if (!parseU32(entry, &addr) || !parseU32(sep + 1, &arg) || (kind == ':' && (arg < 1 || arg > 7)) ||
            (kind == '.' && arg > 7)) {
            snprintf(why, whySize, "entry %s%c%s: ADDR:SIZE (1..7) or ADDR.BIT (0..7)", entry, kind, sep + 1);
            return false;
        }
        e.addr = addr;
        // A single bit still takes up a whole byte of the packet, hence size 1.
        e.size = kind == ':' ? (U8)arg : 1;
        // 0xFF marks an entry of whole bytes; takeDto tests for it when it chooses how to print
        // the value.
        e.bit = kind == ':' ? 0xFF : (U8)arg;
        list->numEntries[odt]++;
        // Checked after the count went up, so that the new entry is included. In ODT 0 the packet
        // id takes 1 byte and the time stamp 4, so 0x118:4 would need 9 bytes and is refused,
        // while it fits in ODT 1 with 5.
        if (XcpDaqOdtBytes(list, odt) > 8) {
            snprintf(why, whySize, "ODT %u does not fit a packet (%u bytes of 8)", odt, XcpDaqOdtBytes(list, odt));
            return false;
        }
        p = end;
        if (*p == '/') {
            if (list->numOdt == XCP_MASTER_MAX_ODT) {
                snprintf(why, whySize, "more than %d ODTs", XCP_MASTER_MAX_ODT);
                return false;
            }
            list->numOdt++;
        }
        if (*p)
            p++;
    }
    // Catches a slash at the end: 0x117:1/ opens ODT 1 and puts nothing in it. ODT 0 may be empty
    // only in the form with a leading slash.
    for (U8 k = bareStamp ? 1 : 0; k < list->numOdt; k++)
        if (list->numEntries[k] == 0) {
            snprintf(why, whySize, "ODT %u has no entry", k);
            return false;
        }
    return true;
}

// "daq EVENT SECONDS ODTS" at argv[s]: the list and its seconds; false
// with the reason in why.
bool parseDaqStep(int argc, char **argv, int s, XCP_DAQ_LIST_T *list, U32 *seconds, char *why, size_t whySize)
{
    U32 event;
    // All three words after daq must exist before any is read. For a command line that ends in
    // "daq 0" the message counts 1 argument given.
    if (s + 3 >= argc) {
        snprintf(why, whySize, "daq EVENT SECONDS ODTS: %d of its 3 arguments given", argc - s - 1);
        return false;
    }
    if (!parseU32(argv[s + 1], &event) || event > 2) {
        snprintf(why, whySize, "daq: the event is 0 to 2 (5, 10 or 100 ms), not '%s'", argv[s + 1]);
        return false;
    }
    if (!parseU32(argv[s + 2], seconds)) {
        snprintf(why, whySize, "daq: SECONDS is a whole number, not '%s'", argv[s + 2]);
        return false;
    }
    // parseOdts gets a buffer of its own, because its reason is then copied into why behind the
    // prefix; source and target of snprintf must not overlap.
    char odtWhy[128];
    if (!parseOdts(argv[s + 3], list, odtWhy, sizeof odtWhy)) {
        snprintf(why, whySize, "daq: %s", odtWhy);
        return false;
    }
    list->event = (U8)event;
    return true;
}

// Consecutive daq steps from argv[s] (each 4 words): one measurement.
int daqStepsInRow(int argc, char **argv, int s)
{
    // Looks at every fourth word only, so "daq 0 10 X daq 2 10 Y status" gives 2. A last step with
    // too few arguments is counted as well; parseDaqStep is what refuses it.
    int n = 0;
    while (s + 4 * n < argc && strcmp(argv[s + 4 * n], "daq") == 0)
        n++;
    return n;
}

void printBytes(U32 addr, const U8 *data, U32 len)
{
    // 21 bytes from 0x0BD give a row at 0x0BD with 16 bytes and one at 0x0CD with 5. The short row
    // is filled up with blanks so that its text column stays in line.
    for (U32 row = 0; row < len; row += 16) {
        printf("0x%03X:", addr + row);
        for (U32 i = row; i < row + 16; i++) {
            if (i < len)
                printf(" %02X", data[i]);
            else
                printf("   ");
        }
        printf("  |");
        for (U32 i = row; i < row + 16 && i < len; i++)
            putchar(data[i] >= 0x20 && data[i] < 0x7F ? data[i] : '.');
        printf("|\n");
    }
}

// The lowest byte comes first: 34 12 gives 0x1234. The time stamp in ODT 0 is read the same way.
U32 entryValue(const U8 *p, U8 size)
{
    U32 v = 0;
    for (U8 i = 0; i < size && i < 4; i++)
        v |= (U32)p[i] << (8 * i);
    return v;
}

// A list of a measurement, as it is sampled.
struct DAQ_RUN_T {
    // Borrowed from the caller, whose lists must outlive the run.
    const XCP_DAQ_LIST_T *list;
    // The list's packets carry the ids from firstPid on, one for each ODT: with firstPid 3, id 4
    // is ODT 1.
    U8 firstPid;
    U64 endMs;      // when its SECONDS are up
    U64 stoppedMs;  // when it stopped counting; 0 while it runs
    U32 samples, lost, reordered, frames;
    // Needed because 0 is a possible time stamp and cannot stand for "none yet".
    bool haveTs;
    U32 firstTs, lastTs;
    int nextOdt;  // -1: waiting for an ODT 0
    char line[1024];
    // Length the line would have if it were unlimited, as snprintf returns it, so it can be larger
    // than the buffer.
    size_t used;
};

// The monotonic clock keeps the sampling time right when the system time is set during a run.
U64 monotonicMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (U64)now.tv_sec * 1000 + (U64)now.tv_nsec / 1000000;
}

// One packet of the list; a sample is ODT 0 (with the slave's time stamp)
// and the ODTs after it, in order; a whole one is printed. With several
// lists, each line names its list.
void takeDto(DAQ_RUN_T *r, U8 listNo, bool several, const XCP_DTO_T &d)
{
    const XCP_DAQ_LIST_T *list = r->list;
    // Within 0 to numOdt - 1, because runDaq passes on only packets whose id lies in the list's
    // range.
    int odt = (int)d.data[0] - r->firstPid;
    r->frames++;
    // When ODT 1 is due and ODT 2 comes, lost goes up by one and the rest of the sample is skipped
    // until the next ODT 0. When an ODT 0 comes instead, it is counted as a loss too but starts a
    // new sample at once. The count is of packets that came out of turn.
    if (odt != (r->nextOdt < 0 ? 0 : r->nextOdt)) {
        r->lost++;  // a packet of the sample went missing
        if (odt != 0) {
            r->nextOdt = -1;
            return;
        }
    }
    U32 pos = 1;
    if (odt == 0) {
        U32 ts = entryValue(&d.data[1], 4);
        if (r->haveTs && ts < r->lastTs)
            r->reordered++;
        if (!r->haveTs)
            r->firstTs = ts;
        r->haveTs = true;
        r->lastTs = ts;
        pos = 5;
        // Writes from the start of the line, which drops whatever an unfinished sample had left
        // there.
        r->used = (size_t)snprintf(r->line, sizeof r->line, "(%llu.%06llu) ", (unsigned long long)(d.usecs / 1000000),
                                   (unsigned long long)(d.usecs % 1000000));
        if (several)
            r->used += (size_t)snprintf(r->line + r->used, sizeof r->line - r->used, "list %u ", listNo);
        r->used += (size_t)snprintf(r->line + r->used, sizeof r->line - r->used, "t=%u", ts);
    }
    // A packet shorter than the list's layout yields just the entries that begin inside it.
    for (U8 e = 0; e < list->numEntries[odt] && pos < d.len; e++) {
        const XCP_DAQ_ENTRY_T &en = list->entries[odt][e];
        // Once used has passed the end of the buffer, sizeof r->line - r->used would wrap to a
        // huge size; further entries are left out of the line instead.
        if (r->used < sizeof r->line) {
            if (en.bit != 0xFF)
                r->used += (size_t)snprintf(r->line + r->used, sizeof r->line - r->used, " 0x%03X.%u=%u", en.addr,
                                            en.bit, d.data[pos]);
            else
                r->used += (size_t)snprintf(r->line + r->used, sizeof r->line - r->used, " 0x%03X=%0*X", en.addr,
                                            2 * en.size, entryValue(&d.data[pos], en.size));
        }
        pos += en.size;
    }
    r->nextOdt = odt + 1;
    // With three ODTs, ODT 2 makes nextOdt 3 and completes the sample. Going back to -1 makes the
    // next packet due an ODT 0.
    if (r->nextOdt == list->numOdt) {
        puts(r->line);
        r->samples++;
        r->nextOdt = -1;
    }
}

// A daq step of 0 seconds can end in the same millisecond it began, hence the guard against
// dividing by 0. 500 frames in 10000 ms give 50.0.
double perSecond(U32 count, U64 ms) { return ms > 0 ? count * 1000.0 / (double)ms : 0.0; }

// Samples the running lists, each for its own seconds from the start (a
// list whose time is up is stopped and no longer counted), then prints a
// summary line per list and one of them all.
bool runDaq(XCP_MASTER_T *m, const XCP_DAQ_LIST_T *lists, const U32 *seconds, U8 count, const U8 *firstPids,
            XCP_ERR_T *err)
{
    DAQ_RUN_T runs[XCP_MASTER_MAX_LISTS];
    // One start time serves all lists, so their end times can be compared with each other.
    const U64 t0 = monotonicMs();
    for (U8 l = 0; l < count; l++) {
        DAQ_RUN_T &r = runs[l];
        r = DAQ_RUN_T{};
        r.list = &lists[l];
        r.firstPid = firstPids[l];
        // Widened before the multiplication, since more than 4294967 seconds in milliseconds
        // exceed 32 bits.
        r.endMs = t0 + (U64)seconds[l] * 1000;
        r.nextOdt = -1;
    }
    bool ok = true;
    U8 running = count;
    while (running > 0) {
        U64 now = monotonicMs();
        // The nearest end among the lists still running, 0 until one is found. With lists of 10
        // and 5 seconds it is the end of the second, then that of the first.
        U64 next = 0;
        for (U8 l = 0; l < count; l++) {
            DAQ_RUN_T &r = runs[l];
            if (r.stoppedMs != 0)
                continue;
            if (now >= r.endMs || m_stop) {
                r.stoppedMs = now;
                // Lowered before the test below, which thereby sees 0 for the last list and leaves
                // that one to the caller's XcpMasterDaqStop.
                running--;
                // the last list stops with the rest in XcpMasterDaqStop
                if (running > 0 && ok && !XcpMasterDaqStopList(m, l, err))
                    ok = false;
            } else if (next == 0 || r.endMs < next) {
                next = r.endMs;
            }
        }
        // With no list running next is still 0, and next - now below would wrap to a very long
        // wait.
        if (running == 0)
            break;
        XCP_DTO_T d;
        // Waits no longer than to the nearest end, so that a list is stopped on time even when no
        // packets come.
        if (!XcpMasterNextDto(m, &d, (U32)(next - now)))
            continue;
        for (U8 l = 0; l < count; l++) {
            DAQ_RUN_T &r = runs[l];
            if (d.data[0] >= r.firstPid && d.data[0] < r.firstPid + r.list->numOdt) {
                if (r.stoppedMs == 0)
                    takeDto(&r, l, count > 1, d);
                break;  // a stopped list's late packets are not counted
            }
        }
    }
    fflush(stdout);
    // Packets counted in dtoDropped belong to no list here and enter the total alone, so the last
    // line can show more lost than the lists together.
    U32 samples = 0, lost = m->dtoDropped, reordered = 0, frames = 0;
    U64 longest = 0;
    for (U8 l = 0; l < count; l++) {
        const DAQ_RUN_T &r = runs[l];
        U64 ms = r.stoppedMs - t0;
        printf("daq list %u: %u samples, %u lost, %u out of order, %.1f frames/s, event %u, time stamps %u..%u ms\n",
               l, r.samples, r.lost, r.reordered, perSecond(r.frames, ms), r.list->event, r.firstTs, r.lastTs);
        samples += r.samples;
        lost += r.lost;
        reordered += r.reordered;
        frames += r.frames;
        // The lists run side by side, so the overall rate is taken over the longest run and not
        // over the sum of the times.
        if (ms > longest)
            longest = ms;
    }
    printf("daq: %u samples, %u lost, %u out of order, %.1f frames/s, %u list%s in %.1f s\n", samples, lost, reordered,
           perSecond(frames, longest), count, count == 1 ? "" : "s", (double)longest / 1000.0);
    return ok;
}

}  // namespace

extern const char kXcpHelp[] =
    "  --bus BUS (default can0), --secrets FILE (default $UNIT_ROOT" XCP_SECRETS_FILE "),\n"
    "  --timeout MS (an answer's, default 1000)\n"
    "steps (run in order in one session, CONNECT first, DISCONNECT last):\n"
    "  connect                  print the CONNECT answer\n"
    "  status                   print session status and protection\n"
    "  unlock RES               unlock cal, daq, stim or pgm by seed and key\n"
    "  upload ADDR LEN          read LEN bytes from XCP address ADDR\n"
    "  download ADDR HEX        write the bytes (e.g. ECFF) at ADDR\n"
    "  checksum ADDR LEN        ADD_11 checksum of LEN bytes at ADDR\n"
    "  daq EVENT SECONDS ODTS   sample list 0 on EVENT for SECONDS: 0 (5 ms), 1 (10 ms),\n"
    "                           2 (100 ms)\n"
    "      ODTS: ODT[/ODT...], ODT: ENTRY[,ENTRY...], ENTRY: ADDR:SIZE or ADDR.BIT\n"
    "      ODT 0 carries the time stamp and up to 3 data bytes, the others 7;\n"
    "      ODTS starting with / leave ODT 0 to the time stamp alone\n"
    "      up to 3 daq steps in a row are lists 0, 1 and 2, started together\n"
    "examples:\n"
    "  unitsim xcp upload 0x0BD 21\n"
    "  UNIT_ROOT=unit-root unitsim xcp unlock cal download 0x115 ECFF upload 0x115 2\n"
    "  UNIT_ROOT=unit-root unitsim xcp unlock daq daq 1 5 0x118:2/0x120:4\n"
    "  UNIT_ROOT=unit-root unitsim xcp unlock daq daq 0 10 0x117:1/0x118:4 daq 2 10 0x259:1/0x25A:4\n";

int cmd_xcp(int argc, char **argv)
{
    const char *bus = "can0";
    const char *secretsPath = nullptr;
    U32 timeoutMs = kDefaultTimeoutMs;
    int i = 1;
    // Options count only before the first step; the first word without a leading -- ends them.
    for (; i < argc && strncmp(argv[i], "--", 2) == 0; i++) {
        if (strcmp(argv[i], "--bus") == 0 && i + 1 < argc) {
            bus = argv[++i];
            // A result of 0 or more is the exit status to leave with; a negative one means carry
            // on.
            const int busStatus = UnitsimCheckBus("xcp", bus);
            if (busStatus >= 0)
                return busStatus;
        }
        else if (strcmp(argv[i], "--secrets") == 0 && i + 1 < argc)
            secretsPath = argv[++i];
        else if (strcmp(argv[i], "--timeout") == 0 && i + 1 < argc && parseU32(argv[i + 1], &timeoutMs) &&
                 timeoutMs > 0)
            i++;
        else if (strcmp(argv[i], "--timeout") == 0 && i + 1 < argc)
            return UnitsimRefuse("xcp", "--timeout wants milliseconds above 0, not '%s'", argv[i + 1]);
        else
            return UnitsimRefuse("xcp", "%s needs a value", argv[i]);
    }
    if (i >= argc)
        return UnitsimRefuse("xcp", "no STEP");
    int firstStep = i;

    // check every step before the session starts
    for (int s = firstStep; s < argc;) {
        const char *step = argv[s];
        U32 a, b;
        // The values parsed in this pass are thrown away; only whether they parse matters. buf has
        // the 255 bytes that parseHex may fill.
        U8 buf[255], res;
        XCP_DAQ_LIST_T list;
        char why[160];
        if (strcmp(step, "connect") == 0 || strcmp(step, "status") == 0) {
            s += 1;
        } else if (strcmp(step, "unlock") == 0) {
            if (!parseResource(s + 1 < argc ? argv[s + 1] : nullptr, &res))
                return UnitsimRefuse("xcp", "unlock cal, daq, stim or pgm");
            s += 2;
        } else if (strcmp(step, "upload") == 0 || strcmp(step, "checksum") == 0) {
            if (s + 2 >= argc || !parseU32(argv[s + 1], &a) || !parseU32(argv[s + 2], &b) || b == 0 ||
                (strcmp(step, "upload") == 0 && b > 0x10000) || (strcmp(step, "checksum") == 0 && b > 0xFFFF)) {
                return UnitsimRefuse("xcp", "%s ADDR LEN (LEN 1 to %s)", step,
                                     strcmp(step, "upload") == 0 ? "65536" : "65535");
            }
            s += 3;
        } else if (strcmp(step, "download") == 0) {
            if (s + 2 >= argc || !parseU32(argv[s + 1], &a) || !parseHex(argv[s + 2], buf, &b))
                return UnitsimRefuse("xcp", "download ADDR HEX (1 to 255 bytes, two digits each)");
            s += 3;
        } else if (strcmp(step, "daq") == 0) {
            // The row is checked as a whole because the second pass keeps its lists in arrays of
            // XCP_MASTER_MAX_LISTS elements.
            int n = daqStepsInRow(argc, argv, s);
            if (n > XCP_MASTER_MAX_LISTS) {
                return UnitsimRefuse("xcp", "daq: at most %d lists sampled at once (%d daq steps in a row)",
                                     XCP_MASTER_MAX_LISTS, n);
            }
            U32 seconds;
            for (int k = 0; k < n; k++, s += 4)
                if (!parseDaqStep(argc, argv, s, &list, &seconds, why, sizeof why))
                    return UnitsimRefuse("xcp", "%s", why);
        } else {
            return UnitsimRefuse("xcp", "unknown step '%s'", step);
        }
    }

    XCP_SECRETS_T secrets;
    memset(&secrets, 0, sizeof secrets);
    char path[1024];
    // Noted before secretsPath is replaced, since the messages below differ for the unit's own
    // file and one given by --secrets.
    const bool isRootsFile = secretsPath == nullptr;
    if (isRootsFile)
        secretsPath = UnitPath(XCP_SECRETS_FILE, path, sizeof path);
    // Failing to read the file is no error yet: a session without an unlock step needs no secrets.
    bool haveSecrets = secretsPath != nullptr && XcpSecretsRead(secretsPath, &secrets);
    // unlock needs the secrets: said before the session starts
    for (int s = firstStep; s < argc && !haveSecrets; s++) {
        // Goes through all words, not just the steps. That is enough, as no argument that passed
        // the checks above can read unlock, and the word after it is known to exist.
        if (strcmp(argv[s], "unlock") != 0)
            continue;
        if (!isRootsFile)
            fprintf(stderr, "unitsim xcp: unlock %s: no secrets file %s (--secrets)\n", argv[s + 1], secretsPath);
        else if (UnitRoot()[0] != '\0')
            fprintf(stderr, "unitsim xcp: unlock %s: no secrets file %s under the root %s (UNIT_ROOT)\n", argv[s + 1],
                    XCP_SECRETS_FILE, UnitRoot());
        else
            fprintf(stderr,
                    "unitsim xcp: unlock %s: no secrets file %s under the root / (UNIT_ROOT is not set: "
                    "UNIT_ROOT=unit-root for the unit of ./run.sh, or --secrets FILE)\n",
                    argv[s + 1], XCP_SECRETS_FILE);
        return 1;
    }

    // Until here a signal ends the program in the default way; from now on there may be a session
    // to close, so it only sets m_stop.
    signal(SIGINT, onSignal);
    signal(SIGTERM, onSignal);
    XCP_MASTER_T *m = new XCP_MASTER_T;
    if (!XcpMasterOpen(m, bus, timeoutMs)) {
        UnitsimCannotOpenBus("xcp", bus);
        delete m;
        return 1;
    }
    XCP_ERR_T err = {};
    U8 answer[8];
    int status = 0;
    if (!XcpMasterConnect(m, answer, &err)) {
        fprintf(stderr, "unitsim xcp: %s\n", err.text);
        XcpMasterClose(m);
        delete m;
        return 1;
    }
    for (int s = firstStep; s < argc && status == 0 && !m_stop;) {
        const char *step = argv[s];
        // Sends nothing: it prints the answer kept from the CONNECT that opened the session.
        // MAX_DTO is put together low byte first, so 08 00 gives 8.
        if (strcmp(step, "connect") == 0) {
            printf("connected: resource 0x%02X, comm mode 0x%02X, MAX_CTO %u, MAX_DTO %u, protocol %u, transport %u\n",
                   answer[1], answer[2], answer[3], answer[4] | answer[5] << 8, answer[6], answer[7]);
            s += 1;
        } else if (strcmp(step, "status") == 0) {
            U8 st, prot;
            if (XcpMasterStatus(m, &st, &prot, &err))
                printf("status 0x%02X, protection 0x%02X\n", st, prot);
            else
                status = 1;
            s += 1;
        } else if (strcmp(step, "unlock") == 0) {
            U8 res = 0, prot;
            parseResource(argv[s + 1], &res);
            if (XcpMasterUnlock(m, res, &secrets, &prot, &err)) {
                printf("unlocked %s: protection 0x%02X\n", argv[s + 1], prot);
            } else {
                status = 1;
            }
            s += 2;
        } else if (strcmp(step, "upload") == 0) {
            U32 addr = 0, len = 0;
            parseU32(argv[s + 1], &addr);
            parseU32(argv[s + 2], &len);
            // The first pass has limited len to 1 to 65536. The bytes are printed only when the
            // whole upload succeeded.
            U8 *data = new U8[len];
            if (XcpMasterUpload(m, addr, len, data, &err))
                printBytes(addr, data, len);
            else
                status = 1;
            delete[] data;
            s += 3;
        } else if (strcmp(step, "download") == 0) {
            U32 addr = 0, len = 0;
            U8 data[255];
            parseU32(argv[s + 1], &addr);
            parseHex(argv[s + 2], data, &len);
            if (XcpMasterDownload(m, addr, data, len, &err))
                printf("0x%03X: %u bytes written\n", addr, len);
            else
                status = 1;
            s += 3;
        } else if (strcmp(step, "checksum") == 0) {
            U32 addr = 0, len = 0, sum;
            U8 type;
            parseU32(argv[s + 1], &addr);
            parseU32(argv[s + 2], &len);
            if (XcpMasterChecksum(m, addr, len, &type, &sum, &err))
                printf("0x%03X+%u: checksum type 0x%02X, 0x%08X\n", addr, len, type, sum);
            else
                status = 1;
            s += 3;
        } else {  // daq steps in a row: lists 0, 1, ... of one measurement
            XCP_DAQ_LIST_T lists[XCP_MASTER_MAX_LISTS];
            U32 seconds[XCP_MASTER_MAX_LISTS];
            U8 firstPids[XCP_MASTER_MAX_LISTS];
            char why[160];
            // At least 1, as daq is the only step left for this branch, and at most
            // XCP_MASTER_MAX_LISTS by the first pass, so the arrays suffice and the cast loses
            // nothing.
            U8 n = (U8)daqStepsInRow(argc, argv, s);
            for (U8 k = 0; k < n; k++, s += 4)
                parseDaqStep(argc, argv, s, &lists[k], &seconds[k], why, sizeof why);
            if (XcpMasterDaqStartLists(m, lists, n, firstPids, &err)) {
                if (!runDaq(m, lists, seconds, n, firstPids, &err))
                    status = 1;
                // The stop is sent even after runDaq failed or was interrupted. Its error goes
                // into a separate variable so that it cannot replace the earlier one, which is the
                // one to report.
                XCP_ERR_T serr = {};
                if (!XcpMasterDaqStop(m, &serr) && status == 0) {
                    err = serr;
                    status = 1;
                }
            } else {
                status = 1;
            }
        }
    }
    if (status != 0)
        fprintf(stderr, "unitsim xcp: %s\n", err.text);
    XCP_ERR_T derr = {};
    // Tried after a failed step as well; its own error is shown only when nothing failed before.
    if (!XcpMasterDisconnect(m, &derr) && status == 0) {
        fprintf(stderr, "unitsim xcp: %s\n", derr.text);
        status = 1;
    }
    fflush(stdout);
    XcpMasterClose(m);
    delete m;
    // A signal by itself leaves the status at 0.
    return status;
}
