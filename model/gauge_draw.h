// The drawing calls of the gauge triggers.
//
// Every gauge draws through this table instead of calling the graphics
// engine by name, so a test can record the calls a trigger makes. The table
// starts as the engine's own calls; GaugeDrawSet(&recorder) replaces them and
// GaugeDrawSet(nullptr) puts the engine's back.
#pragma once

#include "dirtyrect.h"
#include "freetype_api.h"
#include "line.h"
#include "outimage.h"
#include "Torvyn_Kolvar_V5z_types.h"
#include "platform_types.h"
#include "ttfonts.h"

struct GAUGE_DRAW_T {
    void (*outimageExEle)(U32 elementId, S32 destLeftX, S32 destTopY, const void *pSrcBitmap, U32 opacity,
                          ALPHACONTROL_T alphaControl, LAYER_T layer);
    void (*lineExEle)(U32 elementId, S32 x1, S32 y1, S32 x2, S32 y2, THICKNESS_T thickness, LINESTYLE_T style,
                      U16 rgbColour, U32 opacity, LAYER_T layer);
    void (*blockclearExEle)(U32 elementId, S32 x1, S32 y1, S32 x2, S32 y2, U16 rgbColour, LAYER_T layer);
    void (*outtextxyExEle)(U32 elementId, S32 x, S32 y, const char *str, FONT_INDEX_T fontIndex, U32 font_size,
                           FTF_HORIZONTAL_ALIGNMENT_T hAlign, FTF_VERTICAL_ALIGNMENT_T vAlign, U32 spacing, U16 colour,
                           U32 opacity, LAYER_T layer);
    void (*ElementFillPrevRect)(U32 elementId, U16 colour, LAYER_T layer);
    void (*blockfillExEle)(U32 elementId, S32 x1, S32 y1, S32 x2, S32 y2, U16 rgbColour, U32 opacity,
                           LAYER_T layer);
};

// The calls in force.
const GAUGE_DRAW_T &GaugeDraw(void);

// Replaces the calls (nullptr: the graphics engine's again). The table must
// outlive its use; main thread only, between passes.
void GaugeDrawSet(const GAUGE_DRAW_T *calls);

// The characters of a text member as a gauge draws them: "" for a null
// descriptor or buffer; a buffer that holds no terminator (its writers keep
// the last byte 0, so only a broken descriptor does) is drawn from a bounded
// copy of its first size - 1 characters, at most GAUGE_TEXT_MAX.
constexpr unsigned GAUGE_TEXT_MAX = 255;
class GaugeText {
  public:
    explicit GaugeText(const S_String *s);
    GaugeText(const GaugeText &) = delete;
    GaugeText &operator=(const GaugeText &) = delete;
    const char *c_str() const { return m_chars; }

  private:
    const char *m_chars;
    char m_copy[GAUGE_TEXT_MAX + 1];
};
