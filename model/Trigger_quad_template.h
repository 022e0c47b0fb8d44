// The quad needle tile: one template for every needle gauge of the quad
// screen, drawn into the 160 x 120 slot whose top-left corner is
// (RAMVariables.arg_x, RAMVariables.arg_y).
//
// A tile is a row of QUAD_NEEDLE_T: the block outputs it reads, its running
// minimum, and the three drawing parameters that differ between tiles. The
// rows are in Trigger_quad_tiles.cpp.
//
// Geometry, relative to the origin (x0, y0) = (arg_x + 4, arg_y + 2):
//   position a = (q - m) x 72 / (M - m) + 4, then 80 above 80 and 0 for
//   a <= 0 or NaN; m lies at 4, M at 76
//   pivot (x0 + 68, y0 + 105); tip floor of pivot + 98 (cos r, sin r),
//   r = (a - 130) x 0.01745
//     a  0 -> (5, 29)    a  4 -> (10, 25)   a 40 -> (68, 7)
//     a 76 -> (125, 25)  a 80 -> (131, 29)
// The value needle is 0xFFE0 for m <= V <= M, else 0xF800 (NaN too).
#pragma once

#include "Torvyn_Kolvar_V5z.h"
#include "freetype_api.h"
#include "line.h"
#include "outimage.h"
#include "platform_types.h"

struct QUAD_NEEDLE_T {
    const char *name;       // the trigger's name without "Trigger_quad_"
    void (*trigger)(void);  // the tile's trigger
    uint16_T code;          // gauge code (type 0): index in the quad selection

    // Needle data. A null peak or target is the constant 0.0.
    real_T BlockIO_Torvyn_Kolvar_V5z::*value;
    real_T BlockIO_Torvyn_Kolvar_V5z::*minimum;
    real_T BlockIO_Torvyn_Kolvar_V5z::*maximum;
    uint8_T BlockIO_Torvyn_Kolvar_V5z::*decimals;  // of the three scale texts
    real_T BlockIO_Torvyn_Kolvar_V5z::*peak;
    real_T BlockIO_Torvyn_Kolvar_V5z::*target;
    real_T D_Work_Torvyn_Kolvar_V5z::*state;  // running minimum S

    // Texts; a null one is the empty literal.
    string BlockIO_Torvyn_Kolvar_V5z::*title;
    string BlockIO_Torvyn_Kolvar_V5z::*unit;
    string BlockIO_Torvyn_Kolvar_V5z::*rightLabel;
    string BlockIO_Torvyn_Kolvar_V5z::*leftLabel;
    string BlockIO_Torvyn_Kolvar_V5z::*rightPeak;
    string BlockIO_Torvyn_Kolvar_V5z::*leftPeak;
    string BlockIO_Torvyn_Kolvar_V5z::*valueText;

    // The 48 x 36 icon; null: none.
    image BlockIO_Torvyn_Kolvar_V5z::*icon;

    // The drawing parameters that differ between tiles.
    THICKNESS_T minimumThickness;
    U32 peakOpacity;
    U32 targetOpacity;
};

// The tile's own texts of the scale: minimum, maximum, middle, each written
// with the limit size - 1, so at most 10 characters.
constexpr unsigned QUAD_SCALE_TEXT_SIZE = 12;
struct QUAD_SCALE_TEXTS_T {
    char text[3][QUAD_SCALE_TEXT_SIZE];
};

// Draws the tile at (arg_x, arg_y) and moves its running minimum: face and
// icon, scale texts, the four needles with their band clears, the texts;
// then S := W. The caller tests the tile's enable flag.
void QuadNeedleDraw(const QUAD_NEEDLE_T &tile, QUAD_SCALE_TEXTS_T &scale);

// Where and how the tile draws its icon, title and unit: the quad tiles'
// QUAD_NEEDLE_STYLE (icon ALPHA_OVERWRITE; title (68, 58) centre, top; unit
// (105, 95) left, centre; both 0xFFFF on layer 1), or another one for a
// gauge that carries the tile inside a larger face.
struct QUAD_CAPTION_T {
    S32 dx, dy;  // from the origin
    FTF_HORIZONTAL_ALIGNMENT_T hAlign;
    FTF_VERTICAL_ALIGNMENT_T vAlign;
    U16 colour;
    LAYER_T layer;
};
struct QUAD_NEEDLE_STYLE_T {
    ALPHACONTROL_T iconAlpha;
    QUAD_CAPTION_T title;  // size 12
    QUAD_CAPTION_T unit;   // size 14
};
extern const QUAD_NEEDLE_STYLE_T QUAD_NEEDLE_STYLE;

// QuadNeedleDraw with the origin (x0, y0) itself (the quad tile's is
// (arg_x + 4, arg_y + 2)) and the style.
void QuadNeedleDrawAt(const QUAD_NEEDLE_T &tile, QUAD_SCALE_TEXTS_T &scale, S32 x0, S32 y0,
                      const QUAD_NEEDLE_STYLE_T &style);

// Needle position of q on the scale m..M, 0..80 (sweep 72.0).
//   (m, m, M) -> 4   (M, m, M) -> 76   (NaN, ..) -> 0   (5, 5, 5) -> 0   (6, 5, 5) -> 80
real_T QuadNeedlePosition(real_T q, real_T m, real_T M);

// A coordinate worked out in double precision as a signed 32-bit number:
// truncated toward zero, wrapped modulo 2^32; NaN and infinities give 0.
S32 QuadCoordinate(real_T c);

// Tip of the needle at position a for the origin (x0, y0).
void QuadNeedleTip(S32 x0, S32 y0, real_T a, S32 *x, S32 *y);

// Colour of the value needle.
U16 QuadNeedleValueColour(real_T v, real_T m, real_T M);
