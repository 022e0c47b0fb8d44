// Faults screen.
//
// Update draws, centred at x 160 from y 48 every 15 rows, the text of each
// active condition (value above 0.0); a condition advances the line by the
// integer part of its value, so 2 leaves an empty line and 0.5 shares the
// next one. Lines whose top would lie below the screen are not drawn (they
// would land in the key-bar rows of the front layer); the count at the top
// right still counts them. The conditions and their texts are the rows of
// the receive step's fault table (kRxFaults), in its order.
#include "Screen_Faults.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "Timer_7Je7r_rx_layout.h"
#include "Torvyn_Kolvar_V5z.h"
#include "Torvyn_Kolvar_V5z_texts.h"
#include "buttonbar.h"
#include "dirtyrect.h"
#include "elements.h"
#include "screen_common.h"
#include "ttfonts.h"

namespace {

constexpr uint8_T kRememberedNumber = 2;
constexpr uint16_T kCommunicationAgeMax = 300;  // task runs since the last fault message
constexpr S32 kListX = 160;
constexpr S32 kListTop = 48;
constexpr S32 kLineStep = 15;
constexpr U32 kTextSize = 12;
constexpr U16 kRed = 0xF800;
constexpr U16 kFrontWhite = 0xFFFE;  // white on the front layer (0xFFFF is transparent)

constexpr S_String ConstText(const char *text)
{
    return S_String{static_cast<uint32_T>(std::string_view(text).size() + 1), const_cast<char *>(text)};
}

S_String m_noCommunication = ConstText("NO FAULT COMMUNICATION");

void drawText(U32 element, S32 x, S32 y, const char *text, U16 colour)
{
    outtextxyExEle(element, x, y, text, FONT_INDEX_TTPLAIN, kTextSize, HORIZONTAL_ALIGNMENT_CENTRE,
                   VERTICAL_ALIGNMENT_TOP, 0, colour, 100, LAYER_FRONT);
}

// The line counter after a condition of value v: advanced by the integer
// part of v modulo 2^32 (NaN and infinities count 0, negative parts are
// subtracted).
uint32_T advanceLine(uint32_T k, real_T v)
{
    real_T t = std::floor(v);
    if (std::isnan(t) || std::isinf(t))
        return k;
    t = std::fmod(t, 4294967296.0);
    if (t < 0.0)
        return k - static_cast<uint32_T>(-t);
    return k + static_cast<uint32_T>(t);
}

// Whether line k starts on the screen, computed without overflow.
bool lineOnScreen(uint32_T k)
{
    return static_cast<U64>(kListTop) + static_cast<U64>(kLineStep) * k < static_cast<U64>(SCREEN_HEIGHT);
}

}  // namespace

void Screen_Faults_Enter(void)
{
    ScreenEnter(kRememberedNumber, BUTTONBARMODE_INVISIBLE);
}

void Screen_Faults_Create(void)
{
    ScreenTitledBackground("FAULTS");
}

void Screen_Faults_Update(void)
{
    const U32 element = Torvyn_Kolvar_V5z_DWork.display_element_DWORK1_c;
    ElementFillPrevRect(element, 0xFFFF, LAYER_FRONT);

    if (Torvyn_Kolvar_V5z_B.Age > kCommunicationAgeMax) {
        drawText(element, kListX, 60, S_StringText(&m_noCommunication), kRed);
        return;
    }

    uint32_T k = 0;
    for (const RX_FAULT_T &row : kRxFaults) {
        const real_T v = Torvyn_Kolvar_V5z_B.*row.flag;
        if (v > 0.0 && lineOnScreen(k))
            drawText(element, kListX, kListTop + kLineStep * static_cast<S32>(k),
                     S_StringText(Torvyn_Kolvar_V5z_B.*row.textMember), kRed);
        k = advanceLine(k, v);
    }

    real_T sum = 0.0;
    for (const RX_FAULT_T &row : kRxFaults)
        sum += Torvyn_Kolvar_V5z_B.*row.flag;

    if (sum == 0.0)
        drawText(element, kListX, kListTop, S_StringText(Torvyn_Kolvar_V5z_B.s_NOFAULTS), kRed);

    S_String &count = s38609__0002;
    snprintf(count.string, count.size - 1, "%s: %1.0f", S_StringText(Torvyn_Kolvar_V5z_B.s_FAULTS), sum);
    drawText(element, 280, 3, count.string, kFrontWhite);
}
