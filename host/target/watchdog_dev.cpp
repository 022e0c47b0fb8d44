// Target form: the watchdog device itself.
#include "watchdog_dev.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Hands each call straight to the kernel, so failures return -1 with errno set; O_CLOEXEC closes
// the descriptor across an exec.
int WatchdogDevOpen(const char *realPath) { return open(realPath, O_RDWR | O_CLOEXEC); }
int WatchdogDevIoctl(int fd, unsigned long request, int *arg) { return ioctl(fd, request, arg); }
ssize_t WatchdogDevWrite(int fd, const void *data, size_t length) { return write(fd, data, length); }
int WatchdogDevClose(int fd) { return close(fd); }
