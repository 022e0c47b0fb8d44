// A benchmark program's unit root: laid out in a fresh folder of /tmp with
// a framebuffer stand-in that does not wait for vertical sync, UNIT_ROOT set
// to it, and removed with everything in it when the program ends.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>

#include "host/layer/unit_root_layout.h"

namespace bench_root {

inline std::string &Path()
{
    static std::string s_path;
    return s_path;
}

inline int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

// The root's path; "" when it cannot be laid out. The first call makes it.
inline const std::string &Make()
{
    std::string &path = Path();
    if (!path.empty())
        return path;
    char pattern[] = "/tmp/unit-root-bench-XXXXXX";
    char err[256];
    if (mkdtemp(pattern) == nullptr)
        return path;
    path = pattern;
    atexit([] { nftw(Path().c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); });
    if (!UnitRootLayout(pattern, err, sizeof err) ||
        !UnitRootWriteFile(pattern, "dev/fb0.conf", "vsync_hz 0\n", 11, 0644)) {
        fprintf(stderr, "bench: no unit root: %s\n", err);
        return path;
    }
    setenv("UNIT_ROOT", pattern, 1);
    return path;
}

}  // namespace bench_root
