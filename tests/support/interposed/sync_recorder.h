// The syncs of the test program as the tests see them: every fsync and
// fdatasync is recorded by the path of its descriptor while a record runs,
// and those of one path can be made to fail or held, as a stick that stops
// answering holds them. Linked only into the test
// programs that look at syncs (it replaces the two calls for the whole
// program); every call not made to fail passes to the real one.
#pragma once

#include <string>
#include <vector>

struct SyncCall {
    bool isData;                       // fdatasync, else fsync
    std::string path;                  // as /proc/self/fd shows it
    std::vector<std::string> entries;  // a folder's names at the sync, sorted
};

// Clears the record and starts recording.
void SyncRecordStart(void);
// Stops recording; the calls since the start, in order.
std::vector<SyncCall> SyncRecordStop(void);
// The calls so far; the record goes on.
std::vector<SyncCall> SyncRecordSoFar(void);
// The syncs of `path` (a real path without links) fail with `err` until
// called again, or only the next `times` of them when times >= 0; "" lets
// every sync pass.
void SyncFailPath(const std::string &path, int err, int times = -1);
// The syncs of `path` (a real path without links) wait until called again
// with "" (each at most 30 s), as a stick that does not answer holds them.
void SyncHoldPath(const std::string &path);
// Waits at most timeoutMs until a sync waits in the hold.
bool SyncWaitHeld(int timeoutMs);
