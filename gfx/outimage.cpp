// Drawing the built-in images: whole, a part, rotated.
#include "outimage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "draw_pixel.h"
#include "spans.h"

namespace {

// Draws images into a layer by two separate paths. The whole-image and part-image calls read the
// header, then give DrawImageRect a source rectangle held inside the image; it clips that to the
// layer, marks the box and leaves DrawBlit to store, key or blend row by row. The rotating call
// shares only the header check: it maps the image corners to find a box on the layer, walks that
// box's pixels back into the image, and marks after writing.
constexpr double DEG2RADFACTOR = 0.0174532925;
constexpr U16 KEY = ALPHA_COLOR;

// Header fields of a usable image, or false for a null image, a layer count
// other than 0 or an empty size.
bool ImageSize(const void *pSrcBitmap, S64 *pWidth, S64 *pHeight)
{
    if (pSrcBitmap == nullptr)
        return false;
    const BITMAPA *pHeader = static_cast<const BITMAPA *>(pSrcBitmap);
    if (pHeader->nb_layer != 0 || pHeader->x == 0 || pHeader->y == 0)
        return false;
    *pWidth = pHeader->x;
    *pHeight = pHeader->y;
    return true;
}

// What to copy: layer rectangle (inclusive, inside the layer) and the image
// pixel that lands on its top-left corner.
struct Blit {
    const U16 *pixels;  // image pixels
    S64 stride;         // image width
    S64 srcLeft, srcTop;
    S32 left, top, right, bottom;
};

// Does no clipping itself: the rectangle must lie inside the layer with right >= left, as the row
// length is turned into an unsigned count.
void DrawBlit(const draw::Area &area, const Blit &blit, U32 opacity, ALPHACONTROL_T alphaControl, LAYER_T layer)
{
    U16 *const pixels = draw::LayerPixels(layer);
    const bool front = layer != LAYER1;
    const bool overwrite = alphaControl == ALPHA_OVERWRITE;
    const size_t count = static_cast<size_t>(blit.right - blit.left + 1);
    const U32 a = OpacityToAlpha(opacity);

    for (S32 y = blit.top; y <= blit.bottom; ++y) {
        // For a 48 pixel wide image drawn at (-10, -5), srcLeft is 10 and srcTop 5, so the first
        // row is read from pixel 5 * 48 + 10 = 250.
        const U16 *src = blit.pixels + (blit.srcTop + (y - blit.top)) * blit.stride + blit.srcLeft;
        const size_t row = draw::PixelIndex(area, blit.left, y);
        U16 *dst = pixels + row;
        if (opacity >= 100) {
            if (overwrite) {
                std::memcpy(dst, src, count * sizeof(U16));
            } else {
                SpanKeyed(dst, src, KEY, count);
            }
            continue;
        }
        // The same index finds the pixel in both layers, so this is the layer 1 pixel lying under
        // dst.
        const U16 *back = Layer1Buffer + row;
        for (size_t i = 0; i < count; ++i) {
            const U16 s = src[i];
            if (s == KEY) {
                if (!overwrite)
                    continue;
                // On the front layer the key means see-through, so it is stored unblended. On
                // layer 1 it falls through and is blended as the colour white.
                if (front) {
                    dst[i] = KEY;
                    continue;
                }
            }
            // A key pixel on the front layer shows layer 1, so the blend starts from that pixel;
            // starting from the key itself would mix white into the result.
            const U16 d = front && dst[i] == KEY ? back[i] : dst[i];
            dst[i] = AlphaBlendPixel(d, s, a);
        }
    }
}

// Clips the source rectangle srcLeft..srcRight x srcTop..srcBottom (inside
// the image, maybe inverted) drawn at (destLeftX, destTopY), marks it and
// draws it.
void DrawImageRect(U32 elementId, S32 destLeftX, S32 destTopY, const void *pSrcBitmap, S64 width, S64 srcLeft,
                   S64 srcTop, S64 srcRight, S64 srcBottom, U32 opacity, ALPHACONTROL_T alphaControl, LAYER_T layer)
{
    draw::Area area;
    if (!draw::DrawArea(&area))
        return;
    // Negative positions shift the source; a source that shifts past its
    // last column or row lies wholly left of or above the layer.
    S64 left = destLeftX, top = destTopY;
    // At left = -10 the source starts 10 columns further in and the drawing at column 0. The
    // 64-bit values keep this from overflowing even for the lowest S32 position.
    if (left < 0) {
        srcLeft -= left;
        left = 0;
    }
    if (top < 0) {
        srcTop -= top;
        top = 0;
    }
    // Also stops a source rectangle that was inverted from the start, before anything is marked.
    if (srcLeft > srcRight || srcTop > srcBottom)
        return;

    Blit blit;
    blit.pixels = BitmapPixels(pSrcBitmap);
    blit.stride = width;
    blit.srcLeft = srcLeft;
    blit.srcTop = srcTop;
    blit.left = static_cast<S32>(left);
    blit.top = static_cast<S32>(top);
    blit.right = static_cast<S32>(draw::Clamp64(left + (srcRight - srcLeft), 0, area.w - 1));
    blit.bottom = static_cast<S32>(draw::Clamp64(top + (srcBottom - srcTop), 0, area.h - 1));

    draw::MarkBox(elementId, blit.left, blit.top, blit.right, blit.bottom);
    // An image starting beyond the right or bottom edge has right or bottom clamped to less than
    // left or top. With a width of 480 and left = 500, right is 479, and DrawBlit's count of -20
    // would become a huge size_t.
    if (opacity == 0 || blit.left >= area.w || blit.top >= area.h)
        return;
    DrawBlit(area, blit, opacity, alphaControl, layer);
}

S64 Min4(S64 a, S64 b, S64 c, S64 d)
{
    return std::min(std::min(a, b), std::min(c, d));
}

S64 Max4(S64 a, S64 b, S64 c, S64 d)
{
    return std::max(std::max(a, b), std::max(c, d));
}

}  // namespace

void outimageExEle(U32 elementId, S32 destLeftX, S32 destTopY, const void *pSrcBitmap, U32 opacity,
                   ALPHACONTROL_T alphaControl, LAYER_T layer)
{
    S64 width, height;
    if (!ImageSize(pSrcBitmap, &width, &height))
        return;
    DrawImageRect(elementId, destLeftX, destTopY, pSrcBitmap, width, 0, 0, width - 1, height - 1, opacity,
                  alphaControl, layer);
}

void outimageareaEle(U32 elementId, S32 destLeftX, S32 destTopY, const void *pSrcBitmap, S32 srcLeftX, S32 srcTopY,
                     S32 srcRightX, S32 srcBottomY, U32 opacity, ALPHACONTROL_T alphaControl, LAYER_T layer)
{
    S64 width, height;
    if (!ImageSize(pSrcBitmap, &width, &height))
        return;
    // Each coordinate is clamped on its own, so a rectangle wholly outside is not empty: columns
    // 60..70 of a 48 pixel wide image become 47..47 and draw the last column.
    DrawImageRect(elementId, destLeftX, destTopY, pSrcBitmap, width, draw::Clamp64(srcLeftX, 0, width - 1),
                  draw::Clamp64(srcTopY, 0, height - 1), draw::Clamp64(srcRightX, 0, width - 1),
                  draw::Clamp64(srcBottomY, 0, height - 1), opacity, alphaControl, layer);
}

void outimagerotateExEle(U32 elementId, const S32 *pPivot, const void *pSrcBitmap, S32 angleDeg, const S32 *pDestPos,
                         GFX_RECT_T *pOutRect, ALPHACONTROL_T alphaControl, LAYER_T layer)
{
    S64 width, height;
    draw::Area area;
    // These returns come before pOutRect is written, so the caller's rectangle keeps its old
    // contents.
    if (!ImageSize(pSrcBitmap, &width, &height) || pPivot == nullptr || pDestPos == nullptr ||
        !draw::DrawArea(&area))
        return;

    // 0..359; the same angle as subtracting or adding 360 until it fits
    S32 angle = angleDeg % 360;
    // The remainder keeps the sign of angleDeg: -90 stays -90 and becomes 270 here.
    if (angle < 0)
        angle += 360;
    const double radians = static_cast<float>(angle) * DEG2RADFACTOR;
    // Cosine and sine in 16.16, cut toward zero: 90 degrees gives c = 0 and s = 65536, 45 degrees
    // gives 46340 for both.
    const S64 c = static_cast<S32>(std::cos(radians) * 65536.0);
    const S64 s = static_cast<S32>(std::sin(radians) * 65536.0);

    // Corners relative to the pivot, mapped onto the layer in 16.16.
    const S64 px = pPivot[0], py = pPivot[1];
    const S64 dx = pDestPos[0], dy = pDestPos[1];
    const S64 x0 = -px, x1 = width - 1 - px, y0 = -py, y1 = height - 1 - py;
    const S64 fdx = dx * 65536, fdy = dy * 65536;
    const S64 cx[4] = {fdx + x0 * c - y0 * s, fdx + x1 * c - y0 * s, fdx + x0 * c - y1 * s, fdx + x1 * c - y1 * s};
    const S64 cy[4] = {fdy + x0 * s + y0 * c, fdy + x1 * s + y0 * c, fdy + x0 * s + y1 * c, fdy + x1 * s + y1 * c};

    // >> 16 of a negative value rounds toward minus infinity
    const S64 minX = std::max<S64>(0, Min4(cx[0], cx[1], cx[2], cx[3]) >> 16);
    // An image wholly left of the layer ends with minX = 0 and a negative maxX, which leaves the
    // column range empty.
    const S64 maxX = std::min<S64>(Max4(cx[0], cx[1], cx[2], cx[3]) >> 16, area.w - 1);
    const S64 minY = std::max<S64>(0, Min4(cy[0], cy[1], cy[2], cy[3]) >> 16);
    const S64 maxY = std::min<S64>(Max4(cy[0], cy[1], cy[2], cy[3]) >> 16, area.h - 1);

    U16 *const pixels = draw::LayerPixels(layer);
    const U16 *const src = BitmapPixels(pSrcBitmap);
    const bool invariant = alphaControl != ALPHA_OVERWRITE;
    // Without this test an empty column range would still form row pointers from a minX that may
    // lie outside the layer.
    if (minX <= maxX) {
        for (S64 y = maxY; y >= minY; --y) {
            // image point of (minX, y), stepped by (c, -s) per column
            S64 sx = px * 65536 + (minX - dx) * c + (y - dy) * s;
            // This is the inverse turn, so every layer pixel in the box gets its own lookup and no
            // holes appear. At 90 degrees one column to the right adds 0 to sx and takes 65536 off
            // sy, one image row up.
            S64 sy = py * 65536 - (minX - dx) * s + (y - dy) * c;
            U16 *dst = pixels + draw::PixelIndex(area, static_cast<S32>(minX), static_cast<S32>(y));
            for (S64 x = minX; x <= maxX; ++x, ++dst, sx += c, sy -= s) {
                const S64 ix = sx >> 16, iy = sy >> 16;
                // The box is larger than a slanted image, so its corners fall outside and are
                // skipped. As the shift rounds down, -0.5 becomes -1 and is rejected instead of
                // reading column 0.
                if (ix < 0 || ix >= width || iy < 0 || iy >= height)
                    continue;
                const U16 p = src[iy * width + ix];
                if (!(invariant && p == KEY))
                    *dst = p;
            }
        }
    }

    // Only the lower bound of the minimum and the upper bound of the maximum were clipped, so a
    // far-off destination can still exceed S32. Left > right or top > bottom in the result means
    // no pixel was written.
    const S32 left = draw::Sat32(minX), top = draw::Sat32(minY), right = draw::Sat32(maxX), bottom = draw::Sat32(maxY);
    draw::MarkBox(elementId, left, top, right, bottom);
    if (pOutRect != nullptr)
        *pOutRect = GFX_RECT_T{left, top, right, bottom};
}
