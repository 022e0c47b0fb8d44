// The framebuffer stand-in's files: settings, pan record, shown buffer.
#include "host/layer/fb_standin.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "regular_file.h"

namespace {

// "dev/fb0.pan": two numbers of ten columns, a space and a line end.
constexpr int kPanRecordSize = 22;

std::string pathIn(const std::string &root, const char *name)
{
    std::string r = root;
    while (r.size() > 1 && r.back() == '/')
        r.pop_back();
    return r + name;
}

// Must run straight after the failed call, before a close or another call can change errno.
std::string errnoText(const std::string &what)
{
    return what + ": " + strerror(errno);
}

// FALSE means only that the file could not be opened; out is then left as it was, and the settings
// reader goes on with its defaults.
bool readWhole(const std::string &path, std::string *out)
{
    FILE *f = FopenRegularFile(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    out->clear();
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out->append(buf, n);
    fclose(f);
    return true;
}

bool parseU32(const char *text, U32 *out)
{
    errno = 0;
    char *end = nullptr;
    unsigned long v = strtoul(text, &end, 10);
    // strtoul takes "-1" and wraps it to a huge number, hence the test for the minus sign. The end
    // test refuses "640x", and the limit matters where unsigned long has 64 bits.
    if (end == text || *end != '\0' || errno != 0 || v > 0xFFFFFFFFul || text[0] == '-')
        return false;
    *out = static_cast<U32>(v);
    return true;
}

}  // namespace

// Collects the settings in a local copy, so *pInfo is untouched when a line is refused. A name
// given twice takes its last value.
BOOL FbStandInReadInfo(const std::string &root, FbStandInInfo *pInfo, std::string *err)
{
    FbStandInInfo info;
    bool haveXV = false, haveYV = false, haveLine = false;
    std::string text;
    const std::string path = pathIn(root, FB_STANDIN_CONF);
    if (readWhole(path, &text)) {
        size_t pos = 0;
        int lineNo = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(pos, end - pos);
            // For a last line without a line end this goes one past the text, which ends the loop.
            pos = end + 1;
            ++lineNo;
            char name[32], value[32];
            // The first test must stay in front: it ensures that the line has a visible character,
            // so the index in the second test is never npos.
            if (line.find_first_not_of(" \t\r") == std::string::npos || line[line.find_first_not_of(" \t")] == '#')
                continue;
            U32 v = 0;
            // The width of 31 leaves room for the terminating zero in the 32-byte arrays. Anything
            // after the second word is ignored, and a carriage return at the line end counts as
            // white space.
            if (sscanf(line.c_str(), " %31s %31s", name, value) != 2 || !parseU32(value, &v)) {
                if (err)
                    *err = path + ":" + std::to_string(lineNo) + ": expected \"name number\"";
                return FALSE;
            }
            if (strcmp(name, "xres") == 0)
                info.xres = v;
            else if (strcmp(name, "yres") == 0)
                info.yres = v;
            else if (strcmp(name, "xres_virtual") == 0)
                info.xresVirtual = v, haveXV = true;
            else if (strcmp(name, "yres_virtual") == 0)
                info.yresVirtual = v, haveYV = true;
            else if (strcmp(name, "bits_per_pixel") == 0)
                info.bitsPerPixel = v;
            else if (strcmp(name, "line_length") == 0)
                info.lineLength = v, haveLine = true;
            else if (strcmp(name, "vsync_hz") == 0)
                info.vsyncHz = v;
            else {
                if (err)
                    *err = path + ":" + std::to_string(lineNo) + ": unknown setting \"" + name + "\"";
                return FALSE;
            }
        }
    }
    // Derived values wait until all lines are read, so the order of the lines does not matter. The
    // line length comes last because it uses the virtual width: xres 400 with 32 bits per pixel
    // gives 400 x 4 = 1600 bytes.
    if (!haveXV)
        info.xresVirtual = info.xres;
    if (!haveYV)
        info.yresVirtual = 3 * info.yres;
    if (!haveLine)
        info.lineLength = info.xresVirtual * (info.bitsPerPixel / 8);
    *pInfo = info;
    return TRUE;
}

// Both results are zeroed first and FbStandInReadPanAt changes them only on success, so they are 0
// after a failure too. A missing file counts as success, a file without a record does not.
BOOL FbStandInReadPan(const std::string &root, U32 *pYOffset, U32 *pPans, std::string *err)
{
    *pYOffset = 0;
    *pPans = 0;
    const std::string path = pathIn(root, FB_STANDIN_PAN);
    const int fd = OpenRegularFile(path.c_str(), O_RDONLY);
    if (fd < 0)
        return TRUE;  // never panned
    const BOOL ok = FbStandInReadPanAt(fd, pYOffset, pPans);
    close(fd);
    if (!ok && err)
        *err = path + ": no pan record";
    return ok;
}

// Reads with pread from offset 0, which leaves the file position alone, so the same descriptor can
// be asked again and again. The results are written only when both numbers were found.
BOOL FbStandInReadPanAt(int fd, U32 *pYOffset, U32 *pPans)
{
    // One byte more than the record, for the zero that sscanf needs.
    char text[kPanRecordSize + 1];
    const ssize_t n = pread(fd, text, kPanRecordSize, 0);
    unsigned long y = 0, pans = 0;
    if (n <= 0)
        return FALSE;
    text[n] = '\0';
    if (sscanf(text, "%lu %lu", &y, &pans) != 2)
        return FALSE;
    *pYOffset = static_cast<U32>(y);
    *pPans = static_cast<U32>(pans);
    return TRUE;
}

namespace {

// v right-aligned in the ten characters at out, as "%10u" writes it.
void putField(char *out, U32 v)
{
    // Fills from the right: 240 puts '0', '4', '2' in columns 9, 8, 7 and spaces before them. The
    // test for column 9 makes 0 show as one digit; the largest U32 has exactly ten.
    for (int i = 9; i >= 0; --i) {
        out[i] = v != 0 || i == 9 ? static_cast<char>('0' + v % 10) : ' ';
        v /= 10;
    }
}

}  // namespace

// The fixed width makes each record cover the former one completely, so the file needs no
// truncating. A short write counts as a failure.
BOOL FbStandInWritePan(int fd, U32 yOffset, U32 pans)
{
    // "%10u %10u\n"
    char rec[kPanRecordSize];
    static_assert(kPanRecordSize == 22, "two fields of ten, a space and the line end");
    putField(rec, yOffset);
    rec[10] = ' ';
    putField(rec + 11, pans);
    rec[21] = '\n';
    // in place and in one write, so a reader never finds the file empty
    return pwrite(fd, rec, kPanRecordSize, 0) == kPanRecordSize ? TRUE : FALSE;
}

// Joins settings and last pan to find the shown rows, then reads them. Width and height are set
// only on success, but the pixel vector may already be resized or partly filled when a read fails.
BOOL FbStandInReadShown(const std::string &root, std::vector<U16> *pPixels, U32 *pWidth, U32 *pHeight,
                        std::string *err)
{
    std::string e;
    FbStandInInfo info;
    U32 yOffset = 0, pans = 0;
    if (!FbStandInReadInfo(root, &info, &e) || !FbStandInReadPan(root, &yOffset, &pans, &e)) {
        if (err)
            *err = e;
        return FALSE;
    }
    const std::string path = pathIn(root, FB_STANDIN_PIXELS);
    // Besides refusing other formats, this keeps the width from being 0, which would divide by
    // zero in the row message below.
    if (info.bitsPerPixel != 16 || info.xres == 0 || info.yres == 0 || info.lineLength < info.xres * 2) {
        if (err)
            *err = path + ": not a 16-bit screen (" + std::to_string(info.xres) + "x" + std::to_string(info.yres) +
                   ", " + std::to_string(info.bitsPerPixel) + " bpp)";
        return FALSE;
    }
    int fd = OpenRegularFile(path.c_str(), O_RDONLY);
    if (fd < 0) {
        if (err)
            *err = errnoText(path);
        return FALSE;
    }
    pPixels->resize(static_cast<size_t>(info.xres) * info.yres);  // every pixel is read into
    BOOL ok = TRUE;
    // rows without padding come in one read (a live view reads every frame)
    const bool isPacked = info.lineLength == info.xres * 2;
    // With padded lines each row is read alone, so the padding never reaches the pixel vector,
    // which holds rows without gaps.
    const U32 rowsPerRead = isPacked ? info.yres : 1;
    for (U32 y = 0; y < info.yres && ok; y += rowsPerRead) {
        // A pan to row 240 with lines of 640 bytes starts at byte 153600, the second buffer of the
        // default screen.
        const off_t at = static_cast<off_t>(yOffset + y) * info.lineLength;
        const size_t bytes = static_cast<size_t>(info.xres) * 2 * rowsPerRead;
        ssize_t n = pread(fd, pPixels->data() + static_cast<size_t>(y) * info.xres, bytes, at);
        if (n != static_cast<ssize_t>(bytes)) {
            // The row named is the first incomplete one: 64000 bytes read at 640 a row are 100
            // whole rows, so a pan offset of 240 gives row 340. The text is made before close,
            // which could change errno.
            if (err)
                *err = n < 0 ? errnoText(path) : path + ": too short for row " +
                                   std::to_string(yOffset + y + static_cast<size_t>(n) / (info.xres * 2));
            ok = FALSE;
        }
    }
    close(fd);
    if (ok) {
        *pWidth = info.xres;
        *pHeight = info.yres;
    }
    return ok;
}
