// unitsim xcp: an XCP master on can0 (commands on 0x200, answers on 0x300)
// through the socketcand server of UNIT_CAN_SERVER. The steps run in one
// session, in order, between a CONNECT and a DISCONNECT:
//
//   unitsim xcp connect status
//   unitsim xcp unlock cal download 0x115 ECFF upload 0x115 2
//   unitsim xcp upload 0x0BD 21
//   unitsim xcp checksum 0x000 0x115
//   unitsim xcp unlock daq daq 0 10 0x117:1,0x118:2/0x137:4,0x13B:4/0x147.0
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

constexpr U32 kDefaultTimeoutMs = 1000;

volatile sig_atomic_t m_stop = 0;
void onSignal(int) { m_stop = 1; }

int usage(void)
{
    fprintf(stderr,
            "usage: unitsim xcp [--bus BUS] [--secrets FILE] [--timeout MS] STEP...\n"
            "steps (run in order in one session, CONNECT first, DISCONNECT last):\n"
            "  connect                  print the CONNECT answer\n"
            "  status                   print session status and protection\n"
            "  unlock RES               unlock cal, daq, stim or pgm by seed and key\n"
            "  upload ADDR LEN          read LEN bytes from XCP address ADDR\n"
            "  download ADDR HEX        write the bytes (e.g. ECFF) at ADDR\n"
            "  checksum ADDR LEN        ADD_11 checksum of LEN bytes at ADDR\n"
            "  daq EVENT SECONDS ODTS   sample list 0 on EVENT (0..2) for SECONDS\n"
            "      ODTS: ODT[/ODT...], ODT: ENTRY[,ENTRY...], ENTRY: ADDR:SIZE or ADDR.BIT\n"
            "      ODT 0 carries the time stamp and up to 3 data bytes, the others 7\n"
            "secrets: --secrets FILE, else $UNIT_ROOT%s\n"
            "examples:\n"
            "  unitsim xcp upload 0x0BD 21\n"
            "  unitsim xcp unlock cal download 0x115 ECFF upload 0x115 2\n"
            "  unitsim xcp unlock daq daq 0 10 0x117:1,0x118:2/0x137:4\n",
            XCP_SECRETS_FILE);
    return 2;
}

bool parseU32(const char *text, U32 *out)
{
    if (text == nullptr || *text == '\0' || *text == '-')
        return false;
    errno = 0;
    char *end;
    unsigned long long v = strtoull(text, &end, 0);
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull)
        return false;
    *out = (U32)v;
    return true;
}

bool parseHex(const char *text, U8 *out, U32 *len)
{
    size_t n = strlen(text);
    if (n == 0 || n % 2 != 0 || n / 2 > 255)
        return false;
    for (size_t i = 0; i < n; i += 2) {
        char pair[3] = {text[i], text[i + 1], 0};
        char *end;
        unsigned long v = strtoul(pair, &end, 16);
        if (*end != '\0' || pair[0] == '-' || pair[0] == '+' || pair[0] == ' ')
            return false;
        out[i / 2] = (U8)v;
    }
    *len = (U32)(n / 2);
    return true;
}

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

// "0x117:1,0x118:2/0x137:4" -> the list's ODTs.
bool parseOdts(const char *text, XCP_DAQ_LIST_T *list, char *why, size_t whySize)
{
    memset(list->numEntries, 0, sizeof list->numEntries);
    list->numOdt = 1;
    const char *p = text;
    while (*p) {
        const char *end = p + strcspn(p, ",/");
        char entry[32];
        size_t n = (size_t)(end - p);
        if (n == 0 || n >= sizeof entry) {
            snprintf(why, whySize, "empty or overlong entry");
            return false;
        }
        memcpy(entry, p, n);
        entry[n] = '\0';
        U8 odt = (U8)(list->numOdt - 1);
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
        if (!parseU32(entry, &addr) || !parseU32(sep + 1, &arg) || (kind == ':' && (arg < 1 || arg > 7)) ||
            (kind == '.' && arg > 7)) {
            snprintf(why, whySize, "entry %s%c%s: ADDR:SIZE (1..7) or ADDR.BIT (0..7)", entry, kind, sep + 1);
            return false;
        }
        e.addr = addr;
        e.size = kind == ':' ? (U8)arg : 1;
        e.bit = kind == ':' ? 0xFF : (U8)arg;
        list->numEntries[odt]++;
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
    for (U8 k = 0; k < list->numOdt; k++)
        if (list->numEntries[k] == 0) {
            snprintf(why, whySize, "ODT %u has no entry", k);
            return false;
        }
    return true;
}

void printBytes(U32 addr, const U8 *data, U32 len)
{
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

U32 entryValue(const U8 *p, U8 size)
{
    U32 v = 0;
    for (U8 i = 0; i < size && i < 4; i++)
        v |= (U32)p[i] << (8 * i);
    return v;
}

// Samples the running list for the given time; every sample is ODT 0 (with
// the slave's time stamp) and the ODTs after it, in order.
bool runDaq(XCP_MASTER_T *m, const XCP_DAQ_LIST_T *list, U8 firstPid, U32 seconds)
{
    struct timespec t0;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    U64 endMs = (U64)t0.tv_sec * 1000 + (U64)t0.tv_nsec / 1000000 + (U64)seconds * 1000;
    U32 samples = 0, lost = 0, reordered = 0;
    bool haveTs = false;
    U32 lastTs = 0, firstTs = 0;
    int nextOdt = -1;  // -1: waiting for an ODT 0
    char line[1024];
    size_t used = 0;
    for (;;) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        U64 nowMs = (U64)now.tv_sec * 1000 + (U64)now.tv_nsec / 1000000;
        if (nowMs >= endMs || m_stop)
            break;
        XCP_DTO_T d;
        if (!XcpMasterNextDto(m, &d, (U32)(endMs - nowMs)))
            continue;
        int odt = (int)d.data[0] - firstPid;
        if (odt < 0 || odt >= list->numOdt)
            continue;  // another list's
        if (odt != (nextOdt < 0 ? 0 : nextOdt)) {
            lost++;  // a packet of the sample went missing
            if (odt != 0) {
                nextOdt = -1;
                continue;
            }
        }
        U32 pos = 1;
        if (odt == 0) {
            U32 ts = entryValue(&d.data[1], 4);
            if (haveTs && ts < lastTs)
                reordered++;
            if (!haveTs)
                firstTs = ts;
            haveTs = true;
            lastTs = ts;
            pos = 5;
            used = (size_t)snprintf(line, sizeof line, "(%llu.%06llu) t=%u", (unsigned long long)(d.usecs / 1000000),
                                    (unsigned long long)(d.usecs % 1000000), ts);
        }
        for (U8 e = 0; e < list->numEntries[odt] && pos < d.len; e++) {
            const XCP_DAQ_ENTRY_T &en = list->entries[odt][e];
            if (used < sizeof line) {
                if (en.bit != 0xFF)
                    used += (size_t)snprintf(line + used, sizeof line - used, " 0x%03X.%u=%u", en.addr, en.bit,
                                             d.data[pos]);
                else
                    used += (size_t)snprintf(line + used, sizeof line - used, " 0x%03X=%0*X", en.addr, 2 * en.size,
                                             entryValue(&d.data[pos], en.size));
            }
            pos += en.size;
        }
        nextOdt = odt + 1;
        if (nextOdt == list->numOdt) {
            puts(line);
            samples++;
            nextOdt = -1;
        }
    }
    fflush(stdout);
    printf("daq: %u samples, %u lost, %u out of order, time stamps %u..%u ms\n", samples, lost + m->dtoDropped,
           reordered, firstTs, lastTs);
    return true;
}

}  // namespace

int cmd_xcp(int argc, char **argv)
{
    const char *bus = "can0";
    const char *secretsPath = nullptr;
    U32 timeoutMs = kDefaultTimeoutMs;
    int i = 1;
    for (; i < argc && strncmp(argv[i], "--", 2) == 0; i++) {
        if (strcmp(argv[i], "--bus") == 0 && i + 1 < argc)
            bus = argv[++i];
        else if (strcmp(argv[i], "--secrets") == 0 && i + 1 < argc)
            secretsPath = argv[++i];
        else if (strcmp(argv[i], "--timeout") == 0 && i + 1 < argc && parseU32(argv[i + 1], &timeoutMs) &&
                 timeoutMs > 0)
            i++;
        else
            return usage();
    }
    if (i >= argc)
        return usage();
    int firstStep = i;

    // check every step before the session starts
    for (int s = firstStep; s < argc;) {
        const char *step = argv[s];
        U32 a, b;
        U8 buf[255], res;
        XCP_DAQ_LIST_T list;
        char why[128];
        if (strcmp(step, "connect") == 0 || strcmp(step, "status") == 0) {
            s += 1;
        } else if (strcmp(step, "unlock") == 0) {
            if (!parseResource(s + 1 < argc ? argv[s + 1] : nullptr, &res)) {
                fprintf(stderr, "unitsim xcp: unlock cal, daq, stim or pgm\n");
                return usage();
            }
            s += 2;
        } else if (strcmp(step, "upload") == 0 || strcmp(step, "checksum") == 0) {
            if (s + 2 >= argc || !parseU32(argv[s + 1], &a) || !parseU32(argv[s + 2], &b) || b == 0 ||
                (strcmp(step, "upload") == 0 && b > 0x10000) || (strcmp(step, "checksum") == 0 && b > 0xFFFF)) {
                fprintf(stderr, "unitsim xcp: %s ADDR LEN\n", step);
                return usage();
            }
            s += 3;
        } else if (strcmp(step, "download") == 0) {
            if (s + 2 >= argc || !parseU32(argv[s + 1], &a) || !parseHex(argv[s + 2], buf, &b)) {
                fprintf(stderr, "unitsim xcp: download ADDR HEX (1 to 255 bytes, two digits each)\n");
                return usage();
            }
            s += 3;
        } else if (strcmp(step, "daq") == 0) {
            if (s + 3 >= argc || !parseU32(argv[s + 1], &a) || a > 2 || !parseU32(argv[s + 2], &b)) {
                fprintf(stderr, "unitsim xcp: daq EVENT SECONDS ODTS\n");
                return usage();
            }
            if (!parseOdts(argv[s + 3], &list, why, sizeof why)) {
                fprintf(stderr, "unitsim xcp: daq: %s\n", why);
                return usage();
            }
            s += 4;
        } else {
            fprintf(stderr, "unitsim xcp: unknown step '%s'\n", step);
            return usage();
        }
    }

    XCP_SECRETS_T secrets;
    memset(&secrets, 0, sizeof secrets);
    char path[1024];
    if (secretsPath == nullptr)
        secretsPath = UnitPath(XCP_SECRETS_FILE, path, sizeof path);
    bool haveSecrets = secretsPath != nullptr && XcpSecretsRead(secretsPath, &secrets);

    signal(SIGINT, onSignal);
    signal(SIGTERM, onSignal);
    XCP_MASTER_T *m = new XCP_MASTER_T;
    if (!XcpMasterOpen(m, bus, timeoutMs)) {
        fprintf(stderr, "unitsim xcp: cannot open %s: %s\n", bus, strerror(errno));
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
            if (!haveSecrets) {
                snprintf(err.text, sizeof err.text, "unlock %s: no secrets file (%s)", argv[s + 1],
                         secretsPath ? secretsPath : "?");
                status = 1;
            } else if (XcpMasterUnlock(m, res, &secrets, &prot, &err)) {
                printf("unlocked %s: protection 0x%02X\n", argv[s + 1], prot);
            } else {
                status = 1;
            }
            s += 2;
        } else if (strcmp(step, "upload") == 0) {
            U32 addr = 0, len = 0;
            parseU32(argv[s + 1], &addr);
            parseU32(argv[s + 2], &len);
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
        } else {  // daq
            U32 event = 0, seconds = 0;
            XCP_DAQ_LIST_T list;
            char why[128];
            parseU32(argv[s + 1], &event);
            parseU32(argv[s + 2], &seconds);
            parseOdts(argv[s + 3], &list, why, sizeof why);
            list.event = (U8)event;
            U8 firstPid;
            if (XcpMasterDaqStart(m, &list, &firstPid, &err)) {
                runDaq(m, &list, firstPid, seconds);
                if (!XcpMasterDaqStop(m, &err))
                    status = 1;
            } else {
                status = 1;
            }
            s += 4;
        }
    }
    if (status != 0)
        fprintf(stderr, "unitsim xcp: %s\n", err.text);
    XCP_ERR_T derr = {};
    if (!XcpMasterDisconnect(m, &derr) && status == 0) {
        fprintf(stderr, "unitsim xcp: %s\n", derr.text);
        status = 1;
    }
    fflush(stdout);
    XcpMasterClose(m);
    delete m;
    return status;
}
