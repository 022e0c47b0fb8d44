// The page's icon, drawn here from a few shapes: a dial gauge (a ring open
// at the bottom, its last stretch red, an amber needle) on a dark rounded
// square, the dashboard's own face. Each pixel is 4 x 4 samples, each
// sample takes the colour of the topmost shape it falls in; the sizes go
// into one .ico file as 32-bit BMP images with alpha (and the AND mask
// the format wants beside them).
//
//   .ico: ICONDIR (6 bytes), an ICONDIRENTRY (16 bytes) a size, then each
//         image: BITMAPINFOHEADER (40 bytes, height doubled for the mask),
//         BGRA rows bottom-up, 1-bit mask rows bottom-up (4-byte aligned).
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "view.h"

namespace {

// ---- constants -------------------------------------------------------------------

constexpr std::array<unsigned, 2> kSizes = {16, 32};
constexpr unsigned kSamples = 4;  // a side of a pixel

// Shapes in a square of side 1, y downwards.
constexpr double kCorner = 0.2;                 // of the rounded square
constexpr double kCx = 0.5, kCy = 0.54;         // the dial's centre
constexpr double kRingIn = 0.29, kRingOut = 0.41;
constexpr double kSweepFrom = 225, kSweepTo = -45;  // degrees, anticlockwise from east, y up
constexpr double kRedFrom = 15;                 // the red stretch: kRedFrom down to kSweepTo
constexpr double kNeedleAt = 50;                // the needle's angle
constexpr double kNeedleLength = 0.36, kNeedleHalfWidth = 0.05;
constexpr double kHub = 0.09;

struct RGB_T {
    U8 r, g, b;
};
constexpr RGB_T kFace = {0x22, 0x2b, 0x33};
constexpr RGB_T kRing = {0xd5, 0xdc, 0xe0};
constexpr RGB_T kRed = {0xe5, 0x39, 0x35};
constexpr RGB_T kNeedle = {0xff, 0xa7, 0x26};

// ---- helpers ---------------------------------------------------------------------

// The angle of (x, y) around the dial's centre, degrees in (-180, 180], y up.
double Angle(double x, double y)
{
    return std::atan2(kCy - y, x - kCx) * 180.0 / std::numbers::pi;
}

// a lies on the arc that runs anticlockwise from `to` to `from`.
bool InSweep(double a, double from, double to)
{
    return std::fmod(a - to + 720.0, 360.0) <= std::fmod(from - to + 720.0, 360.0);
}

bool InRoundedSquare(double x, double y)
{
    const double dx = std::max({kCorner - x, x - (1.0 - kCorner), 0.0});
    const double dy = std::max({kCorner - y, y - (1.0 - kCorner), 0.0});
    return x >= 0 && x <= 1 && y >= 0 && y <= 1 && dx * dx + dy * dy <= kCorner * kCorner;
}

// Within half-width of the segment from the centre to the needle's tip.
bool InNeedle(double x, double y)
{
    const double a = kNeedleAt * std::numbers::pi / 180.0;
    const double tx = std::cos(a) * kNeedleLength, ty = -std::sin(a) * kNeedleLength;
    const double px = x - kCx, py = y - kCy;
    const double t = std::clamp((px * tx + py * ty) / (tx * tx + ty * ty), 0.0, 1.0);
    const double ex = px - t * tx, ey = py - t * ty;
    return ex * ex + ey * ey <= kNeedleHalfWidth * kNeedleHalfWidth;
}

// The colour of the topmost shape at (x, y); false outside all.
bool ColourAt(double x, double y, RGB_T *pColour)
{
    if (!InRoundedSquare(x, y))
        return false;
    const double r = std::hypot(x - kCx, y - kCy);
    const double a = Angle(x, y);
    if (r <= kHub || InNeedle(x, y))
        *pColour = kNeedle;
    else if (r >= kRingIn && r <= kRingOut && InSweep(a, kRedFrom, kSweepTo))
        *pColour = kRed;
    else if (r >= kRingIn && r <= kRingOut && InSweep(a, kSweepFrom, kSweepTo))
        *pColour = kRing;
    else
        *pColour = kFace;
    return true;
}

void Put16(std::vector<U8> &out, unsigned v)
{
    out.push_back((U8)v);
    out.push_back((U8)(v >> 8));
}

void Put32(std::vector<U8> &out, unsigned v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One image of side n: BITMAPINFOHEADER, BGRA rows and mask rows, bottom-up.
std::vector<U8> Bitmap(unsigned n)
{
    const unsigned maskRow = (n + 31) / 32 * 4;
    std::vector<U8> out;
    Put32(out, 40);
    Put32(out, n);
    Put32(out, 2 * n);  // the colour rows and the mask's
    Put16(out, 1);      // planes
    Put16(out, 32);     // bits a pixel
    Put32(out, 0);      // no compression
    Put32(out, n * n * 4 + maskRow * n);
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);  // resolution, palette
    std::vector<U8> mask((size_t)maskRow * n, 0);
    for (unsigned row = 0; row < n; ++row) {
        const unsigned y = n - 1 - row;
        for (unsigned x = 0; x < n; ++x) {
            unsigned r = 0, g = 0, b = 0, hits = 0;
            for (unsigned sy = 0; sy < kSamples; ++sy)
                for (unsigned sx = 0; sx < kSamples; ++sx) {
                    RGB_T c;
                    if (ColourAt((x + (sx + 0.5) / kSamples) / n, (y + (sy + 0.5) / kSamples) / n, &c)) {
                        r += c.r;
                        g += c.g;
                        b += c.b;
                        ++hits;
                    }
                }
            const unsigned div = hits > 0 ? hits : 1;
            out.push_back((U8)(b / div));
            out.push_back((U8)(g / div));
            out.push_back((U8)(r / div));
            out.push_back((U8)(hits * 255 / (kSamples * kSamples)));
            if (hits == 0)
                mask[(size_t)row * maskRow + x / 8] |= (U8)(0x80 >> (x % 8));
        }
    }
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

}  // namespace

const std::vector<U8> &ViewIcon(void)
{
    static const std::vector<U8> icon = [] {
        std::vector<U8> out;
        Put16(out, 0);  // reserved
        Put16(out, 1);  // an icon
        Put16(out, (unsigned)kSizes.size());
        std::vector<U8> images;
        unsigned offset = 6 + 16 * (unsigned)kSizes.size();
        for (unsigned n : kSizes) {
            const std::vector<U8> bmp = Bitmap(n);
            out.push_back((U8)n);
            out.push_back((U8)n);
            out.push_back(0);  // no palette
            out.push_back(0);
            Put16(out, 1);
            Put16(out, 32);
            Put32(out, (unsigned)bmp.size());
            Put32(out, offset);
            offset += (unsigned)bmp.size();
            images.insert(images.end(), bmp.begin(), bmp.end());
        }
        out.insert(out.end(), images.begin(), images.end());
        return out;
    }();
    return icon;
}
