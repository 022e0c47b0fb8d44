// The process: start-up, signal thread, version gate, main loop and the
// ordered shutdown. main() only calls PlatformMain.
#pragma once

#include "platform_types.h"

// Runs the whole process; returns the exit code.
int PlatformMain(void);
// The start-up gate: kernel build number (as unsigned) above 100 and
// root-file-system version above 99.
//   (142, 100) -> TRUE, (100, 120) -> FALSE, (142, 99) -> FALSE
BOOL PlatformVersionGate(S32 kernelBuild, U32 rootfsVersion);
