// unitsim screenshot: the buffer a unit root shows, as a PNG.
#include <cstdio>
#include <string>

#include "commands.h"
#include "host/layer/png_file.h"

// Checks the argument count and the file name, then leaves the picture to PngWriteScreenshot,
// whose error text is printed before returning 1.
extern const char kScreenshotHelp[] =
    "  writes the buffer on the unit's screen (the last pan of ROOT/dev/fb0)\n"
    "  as an 8-bit RGB PNG\n"
    "example:\n"
    "  unitsim screenshot ./unit-root screen.png\n";

int cmd_screenshot(int argc, char **argv)
{
    if (argc != 3)
        return UnitsimRefuse("screenshot", "want ROOT FILE.png");
    const std::string file = argv[2];
    // The size test must come first: for a shorter name size() - 4 would wrap around and compare
    // would throw. A bare ".png" is refused too, and so is "a.PNG", as case counts.
    if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".png") != 0)
        return UnitsimRefuse("screenshot", "'%s' does not end in .png: the picture is a PNG", argv[2]);
    std::string err;
    if (!PngWriteScreenshot(argv[1], argv[2], &err)) {
        fprintf(stderr, "unitsim screenshot: %s\n", err.c_str());
        return 1;
    }
    return 0;
}
