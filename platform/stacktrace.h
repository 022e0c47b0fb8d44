// Crash trace: on the first fatal signal of the process print
// "SIGNAL: <name>(<number>):" and a backtrace on standard error, then end
// the process by that signal.
#pragma once

// Installs the handler for SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT and
// SIGSYS. Called by main and by every thread started through ThreadCreate.
void StackTraceInstall(void);
