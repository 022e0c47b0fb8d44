// The two drawing layers, the colour format and key colour, the opacity
// rule, rectangles, and the dirty-rectangle tracker that tells the merge
// which parts of the screen changed.
#pragma once

#include "lcdc_drv.h"
#include "platform_types.h"

// ---- screen geometry --------------------------------------------------------
#define SCREEN_WIDTH gScreenWidth
#define SCREEN_HEIGHT gScreenHeight
#define SCREEN_MAX_X (gScreenWidth - 1)
#define SCREEN_MAX_Y (gScreenHeight - 1)
#define MAX_SCREEN_WIDTH 800
#define MAX_SCREEN_HEIGHT 480
#define MAX_BUTTON_BAR_HEIGHT gScreenHeight
#define VIRTUAL_SCREEN_WIDTH gScreenWidth
#define VIRTUAL_SCREEN_HEIGHT (gScreenHeight + MAX_BUTTON_BAR_HEIGHT)
#define VIRTUAL_SCREEN_MAX_X (VIRTUAL_SCREEN_WIDTH - 1)
#define VIRTUAL_SCREEN_MAX_Y (VIRTUAL_SCREEN_HEIGHT - 1)
// pixels of one layer, sized for the largest screen with its key-bar rows
#define LAYER_SIZE_PIXELS (MAX_SCREEN_WIDTH * MAX_SCREEN_HEIGHT * 2)
#define NB_BYTES_PER_PIXEL 2
#define NB_PIXEL_PER_32BITS 2

// ---- colours: RGB 5-6-5 -------------------------------------------------------
#define RGB_PIXEL_RED_MASK 0xF800
#define RGB_PIXEL_GREEN_MASK 0x07E0
#define RGB_PIXEL_BLUE_MASK 0x001F
// From 8-bit components: MAKERGB565(255, 0, 0) = 0xF800, (0, 0, 128) = 0x0010
#define MAKERGB565(R, G, B) \
    ((U16)((((U32)(R) << 8) & 0xF800) | (((U32)(G) << 3) & 0x07E0) | (((U32)(B) >> 3) & 0x001F)))
// Channel values: red 0..31, green 0..63, blue 0..31
#define RGB_GET_RED(p) (((U32)(p) & RGB_PIXEL_RED_MASK) >> 11)
#define RGB_GET_GREEN(p) (((U32)(p) & RGB_PIXEL_GREEN_MASK) >> 5)
#define RGB_GET_BLUE(p) ((U32)(p) & RGB_PIXEL_BLUE_MASK)
// Pixel p with one channel replaced by v (red 0..31, green 0..63, blue 0..31)
#define RGB_SET_RED(p, v) ((U16)(((U32)(p) & ~RGB_PIXEL_RED_MASK) | (((U32)(v) << 11) & RGB_PIXEL_RED_MASK)))
#define RGB_SET_GREEN(p, v) ((U16)(((U32)(p) & ~RGB_PIXEL_GREEN_MASK) | (((U32)(v) << 5) & RGB_PIXEL_GREEN_MASK)))
#define RGB_SET_BLUE(p, v) ((U16)(((U32)(p) & ~RGB_PIXEL_BLUE_MASK) | ((U32)(v) & RGB_PIXEL_BLUE_MASK)))

#define BLACK MAKERGB565(0, 0, 0)
#define WHITE MAKERGB565(255, 255, 255)
#define RED MAKERGB565(255, 0, 0)
#define GREEN MAKERGB565(0, 255, 0)
#define BLUE MAKERGB565(0, 0, 255)
#define YELLOW MAKERGB565(255, 255, 0)
#define CYAN MAKERGB565(0, 255, 255)
#define MAGENTA MAKERGB565(255, 0, 255)
#define NAVY MAKERGB565(0, 0, 128)
#define MAROON MAKERGB565(128, 0, 0)
#define PURPLE MAKERGB565(128, 0, 128)
#define OLIVE MAKERGB565(128, 128, 0)
#define DARK_GREEN MAKERGB565(0, 128, 0)
#define DARK_CYAN MAKERGB565(0, 128, 128)
#define LIGHT_GRAY MAKERGB565(192, 192, 192)
#define DARK_GRAY MAKERGB565(128, 128, 128)
#define DARKER_GRAY MAKERGB565(66, 66, 66)
#define MENU_COLOR ((U16)0x02AC)
#define MENU_GRAY ((U16)0x5B2C)
#define MENU_LIGHT_BLUE ((U16)0xC6BB)
#define MENU_DARK_BLUE BLUE
#define MENU_COLOR_REVERSE YELLOW
#define BACKLIGHT_BAR ((U16)0x001F)
#define KEYLIGHT_BAR ((U16)0x07FF)
// The key colour: a layer-2 pixel of this value is transparent.
#define ALPHA_COLOR WHITE
// White that is seen on layer 2.
#define WHITE_TEXT ((U16)0xFFFE)

// ---- layers -------------------------------------------------------------------
// Target of a drawing call: 1 is the back layer, every other value the front.
enum LAYER_T : S32 {
    LAYER1 = 1,
    LAYER_BACK = 1,
    LAYER2 = 2,
    LAYER_FRONT = 2,
};

// Two virtual screens of W columns by 2H rows, row stride W: pixel (x, y) is
// element y * W + x. Rows 0..H-1 are the screen, rows H..2H-1 the key bar.
// Layer 2 is transparent where it holds ALPHA_COLOR. Zero at process start.
extern U16 Layer1Buffer[LAYER_SIZE_PIXELS];
extern U16 Layer2Buffer[LAYER_SIZE_PIXELS];

// ---- rectangles ---------------------------------------------------------------
// Inclusive corners: (0, 0, 0, 0) is one pixel; Right < Left or Bottom < Top
// holds none.
typedef struct _tagGFX_RECT {
    S32 Left;
    S32 Top;
    S32 Right;
    S32 Bottom;
} GFX_RECT_T;

// TRUE when the two rectangles share at least one pixel.
//   (0,0,10,10) and (10,10,20,20): TRUE; (0,0,10,10) and (11,0,20,10): FALSE
BOOL GfxRectDoesIntersect(const GFX_RECT_T *a, const GFX_RECT_T *b);
// Grows a to the bounding box of a and b; returns a.
GFX_RECT_T *GfxRectUnion(GFX_RECT_T *a, const GFX_RECT_T *b);

// ---- opacity ------------------------------------------------------------------
// Entry [a][v] = (a * v) >> 8 for alpha a 0..255 and channel value v 0..63.
extern const U8 ALPHABLEND_LOOKUP_TABLE[256][64];

// Channels of src over dst at alpha 0..255: T[a][src] + T[255 - a][dst].
//   white over white at alpha 252 (99 %): red 30, green 62, blue 30
inline U16 AlphaBlendComponents(U16 dst, U32 srcRed, U32 srcGreen, U32 srcBlue, U32 alpha)
{
    const U8(*t)[64] = ALPHABLEND_LOOKUP_TABLE;
    const U32 a = alpha & 0xFF;
    const U32 b = 255 - a;
    const U32 r = t[a][srcRed & 0x1F] + t[b][RGB_GET_RED(dst)];
    const U32 g = t[a][srcGreen & 0x3F] + t[b][RGB_GET_GREEN(dst)];
    const U32 bl = t[a][srcBlue & 0x1F] + t[b][RGB_GET_BLUE(dst)];
    return (U16)(((r << 11) & 0xF800) | ((g << 5) & 0x07E0) | (bl & 0x001F));
}

inline U16 AlphaBlendPixel(U16 dst, U16 src, U32 alpha)
{
    return AlphaBlendComponents(dst, RGB_GET_RED(src), RGB_GET_GREEN(src), RGB_GET_BLUE(src), alpha);
}

// The colour's side of AlphaBlendComponents for every alpha, packed as a
// pixel: terms[a] = T[a][red] << 11 | T[a][green] << 5 | T[a][blue].
void AlphaBlendSourceTerms(U16 colour, U16 terms[256]);
// AlphaBlendComponents(dst, channels of the colour, alpha) from the
// colour's terms. The two terms of a channel never sum past its field
// (T[a][v] + T[255 - a][w] <= 31 * 255 / 256), so the packed terms add.
inline U16 AlphaBlendWithTerms(U16 dst, const U16 terms[256], U32 alpha)
{
    const U32 a = alpha & 0xFF;
    const U8 *t = ALPHABLEND_LOOKUP_TABLE[255 - a];
    return (U16)(terms[a] + ((U32)t[RGB_GET_RED(dst)] << 11) + ((U32)t[RGB_GET_GREEN(dst)] << 5) +
                 t[RGB_GET_BLUE(dst)]);
}

// Alpha of an opacity percentage of 1..99: 2 for 1 %, 127 for 50 %, 252 for 99 %.
inline U32 OpacityToAlpha(U32 opacity)
{
    return opacity * 255 / 100;
}

// Blend the pixel *pSrc, or a colour given as channel values, into *pDest.
#define ALPHABLEND_PIXEL(pDest, pSrc, alphaVal) \
    (*(pDest) = AlphaBlendPixel(*(pDest), *(pSrc), (U32)(alphaVal)))
#define ALPHABLEND_COMPONENTS(pDest, srcRed, srcGreen, srcBlue, alphaVal) \
    (*(pDest) = AlphaBlendComponents(*(pDest), (U32)(srcRed), (U32)(srcGreen), (U32)(srcBlue), (U32)(alphaVal)))

// ---- dirty rectangles -----------------------------------------------------------
// One changed rectangle of one frame buffer's list.
typedef struct _tagDIRTYRECT {
    S32 Left;
    S32 Top;
    S32 Right;
    S32 Bottom;
    struct _tagDIRTYRECT *pNext;  // next record of the same list, or null
} DIRTYRECT_T;

// Records in the pool: each change takes one per frame buffer (three).
constexpr unsigned DIRTYRECT_POOL_SIZE = 18000;
constexpr unsigned DIRTYRECT_LIST_COUNT = 3;
// More records than this in a list are merged into their bounding box.
constexpr unsigned DIRTYRECT_FIXUP_LIMIT = 1000;

// Every call below first initialises the tracker when it is not yet; all but
// DirtyRectInit, DirtyRectEnable, DirtyRectIsEnabled and
// DirtyRectIsDebugEnabled do nothing while tracking is disabled.
void DirtyRectInit(void);

// Marks a rectangle changed in all three lists, clamped to the screen
// (x to 0..W-1, y to 0..H-1); an empty rectangle after the clamp records
// nothing. When the pool runs out, the list that misses the rectangle gets
// the whole screen instead, so no buffer keeps stale pixels.
//   (-5, -5, 10, 10) -> (0, 0, 10, 10); (10, 10, 5, 20) -> nothing;
//   (0, H, W-1, 2H-1) -> nothing
void DirtyRectAdd(S32 left, S32 top, S32 right, S32 bottom);
void DirtyRectAddFromRect(const GFX_RECT_T *pRect);

// Merges the overlapping rectangles of the current list; rectangles that
// only touch edge to edge stay apart. A list of more than
// DIRTYRECT_FIXUP_LIMIT records becomes their bounding box.
//   (0,0,5,5) (20,0,25,5) (4,0,21,5), any order -> (0,0,25,5)
void DirtyRectFixup(void);

// First record of the current list (follow pNext); null when tracking is
// disabled or the list is empty.
DIRTYRECT_T *DirtyRectGetFirst(void);

// Frees the current list and moves on to the next buffer's list.
void DirtyRectFlip(void);

BOOL DirtyRectIsEnabled(void);
void DirtyRectEnable(BOOL enable);
BOOL DirtyRectIsDebugEnabled(void);
// While tracking is enabled: sets the debug flag; clearing it marks the whole
// screen dirty.
void DirtyRectDebugEnable(BOOL enable);
