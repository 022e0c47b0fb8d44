// The drawing calls of the gauge triggers: the graphics engine's unless a
// test has set others.
#include "gauge_draw.h"

#include <cstring>

#include "b_fill.h"
#include "elements.h"

namespace {

constexpr GAUGE_DRAW_T kEngine = {
    .outimageExEle = outimageExEle,
    .lineExEle = lineExEle,
    .blockclearExEle = blockclearExEle,
    .outtextxyExEle = outtextxyExEle,
    .ElementFillPrevRect = ElementFillPrevRect,
    .blockfillExEle = blockfillExEle,
};

// Never null, so GaugeDraw can dereference it without a check.
const GAUGE_DRAW_T *m_calls = &kEngine;

}  // namespace

const GAUGE_DRAW_T &GaugeDraw(void)
{
    return *m_calls;
}

void GaugeDrawSet(const GAUGE_DRAW_T *calls)
{
    // Only the pointer is kept, not a copy of the table.
    m_calls = calls != nullptr ? calls : &kEngine;
}

GaugeText::GaugeText(const S_String *s)
{
    const char *chars = S_StringText(s);
    // The test for an empty text comes first, so a null descriptor, which yields "", is not
    // dereferenced for its size.
    if (chars[0] != '\0' && std::memchr(chars, '\0', s->size) == nullptr) {
        // A size of 12 copies 11 characters, a size of 300 copies 255.
        const size_t n = s->size - 1 < GAUGE_TEXT_MAX ? s->size - 1 : GAUGE_TEXT_MAX;
        std::memcpy(m_copy, chars, n);
        m_copy[n] = '\0';
        chars = m_copy;
    }
    m_chars = chars;
}
