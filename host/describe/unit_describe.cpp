// unit_describe DIR: writes the unit's descriptions for standard tools,
// dashboard.dbc (bus tools) and dashboard.a2l (calibration tools), into
// DIR. Run by the build; see host/layer/tool_descriptions.h.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/layer/tool_descriptions.h"

namespace {

bool write(const std::string &dir, const char *name, bool (*writer)(FILE *))
{
    const std::string path = dir + "/" + name;
    const std::string part = path + ".part";
    FILE *f = fopen(part.c_str(), "w");
    if (f == nullptr) {
        fprintf(stderr, "unit_describe: cannot create %s: %s\n", part.c_str(), strerror(errno));
        return false;
    }
    const bool ok = writer(f);
    // fclose stands first so that the file is closed even when the writer failed; it also reports
    // buffered data that could not be written out.
    if (fclose(f) != 0 || !ok || rename(part.c_str(), path.c_str()) != 0) {
        fprintf(stderr, "unit_describe: cannot write %s: %s\n", path.c_str(), strerror(errno));
        remove(part.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        fprintf(argc == 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0) ? stdout : stderr,
                "usage: unit_describe DIR\n"
                "writes %s (bus tools) and %s (calibration tools) into DIR\n",
                TOOL_DBC_FILE, TOOL_A2L_FILE);
        return argc == 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0) ? 0 : 2;
    }
    // A failure of the first file skips the second.
    return write(argv[1], TOOL_DBC_FILE, ToolWriteDbc) && write(argv[1], TOOL_A2L_FILE, ToolWriteA2l) ? 0 : 1;
}
