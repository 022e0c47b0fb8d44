// Device calls of the watchdog driver: the same as open(2), ioctl(2),
// write(2) and close(2) on the watchdog device.
#pragma once

#include <cstddef>
#include <sys/types.h>

// `realPath` is already resolved by UnitPath.
int WatchdogDevOpen(const char *realPath);
// The WDIOC_ requests; `arg` points to the request's int.
int WatchdogDevIoctl(int fd, unsigned long request, int *arg);
ssize_t WatchdogDevWrite(int fd, const void *data, size_t length);
int WatchdogDevClose(int fd);
