// Quad screen.
//
// Slots and the gauge types that may stand in them (type = code >> 8):
//   1 (0,0)    any; a double-wide covers slot 2, a double-tall slot 3, a
//              large gauge the whole screen
//   2 (160,0)  not drawn under a double-wide or large gauge of slot 1, nor
//              with a double-wide or large code of its own; a double-tall
//              covers slot 4
//   3 (0,120)  not drawn under a double-tall or large gauge of slot 1, nor
//              with a double-tall or large code; a double-wide covers slot 4
//   4 (160,120) quad gauges and text tiles only, when nothing covers it
// Each slot's gauge is selected even when the slot is not drawn; a type
// above 3 keeps the slot's previous selection.
#include "Screen_QuadScreen.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "Torvyn_Kolvar_V5z.h"
#include "b_fill.h"
#include "buttonbar.h"
#include "data.h"
#include "elements.h"
#include "eventhandler.h"
#include "images.h"
#include "layer_merger.h"
#include "outimage.h"
#include "rectangl.h"
#include "screen_common.h"
#include "ttfonts.h"

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;

constexpr uint8_T kRememberedNumber = 1;
constexpr U16 kRed = 0xF800;
constexpr U16 kGreen = 0x07E0;

// Gauge types of a code's high byte.
constexpr uint16_T kTypeQuad = 0;
constexpr uint16_T kTypeDoubleWide = 1;
constexpr uint16_T kTypeDoubleTall = 2;
constexpr uint16_T kTypeLarge = 3;

// Candidates of the quad gauge selection, by index 0..68.
constexpr trigger_ref B_T::*kQuadGauges[TORVYN_QUAD_GAUGES] = {
    &B_T::AFR1, &B_T::AFR2, &B_T::BatteryVolts_f, &B_T::BrakePressure_d, &B_T::CAM_1, &B_T::CAM_2,
    &B_T::SlipPercent_m, &B_T::CoolantPressure, &B_T::ECT, &B_T::DiffWheelSpeed, &B_T::DrivenWheelSpeed_k,
    &B_T::DriveShaftRPM, &B_T::EGT1_j, &B_T::EGT2_b, &B_T::EGT3_g, &B_T::EGT4_a, &B_T::EGT5_o, &B_T::EGT6_j,
    &B_T::EGT7_p, &B_T::EGT8_n, &B_T::EngineBayTemp_m, &B_T::EngineHP, &B_T::EngineTQ, &B_T::Ethanol,
    &B_T::ExhaustPressure, &B_T::EBP2, &B_T::ETC_Request_Final_a, &B_T::FuelEconomy, &B_T::FuelPressure,
    &B_T::FuelLevel, &B_T::FuelPressure2, &B_T::Gear, &B_T::IAT, &B_T::Inlet_Pressure, &B_T::IngDuty,
    &B_T::KNKCYL1, &B_T::KNKCYL2, &B_T::KNKCYL3, &B_T::KNKCYL4, &B_T::KNKCYL5, &B_T::KNKCYL6, &B_T::KNKCYL7,
    &B_T::KNKCYL8, &B_T::LaunchTime, &B_T::MAP, &B_T::MassAir, &B_T::ManifoldSurfaceTemp,
    &B_T::NonDrivenWheelSpeed_j, &B_T::NitrousP1, &B_T::NitrousP2, &B_T::NitrousP3, &B_T::NitrousP4,
    &B_T::OilTemp_d, &B_T::OilPressure, &B_T::PressureRatio, &B_T::RPM_g, &B_T::SparkAdvance, &B_T::TCSRetard,
    &B_T::TPS, &B_T::TransOilPress, &B_T::TransOilTemp, &B_T::Turbo1, &B_T::Turbo2, &B_T::WGPressure,
    &B_T::Accel_G, &B_T::Lateral_G, &B_T::X_Axis_Degr, &B_T::Y_Axis_Degr, &B_T::CustomInfo,
};

// Candidates of the large gauge selection, by index 0..9.
constexpr trigger_ref B_T::*kLargeGauges[TORVYN_LARGE_GAUGES] = {
    &B_T::AFR, &B_T::Boost, &B_T::OilPress, &B_T::Prim_FuelPress, &B_T::SPeedo,
    &B_T::RPM_c, &B_T::ACCEL, &B_T::Lateral, &B_T::FrontLift, &B_T::SideTilt,
};

struct SLOT_T {
    uint16_T B_T::*type;
    uint16_T B_T::*index;
    trigger_ref B_T::*selected;
};
const SLOT_T kSlots[4] = {
    {&B_T::Type, &B_T::ID, &B_T::Merge_f},
    {&B_T::Type_j, &B_T::ID_f, &B_T::Merge_ks},
    {&B_T::Type_j3, &B_T::ID_fr, &B_T::Merge_d},
    {&B_T::Type_j3w, &B_T::ID_frt, &B_T::Merge_c},
};

constexpr S_String ConstText(const char *text, uint32_T size)
{
    return S_String{size, const_cast<char *>(text)};
}

char m_pageText_str[9];
S_String m_pageText = {sizeof m_pageText_str, m_pageText_str};
S_String m_checkEngine = ConstText("CHECK ENGINE", 13);
S_String m_valet1 = ConstText("VALET MODE 1", 13);
S_String m_valet2 = ConstText("VALET MODE 2", 13);
S_String m_valet12 = ConstText("VALET MODE 1&2", 15);
S_String m_noMil = ConstText("", 1);
S_String m_noValet = ConstText("", 1);

// The model's conversion of a double to uint8_T: floor, NaN and infinities
// give 0, then modulo 256 (a negative value wraps).
uint8_T toUint8(real_T v)
{
    real_T t = std::floor(v);
    if (std::isnan(t) || std::isinf(t))
        return 0;
    t = std::fmod(t, 256.0);
    return t < 0.0 ? static_cast<uint8_T>(-static_cast<uint8_T>(-t)) : static_cast<uint8_T>(t);
}

// Maximum of the outputs, passing over those that are not numbers.
uint8_T bannerCode(std::initializer_list<real_T> outputs)
{
    real_T m = NAN;
    for (real_T v : outputs)
        if (!std::isnan(v) && (std::isnan(m) || v > m))
            m = v;
    return toUint8(m);
}

// The candidates of the selections, as the block outputs hold them now.
struct CANDIDATES_T {
    trigger_ref quads[TORVYN_QUAD_GAUGES];
    trigger_ref large[TORVYN_LARGE_GAUGES];
};

void readCandidates(CANDIDATES_T *c)
{
    const B_T &b = Torvyn_Kolvar_V5z_B;
    for (unsigned i = 0; i < TORVYN_QUAD_GAUGES; ++i)
        c->quads[i] = b.*kQuadGauges[i];
    for (unsigned i = 0; i < TORVYN_LARGE_GAUGES; ++i)
        c->large[i] = b.*kLargeGauges[i];
}

// The four selections of a slot; each writes the slot's trigger only when
// its type matches, so a type above 3 keeps the previous one.
void selectGauge(const SLOT_T &slot, uint16_T type, uint16_T index, const CANDIDATES_T &c)
{
    B_T &b = Torvyn_Kolvar_V5z_B;
    trigger_ref *selected = &(b.*slot.selected);
    Torvyn_Kolvar_V5z_SelectGauge1(type == kTypeQuad, index, c.quads, selected);
    Torvyn_Kolvar_V5z_SelectGauge2(type == kTypeDoubleWide, index, b.RPM_f, selected);
    Torvyn_Kolvar_V5z_SelectGauge2(type == kTypeDoubleTall, index, b.tall, selected);
    Torvyn_Kolvar_V5z_SelectGauge4(type == kTypeLarge, index, c.large, selected);
}

void drawStatusWord(S32 y, const char *word, bool on)
{
    outtextxyExEle(ELEMENTID_INVALID, 318, y, word, FONT_INDEX_TTPLAIN, 8, HORIZONTAL_ALIGNMENT_RIGHT,
                   VERTICAL_ALIGNMENT_TOP, 0, on ? kGreen : kRed, 100, LAYER2);
}

void drawBanner(S32 y, const S_String *text)
{
    outtextxyExEle(ELEMENTID_INVALID, 164, y, S_StringText(text), FONT_INDEX_TTPLAIN, 30, HORIZONTAL_ALIGNMENT_CENTRE,
                   VERTICAL_ALIGNMENT_TOP, 0, kRed, 100, LAYER2);
}

}  // namespace

void Screen_QuadScreen_Enter(void)
{
    ScreenEnter(kRememberedNumber, BUTTONBARMODE_INVISIBLE);
}

void Screen_QuadScreen_Create(void)
{
    vLcdBlankerEx(0x0000, 0xFFFF);
    outimageEx(0, 0, &image_KayLd, 100, ALPHA_INVARIANT, LAYER1);
}

void Screen_QuadScreen_Update(void)
{
    B_T &b = Torvyn_Kolvar_V5z_B;

    // 1. an empty front layer over the bare background
    vLcdBlankerEx(0x0000, 0xFFFF);
    outimageEx(0, 0, &image_KayLd, 100, ALPHA_INVARIANT, LAYER1);

    // 2. the gauges, slot by slot
    CANDIDATES_T candidates;
    readCandidates(&candidates);
    uint16_T types[4];
    for (unsigned k = 0; k < 4; ++k) {
        const SLOT_T &slot = kSlots[k];
        types[k] = b.*slot.type;
        selectGauge(slot, types[k], b.*slot.index, candidates);

        bool drawn = false;
        uint16_T x = CONSTVariables.X1, y = CONSTVariables.Y1;
        switch (k) {
        case 0:
            drawn = true;
            break;
        case 1:
            drawn = types[0] != kTypeDoubleWide && types[0] != kTypeLarge && types[1] != kTypeDoubleWide &&
                    types[1] != kTypeLarge;
            x = CONSTVariables.X2;
            break;
        case 2:
            drawn = types[0] != kTypeDoubleTall && types[0] != kTypeLarge && types[2] != kTypeDoubleTall &&
                    types[2] != kTypeLarge;
            y = CONSTVariables.Y2;
            break;
        default:
            drawn = types[0] != kTypeLarge && types[1] != kTypeDoubleTall && types[2] != kTypeDoubleWide &&
                    types[3] == kTypeQuad;
            x = CONSTVariables.X2;
            y = CONSTVariables.Y2;
            break;
        }
        if (drawn) {
            Torvyn_Kolvar_V5z_SetXY(x, y);
            Torvyn_Kolvar_V5z_Trigger1(b.*slot.selected);
        }
    }

    // 3. the page box of the gauge editor
    if (RAMVariables.EditMode) {
        blockclearEx(140, 105, 180, 135, 0x58A0, LAYER1);
        rectangleEx(140, 105, 180, 135, NORMAL, SOLID, 0xD140, 100, LAYER1);
        snprintf(m_pageText.string, m_pageText.size - 1, "%i/%i", static_cast<int>(b.CURRENT_QUAD_SCREEN),
                 static_cast<int>(b.ProfileGaugeCount));
        outtextxyExEle(ELEMENTID_INVALID, 160, 120, m_pageText.string, FONT_INDEX_TTPLAIN, 12,
                       HORIZONTAL_ALIGNMENT_CENTRE, VERTICAL_ALIGNMENT_CENTRE, 0, kRed, 100, LAYER1);
    }

    // 4. the USB-stick status words
    const bool inserted = EventHandlerIsUSBStickInserted();
    const bool ejected = EventHandlerIsUSBStickEjected();
    const bool logging = inserted && RAMVariables.LoggBitActive;
    drawStatusWord(1, "USB", inserted);
    drawStatusWord(11, "Logging", logging);
    drawStatusWord(21, "Eject", ejected);

    // 5. the banner codes
    D_Work_Torvyn_Kolvar_V5z &dw = Torvyn_Kolvar_V5z_DWork;
    const bool mil = RAMVariables.MIL;
    const bool valet1 = RAMVariables.ValetMode;
    const bool valet2 = RAMVariables.ValetMode2;
    Torvyn_Kolvar_V5z_u(mil, 1.0, &b.u, &dw.u);
    Torvyn_Kolvar_V5z_u(!mil, 2.0, &b.u_o, &dw.u_o);
    Torvyn_Kolvar_V5z_u(valet1 && !valet2, 1.0, &b.u_g, &dw.u_g);
    Torvyn_Kolvar_V5z_u(!valet1 && valet2, 2.0, &b.u_a, &dw.u_a);
    Torvyn_Kolvar_V5z_u(valet1 && valet2, 3.0, &b.u_n, &dw.u_n);
    Torvyn_Kolvar_V5z_u(!valet1 && !valet2, 4.0, &b.u_j, &dw.u_j);

    const uint8_T milCode = bannerCode({b.u.In1, b.u_o.In1});
    const uint8_T valetCode = bannerCode({b.u_g.In1, b.u_a.In1, b.u_n.In1, b.u_j.In1});
    const S_String *milText = milCode == 1 ? &m_checkEngine : &m_noMil;
    const S_String *valetText = valetCode == 1   ? &m_valet1
                                : valetCode == 2 ? &m_valet2
                                : valetCode == 3 ? &m_valet12
                                                 : &m_noValet;

    // 6. the banners over everything
    drawBanner(100, valetText);
    drawBanner(5, milText);
}
