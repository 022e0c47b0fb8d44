// unitsim screenshot: the buffer a unit root shows, as a PNG.
#include <cstdio>
#include <string>

#include "commands.h"
#include "host/layer/png_file.h"

int cmd_screenshot(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr,
                "usage: unitsim screenshot ROOT FILE.png\n"
                "  writes the buffer on the unit's screen (the last pan of ROOT/dev/fb0)\n"
                "  as an 8-bit RGB PNG, e.g.\n"
                "    unitsim screenshot unit-root screen.png\n");
        return 2;
    }
    std::string err;
    if (!PngWriteScreenshot(argv[1], argv[2], &err)) {
        fprintf(stderr, "unitsim screenshot: %s\n", err.c_str());
        return 1;
    }
    return 0;
}
