// GET_SEED and UNLOCK on any bytes, with secrets configured: no crash, no
// write past a key buffer, and no resource ever unlocked (nobody can know
// the key of a random seed).
//
// Input: records of an op byte and up to 7 bytes after it:
//   op & 3 = 0  GET_SEED with the next two bytes (mode, resource)
//   1           UNLOCK: a frame of PID 0xF7 and (op >> 2) & 7 bytes
//   2           CONNECT or DISCONNECT
//   3           GET_STATUS
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "xcp_fuzz_support.h"

#include "xcp_target.h"

namespace {

std::string m_root;

void removeRoot(void)
{
    for (const char *p : {XCP_SECRETS_FILE, "/app/data/config", "/app/data", "/app", ""})
        remove((m_root + p).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char root[] = "/tmp/xcp-unlock-fuzz-XXXXXX";
    if (mkdtemp(root) == nullptr)
        abort();
    std::string dir = root;
    for (const char *p : {"/app", "/app/data", "/app/data/config"})
        mkdir((dir + p).c_str(), 0700);
    std::string file = dir + XCP_SECRETS_FILE;
    FILE *f = fopen(file.c_str(), "w");
    if (f == nullptr)
        abort();
    fputs("project_id = 0x1234\ncal_pag = 0x01020304\ndaq = 0x05060708\nstim = 0x090A0B0C\npgm = 0x0D0E0F10\n", f);
    fclose(f);
    chmod(file.c_str(), 0600);
    setenv("UNIT_ROOT", root, 1);
    m_root = root;
    atexit(removeRoot);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Xcp_Initialize();
    size_t i = 0;
    while (i < size) {
        uint8 op = data[i++];
        uint8 frame[8] = {};
        uint8 len = 1;
        switch (op & 3) {
        case 0:
            frame[0] = 0xF8;
            len = 3;
            break;
        case 1:
            frame[0] = 0xF7;
            len = (uint8)(1 + ((op >> 2) & 7));
            break;
        case 2:
            frame[0] = (op & 4) ? 0xFE : 0xFF;
            len = 2;
            break;
        case 3:
            frame[0] = 0xFD;
            break;
        }
        for (uint8 k = 1; k < len && i < size; k++)
            frame[k] = data[i++];
        XcpCan_RxCallback(0x200, len > 8 ? 8 : len, frame);
        Xcp_CmdProcessor();
        const Xcp_Session_t &s = Xcp_Sessions[0];
        xcpfuzz::check(s.ctResourceProtection == 0x1D);
    }
    return 0;
}
