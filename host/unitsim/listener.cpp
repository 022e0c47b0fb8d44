// Which process listens on a TCP port: the socket's inode from
// /proc/net/tcp and tcp6, then the process whose descriptors hold it.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"

namespace {

constexpr const char *kListenState = "0A";
constexpr size_t kMaxCommandLine = 100;

// The inode of a listening socket on the port, 0 when none is seen.
unsigned long listeningInode(unsigned port)
{
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        FILE *f = fopen(table, "r");
        if (f == nullptr)
            continue;
        char line[512];
        unsigned long inode = 0;
        const bool headed = fgets(line, sizeof line, f) != nullptr;  // the heading
        while (headed && inode == 0 && fgets(line, sizeof line, f) != nullptr) {
            // "sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode"
            char local[64], state[8];
            unsigned long node = 0;
            if (sscanf(line, "%*s %63s %*s %7s %*s %*s %*s %*s %*s %lu", local, state, &node) != 3)
                continue;
            const char *colon = strrchr(local, ':');
            if (colon != nullptr && strtoul(colon + 1, nullptr, 16) == port && strcmp(state, kListenState) == 0)
                inode = node;
        }
        fclose(f);
        if (inode != 0)
            return inode;
    }
    return 0;
}

// "pid N: COMMAND LINE" of the process with a descriptor on the socket.
std::string holderOf(unsigned long inode)
{
    char want[48];
    snprintf(want, sizeof want, "socket:[%lu]", inode);
    DIR *proc = opendir("/proc");
    if (proc == nullptr)
        return "";
    std::string found;
    while (found.empty()) {
        const struct dirent *p = readdir(proc);
        if (p == nullptr)
            break;
        const long pid = atol(p->d_name);
        if (pid <= 0)
            continue;
        const std::string fdDir = "/proc/" + std::to_string(pid) + "/fd";
        DIR *fds = opendir(fdDir.c_str());  // another user's: not readable
        if (fds == nullptr)
            continue;
        while (const struct dirent *d = readdir(fds)) {
            char target[64];
            const ssize_t n = readlink((fdDir + "/" + d->d_name).c_str(), target, sizeof target - 1);
            if (n <= 0 || (size_t)n != strlen(want) || memcmp(target, want, (size_t)n) != 0)
                continue;
            found = "pid " + std::to_string(pid);
            FILE *f = fopen(("/proc/" + std::to_string(pid) + "/cmdline").c_str(), "r");
            char cmd[kMaxCommandLine + 1] = "";
            const size_t len = f != nullptr ? fread(cmd, 1, kMaxCommandLine, f) : 0;
            if (f != nullptr)
                fclose(f);
            for (size_t i = 0; i + 1 < len; i++)
                cmd[i] = cmd[i] == '\0' ? ' ' : cmd[i];
            if (len > 0)
                found += std::string(": ") + cmd + (len == kMaxCommandLine ? " ..." : "");
            break;
        }
        closedir(fds);
    }
    closedir(proc);
    return found;
}

}  // namespace

std::string UnitsimListener(unsigned port)
{
    const unsigned long inode = listeningInode(port);
    return inode != 0 ? holderOf(inode) : "";
}
