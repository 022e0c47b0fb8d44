// The gauges' drawing calls as a list: while a GaugeRecorder lives, every
// call a gauge trigger makes through gauge_draw.h is recorded (and nothing
// is drawn); the graphics engine's calls come back when it goes.
//
//   GaugeRecorder rec;
//   Trigger_quad_MAP();
//   EXPECT_EQ(rec.Lines().back().colour, 0xFFE0);
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "gauge_draw.h"

struct GaugeCall {
    enum Kind { IMAGE, LINE, FILL, TEXT, ERASE, BLEND } kind = IMAGE;  // FILL opaque, BLEND at an opacity
    U32 element = 0;
    S32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a line's ends, a fill's corners, an image's or text's anchor in x1, y1
    const void *image = nullptr;
    std::string text;
    U32 font = 0, size = 0, hAlign = 0, vAlign = 0, spacing = 0;
    U32 thickness = 0, style = 0, alpha = 0;
    U16 colour = 0;
    U32 opacity = 0;
    U32 layer = 0;
};
void PrintTo(const GaugeCall &call, std::ostream *os);

class GaugeRecorder {
  public:
    GaugeRecorder();
    ~GaugeRecorder();
    GaugeRecorder(const GaugeRecorder &) = delete;
    GaugeRecorder &operator=(const GaugeRecorder &) = delete;

    const std::vector<GaugeCall> &Calls() const;
    std::vector<GaugeCall> Of(GaugeCall::Kind kind) const;
    std::vector<GaugeCall> Lines() const { return Of(GaugeCall::LINE); }
    std::vector<GaugeCall> Texts() const { return Of(GaugeCall::TEXT); }
    void Clear();
};
