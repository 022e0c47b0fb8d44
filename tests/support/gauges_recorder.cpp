// The recorder of the gauges' drawing calls (see gauges_recorder.h).
#include "gauges_recorder.h"

namespace {

// The one list behind every recorder. It is at file scope because the drawing table takes plain
// functions, whose parameters carry no pointer back to a GaugeRecorder.
std::vector<GaugeCall> m_calls;

void recordImage(U32 element, S32 x, S32 y, const void *image, U32 opacity, ALPHACONTROL_T alpha, LAYER_T layer)
{
    // Each recorder function starts from a default GaugeCall, so fields the call has no argument
    // for stay zero and compare equal between two calls.
    GaugeCall c;
    c.kind = GaugeCall::IMAGE;
    c.element = element;
    c.x1 = x;
    c.y1 = y;
    c.image = image;
    c.opacity = opacity;
    c.alpha = alpha;
    c.layer = layer;
    m_calls.push_back(c);
}

void recordLine(U32 element, S32 x1, S32 y1, S32 x2, S32 y2, THICKNESS_T thickness, LINESTYLE_T style, U16 colour,
                U32 opacity, LAYER_T layer)
{
    GaugeCall c;
    c.kind = GaugeCall::LINE;
    c.element = element;
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    c.thickness = thickness;
    c.style = style;
    c.colour = colour;
    c.opacity = opacity;
    c.layer = layer;
    m_calls.push_back(c);
}

void recordFill(U32 element, S32 x1, S32 y1, S32 x2, S32 y2, U16 colour, LAYER_T layer)
{
    GaugeCall c;
    c.kind = GaugeCall::FILL;
    c.element = element;
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    c.colour = colour;
    c.layer = layer;
    m_calls.push_back(c);
}

void recordBlend(U32 element, S32 x1, S32 y1, S32 x2, S32 y2, U16 colour, U32 opacity, LAYER_T layer)
{
    // Takes the same corners and colour as recordFill and adds the opacity; the separate kind lets
    // a test tell a blended fill from an opaque one.
    GaugeCall c;
    c.kind = GaugeCall::BLEND;
    c.element = element;
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    c.colour = colour;
    c.opacity = opacity;
    c.layer = layer;
    m_calls.push_back(c);
}

void recordText(U32 element, S32 x, S32 y, const char *str, FONT_INDEX_T font, U32 size,
                FTF_HORIZONTAL_ALIGNMENT_T hAlign, FTF_VERTICAL_ALIGNMENT_T vAlign, U32 spacing, U16 colour,
                U32 opacity, LAYER_T layer)
{
    GaugeCall c;
    c.kind = GaugeCall::TEXT;
    c.element = element;
    c.x1 = x;
    c.y1 = y;
    // The text is copied, so a gauge may reuse its buffer after the call. A std::string cannot be
    // built from null, hence the marker.
    c.text = str != nullptr ? str : "<null>";
    c.font = static_cast<U32>(font);
    c.size = size;
    c.hAlign = static_cast<U32>(hAlign);
    c.vAlign = static_cast<U32>(vAlign);
    c.spacing = spacing;
    c.colour = colour;
    c.opacity = opacity;
    c.layer = layer;
    m_calls.push_back(c);
}

void recordErase(U32 element, U16 colour, LAYER_T layer)
{
    GaugeCall c;
    c.kind = GaugeCall::ERASE;
    c.element = element;
    c.colour = colour;
    c.layer = layer;
    m_calls.push_back(c);
}

constexpr GAUGE_DRAW_T kRecorder = {
    .outimageExEle = recordImage,
    .lineExEle = recordLine,
    .blockclearExEle = recordFill,
    .outtextxyExEle = recordText,
    .ElementFillPrevRect = recordErase,
    .blockfillExEle = recordBlend,
};

}  // namespace

void PrintTo(const GaugeCall &c, std::ostream *os)
{
    // Indexed by GaugeCall::Kind, so the names must keep the enum's order: ERASE is 4 and BLEND is
    // 5.
    static const char *const kKinds[] = {"image", "line", "fill", "text", "erase", "blend"};
    *os << kKinds[c.kind] << " e" << c.element << " (" << c.x1 << "," << c.y1 << ")";
    // Each kind prints the fields its call fills in. A fill of element 3 from (0,0) to (9,4) in
    // colour 0xFFE0 on layer 1 reads "fill e3 (0,0)-(9,4) cffe0 L1". std::dec follows each colour,
    // as std::hex would otherwise stick to the stream and change the later numbers.
    switch (c.kind) {
    case GaugeCall::IMAGE:
        *os << " " << c.image << " op" << c.opacity << " alpha" << c.alpha;
        break;
    case GaugeCall::LINE:
        *os << "-(" << c.x2 << "," << c.y2 << ") w" << c.thickness << " s" << c.style << " c" << std::hex << c.colour
            << std::dec << " op" << c.opacity;
        break;
    case GaugeCall::FILL:
        *os << "-(" << c.x2 << "," << c.y2 << ") c" << std::hex << c.colour << std::dec;
        break;
    case GaugeCall::TEXT:
        *os << " \"" << c.text << "\" f" << c.font << " " << c.size << "px h" << c.hAlign << " v" << c.vAlign << " sp"
            << c.spacing << " c" << std::hex << c.colour << std::dec << " op" << c.opacity;
        break;
    case GaugeCall::ERASE:
        *os << " c" << std::hex << c.colour << std::dec;
        break;
    case GaugeCall::BLEND:
        *os << "-(" << c.x2 << "," << c.y2 << ") c" << std::hex << c.colour << std::dec << " op" << c.opacity;
        break;
    }
    *os << " L" << c.layer;
}

GaugeRecorder::GaugeRecorder()
{
    // The list is shared, so a new recorder also drops what an earlier one still held; use one at
    // a time.
    m_calls.clear();
    GaugeDrawSet(&kRecorder);
}

GaugeRecorder::~GaugeRecorder()
{
    GaugeDrawSet(nullptr);
    m_calls.clear();
}

const std::vector<GaugeCall> &GaugeRecorder::Calls() const
{
    // A reference to the live list: later gauge calls show up in it, and may move its elements.
    return m_calls;
}

std::vector<GaugeCall> GaugeRecorder::Of(GaugeCall::Kind kind) const
{
    // A copy in call order, which later calls and Clear() leave alone.
    std::vector<GaugeCall> out;
    for (const GaugeCall &c : m_calls)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

void GaugeRecorder::Clear()
{
    m_calls.clear();
}
