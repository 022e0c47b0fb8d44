// Locks of a unit root: one unit on a root (start, and init while one
// runs), one I/O board simulator on a root.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"

// Takes an exclusive flock on ROOT/REL without waiting and returns the open descriptor, which is
// the lock itself: the caller keeps it open as long as the root is to stay taken.
int UnitsimTakeLock(const char *name, const char *root, const char *rel, const char *who, bool writePid)
{
    const std::string path = std::string(root) + "/" + rel;
    mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
    // No O_TRUNC: the file may hold the pid of a running holder, which the refusal below reads.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0) {
        fprintf(stderr, "unitsim %s: %s: %s\n", name, path.c_str(), strerror(errno));
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char pid[32] = "";
        const ssize_t n = pread(fd, pid, sizeof pid - 1, 0);
        // Cut at the newline; an empty file or a failed read leaves "", shown as "?".
        pid[n > 0 ? strcspn(pid, "\n") : 0] = '\0';
        const bool known = pid[0] != '\0';
        fprintf(stderr, "unitsim %s: %s %s already (pid %s); stop it first (kill -TERM %s)\n", name, who, root,
                known ? pid : "?", known ? pid : "PID");
        close(fd);
        return -1;
    }
    if (writePid) {
        const std::string text = std::to_string((long)getpid()) + "\n";
        // Written only under the lock, so a refused process never overwrites the holder's pid.
        if (ftruncate(fd, 0) != 0 || pwrite(fd, text.data(), text.size(), 0) != (ssize_t)text.size()) {
            fprintf(stderr, "unitsim %s: %s: %s\n", name, path.c_str(), strerror(errno));
            close(fd);
            return -1;
        }
    }
    return fd;
}
