// Display values of the 5 ms task, from tables: one row per displayed value
// (source, unit rule, text with width and precision per unit, message age,
// gauge members and scale constants per unit), and per stretch a table of
// the label, icon and title references stored between the rows.
#include "Timer_7Je7r_display.h"
#include "Timer_7Je7r.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "Torvyn_Kolvar_V5z.h"
#include "data.h"
#include "images.h"
#include "text_format.h"
#include "timer_drv.h"

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;
using DW_T = D_Work_Torvyn_Kolvar_V5z;
using CB_T = ConstBlockIO_Torvyn_Kolvar_V5z;
using L_T = TIMER_7JE7R_LOCALS_T;

// Members in the tables.
#define B_(m) &BlockIO_Torvyn_Kolvar_V5z::m
// These macros form pointers to members, not addresses. A table row therefore stays a compile-time
// constant and names only a place in a block; valueOf, ageOf and runRow join it with the live
// block or with the locals of the current run when they execute.
#define DW_(m) &D_Work_Torvyn_Kolvar_V5z::m
#define L_(m) &TIMER_7JE7R_LOCALS_T::m
// Constants named through this macro are read by valueOf from Torvyn_Kolvar_V5z_ConstB and skip
// the unit conversion.
#define CB_(m) &ConstBlockIO_Torvyn_Kolvar_V5z::m

// ---------------------------------------------------------------------------
// Constants

// A text is rewritten once more than this has passed since its last rewrite.
constexpr uint32_T kRefreshMs = 250;
// The refresh time holds the time of the last rewrite plus this.
constexpr uint32_T kRefreshOffsetMs = 500;

// Offset of the absolute-pressure rule: 14.7 PSI / 0.145 in kPa.
constexpr real_T kAtmosphereKpa = 101.37931034482759;
constexpr real_T kPsiPerKpa = 0.145;
// Bar is a plain scaling without an offset: 250 kPa gives 2.5 bar, so the PA rule stays absolute
// in bar while its PSI branch counts from atmosphere.
constexpr real_T kBarPerKpa = 0.01;
// Speeds are held in MPH and converted from there: 100 MPH gives 160.9344 km/h.
constexpr real_T kKmhPerMph = 1.609344;
constexpr real_T kKnotsPerMph = 0.868976242;
// Smallest air-fuel quantity a division takes (NaN gives it too).
constexpr real_T kAfFloor = 0.01;

// Age of a message that never delivered a frame.
constexpr uint16_T kAgeNone = 65535;

// Titles that carry a live value: 25 bytes, at most 23 characters.
constexpr uint32_T kTitleSize = 25;

// ---------------------------------------------------------------------------
// Types

// How a row's value is converted, and by which setting its branch is chosen.
//   None  one branch, the value as is
//   P     EE.PRESSURE_UNITS  PSI x * 0.145 | kPa x | bar x * 0.01 (gauge pressure)
//   PA    EE.PRESSURE_UNITS  PSI (x - 101.37931034482759) * 0.145 | kPa x | bar x * 0.01
//   T     EE.TEMP_UNITS      *C x | *F x * 1.8 + 32
//   S     EE.SPEED_UNITS     MPH x | km/h x * 1.609344 | knots x * 0.868976242
//   Af*   EE.AF_UNITS        AFR | LAMBDA | DESEQ, S = B.Primary_StoichSetpoint,
//                            g(x) = x when x >= 0.01, else 0.01:
//     AfTarget  S / g(x) | 1 / g(x)        | g(x)
//     AfValue   S / g(x) | 1 / x           | x
//     AfPeak    x        | 1 / (S / g(x))  | S / g(x)
//     AfNeedle  S / g(x) | 1 / x           | x
enum class Rule : uint8_T { None, P, PA, T, S, AfTarget, AfValue, AfPeak, AfNeedle };

// One unit branch of a row: its text format, refresh time and scale.
struct Branch {
    uint8_T width = 0;
    uint8_T precision = 0;
    // Each unit branch keeps its own time. After a unit change the newly chosen branch looks at
    // its own last rewrite; if that is more than 250 ms ago, or the time is still 0.0, its text is
    // rewritten at once instead of waiting for the time of the unit left behind.
    real_T DW_T::*refresh = nullptr;  // the stanza's refresh time (rows with a text)
    // Scale ends are given in the branch's own unit and stored as they stand; convert is not
    // applied to them. They reach the gauge only when the row names a displayMin or displayMax
    // member, so the 0.0 in a peak branch has no effect.
    real_T displayMin = 0.0;
    real_T displayMax = 0.0;
    // Goes to the row's numDec member, not to the text, which is shaped by precision; a change of
    // decimals therefore has to be made in both places to keep gauge and text alike.
    uint8_T numDec = 0;
    // Used when the row has none of the other sources. It must then be set in each branch the rule
    // can choose, since valueOf follows it without a check: the nitrous peak rows give three, the
    // drive-shaft peak one.
    real_T CB_T::*constant = nullptr;  // a constant source, already in the branch's unit
};

// One displayed value. The source is the first of b, b8, b16, local or the
// branch's constant that is set; with mean set the value is (b + mean) / 2.
struct Row {
    // Takes precedence over the other sources, so a row should set one source only; mean is an
    // addition to it, not a source of its own.
    real_T B_T::*b = nullptr;
    // Read only when b is set. Senders at 40 and 60 give (40 + 60) / 2 = 50.
    real_T B_T::*mean = nullptr;
    uint8_T B_T::*b8 = nullptr;
    uint16_T B_T::*b16 = nullptr;
    // Points into the locals of the run in progress, such as the peak candidates, so the receive
    // steps of the same run must have filled the member first.
    real_T L_T::*local = nullptr;
    Rule rule = Rule::None;
    // Receives the address of the buffer for the unit set now, stored on each run in which a
    // branch is chosen, not only when the characters change.
    string B_T::*text = nullptr;         // null: no text, numbers only
    uint16_T L_T::*age = nullptr;        // the message's age ...
    // Consulted only when age is null, as in the rows for TwoStep_ADC and Current_RPM_Limit.
    uint16_T B_T::*ageB = nullptr;       // ... or kept in B
    // Written on each run with the full converted value, while the text beside it follows at its
    // slower rate. A needle can therefore move between two rewrites of the digits.
    real_T B_T::*number = nullptr;       // ValueDouble, RPeakDouble, TargetPeakDouble ...
    real_T B_T::*displayMin = nullptr;
    real_T B_T::*displayMax = nullptr;
    uint8_T B_T::*numDec = nullptr;
    // Three places for the largest rules; a rule with fewer branches leaves the rest at their
    // defaults. Only the first branchCount(rule) entries are used, and in a row with a text only
    // those own a buffer.
    std::array<Branch, 3> branch{};
};

// A reference stored between the rows, before row `before` (1-based; one
// past the last row: after it).
enum class RefKind : uint8_T { Label, Icon, Title };
// A tagged record: kind tells which of the following members count, and the helpers label, icon
// and title fill the others with null or 0. The references are stored again on every run of the
// stretch, so a gauge reads them from the block like a live value.
struct Ref {
    uint8_T before;
    RefKind kind;
    string B_T::*label;
    image B_T::*icon;
    image picture;
    uint8_T title;
};

constexpr Ref label(uint8_T before, string B_T::*member)
{
    return {before, RefKind::Label, member, nullptr, nullptr, 0};
}

constexpr Ref icon(uint8_T before, image B_T::*member, image picture)
{
    return {before, RefKind::Icon, nullptr, member, picture, 0};
}

// The position matters more than for labels and icons: a title reads the text reference of a row,
// so before must be larger than the number of that row.
constexpr Ref title(uint8_T before, uint8_T index)
{
    return {before, RefKind::Title, nullptr, nullptr, nullptr, index};
}

// A title "<name> (<word> = <value>)" (spaced) or "<name> (<word>=<value>)",
// the value being the current text of a row.
struct Title {
    string B_T::*member;
    bool spaced;
    // name, word and value are members of the block that hold references; runTitle follows them on
    // each run, so a caption or unit change shows up in the title without further work.
    string B_T::*name;
    string B_T::*word;
    // Points at a row's text member rather than at a buffer, because the buffer changes with the
    // unit: the PSI, kPa and bar texts of the set point are three different ones.
    string B_T::*value;
};

// Must agree with convert and with branchOf, which refuses a unit code above this count. It also
// sizes the buffers through stanzaCount, so a rule given one unit more shifts the buffers of the
// rows after it and changes the asserted totals.
constexpr unsigned branchCount(Rule rule)
{
    switch (rule) {
    case Rule::None:
        return 1;
    case Rule::T:
        return 2;
    default:
        return 3;
    }
}

// The one place that says how many buffers a row owns. stanzas adds these up for the layout and
// runStretch advances by them, and both must use the same number or rows would write into each
// other's text. A temperature row owns 2, a pressure row 3, a needle-only row 0.
constexpr unsigned stanzaCount(const Row &row)
{
    return row.text != nullptr ? branchCount(row.rule) : 0;
}

// ---------------------------------------------------------------------------
// Display values I: values shown as received (no unit setting).

constexpr Row kRowsI[] = {
    // 1 mass air flow, right peak
    {.local = L_(rtb_MinMax_iw), .text = B_(RPeakValue_a1), .age = L_(rtb_Age_d3), .number = B_(RPeakDouble_hv),
     .branch = {{{4, 0, DW_(UnitDelay1_DSTATE_RPeakValue_a1)}}}},
    // 2 mass air flow
    {.b = B_(MassAirFlow), .text = B_(ValueString_fd), .age = L_(rtb_Age_d3), .number = B_(ValueDouble_is),
     .displayMin = B_(DisplayMin_cq), .displayMax = B_(DisplayMax_ka2), .numDec = B_(NumDec_jy),
     .branch = {{{4, 0, DW_(UnitDelay1_DSTATE_ValueString_fd), 0.0, 1500.0, 0}}}},
    // 3 battery voltage, left peak (minimum)
    {.local = L_(rtb_MinMax_gs), .text = B_(LPeakValue_p), .age = L_(rtb_Age_ph),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_LPeakValue_p)}}}},
    // 4 battery voltage
    {.b = B_(BatteryVolts), .text = B_(ValueString_jk), .age = L_(rtb_Age_ph), .number = B_(ValueDouble_erq),
     .displayMin = B_(DisplayMin_ks), .displayMax = B_(DisplayMax_k4), .numDec = B_(NumDec_al),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_jk), 6.0, 20.0, 0}}}},
    // 5 launch timer, right peak (throttle-gated)
    {.local = L_(rtb_MinMax_g4), .text = B_(RPeakValue_i1), .age = L_(rtb_Age_bw), .number = B_(RPeakDouble_b5),
     .branch = {{{4, 2, DW_(UnitDelay1_DSTATE_RPeakValue_i1)}}}},
    // 6 launch timer
    {.b = B_(Launch_Time), .text = B_(ValueString_nr), .age = L_(rtb_Age_bw), .number = B_(ValueDouble_kd),
     .displayMin = B_(DisplayMin_lp), .displayMax = B_(DisplayMax_po), .numDec = B_(NumDec_pi),
     .branch = {{{4, 2, DW_(UnitDelay1_DSTATE_ValueString_nr), 0.0, 15.0, 2}}}},
    // 7 drive-shaft speed, right peak: the constant 0.0
    {.text = B_(RPeakValue_l4), .age = L_(rtb_Age_n0), .number = B_(RPeakDouble_an),
     .branch = {{{5, 0, DW_(UnitDelay1_DSTATE_RPeakValue_l4), 0.0, 0.0, 0, CB_(Sum)}}}},
    // 8 drive-shaft speed
    {.b = B_(DriveShaft_RPM), .text = B_(ValueString_bn), .age = L_(rtb_Age_n0), .number = B_(ValueDouble_gc),
     .displayMin = B_(DisplayMin_k3), .displayMax = B_(DisplayMax_pv), .numDec = B_(NumDec_md),
     .branch = {{{5, 0, DW_(UnitDelay1_DSTATE_ValueString_bn), 0.0, 15000.0, 0}}}},
    // 9 engine torque, right peak (engine-speed-gated)
    {.local = L_(rtb_MinMax_he), .text = B_(RPeakValue_bf), .age = L_(rtb_Age_ky), .number = B_(RPeakDouble_np),
     .branch = {{{4, 0, DW_(UnitDelay1_DSTATE_RPeakValue_bf)}}}},
    // 10 engine torque
    {.b = B_(EngineTorque), .text = B_(ValueString_l5), .age = L_(rtb_Age_ky), .number = B_(ValueDouble_of),
     .displayMin = B_(DisplayMin_as), .displayMax = B_(DisplayMax_gj), .numDec = B_(NumDec_iv),
     .branch = {{{4, 0, DW_(UnitDelay1_DSTATE_ValueString_l5), 0.0, 1500.0, 0}}}},
    // 11 cruise set point (speedometer)
    {.local = L_(rtb_CruiseSetPoint), .text = B_(ValueString_jb), .age = L_(rtb_Age_ky), .number = B_(ValueDouble_f3),
     .branch = {{{5, 0, DW_(UnitDelay1_DSTATE_ValueString_jb)}}}},
    // 12 engine power, right peak
    {.local = L_(rtb_MinMax_m5), .text = B_(RPeakValue_kr), .age = L_(rtb_Age_d), .number = B_(RPeakDouble_gz),
     .branch = {{{4, 0, DW_(UnitDelay1_DSTATE_RPeakValue_kr)}}}},
    // 13 engine power
    {.b = B_(Engine_HP_Potential), .text = B_(ValueString_jos), .age = L_(rtb_Age_d), .number = B_(ValueDouble_b),
     .displayMin = B_(DisplayMin_fq), .displayMax = B_(DisplayMax_hq), .numDec = B_(NumDec_ni),
     .branch = {{{4, 0, DW_(UnitDelay1_DSTATE_ValueString_jos), 0.0, 1000.0, 0}}}},
    // 14 fuel economy
    {.b = B_(Fuel_Economy), .text = B_(ValueString_d13), .age = L_(rtb_Age_d), .number = B_(ValueDouble_lan),
     .displayMin = B_(DisplayMin_kq), .displayMax = B_(DisplayMax_nfn), .numDec = B_(NumDec_ez),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_d13), 0.0, 50.0, 0}}}},
    // 15 two-step input (age of 0x104 in B.Age_f)
    {.b = B_(TwoStep_ADC), .text = B_(ValueString_cs), .ageB = B_(Age_f),
     .branch = {{{5, 0, DW_(UnitDelay1_DSTATE_ValueString_cs)}}}},
    // 16 current engine-speed limit
    {.b = B_(Current_RPM_Limit), .text = B_(ValueString_ar), .ageB = B_(Age_f), .number = B_(ValueDouble_er),
     .branch = {{{5, 0, DW_(UnitDelay1_DSTATE_ValueString_ar)}}}},
    // 17 knock retard cylinder 8, left peak (minimum); 18 its value
    {.local = L_(rtb_MinMax_is), .text = B_(LPeakValue), .age = L_(rtb_Age_bh),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_LPeakValue)}}}},
    {.b = B_(Knock_CYL8_RTD), .text = B_(ValueString_lh), .age = L_(rtb_Age_bh), .number = B_(ValueDouble_cg),
     .displayMin = B_(DisplayMin_ix), .displayMax = B_(DisplayMax_nu), .numDec = B_(NumDec_ml),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_lh), -30.0, 0.0, 0}}}},
    // 19, 20 cylinder 7
    {.local = L_(rtb_MinMax_cj), .text = B_(LPeakValue_a), .age = L_(rtb_Age_bh),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_LPeakValue_a)}}}},
    {.b = B_(Knock_CYL7_RTD), .text = B_(ValueString_b1), .age = L_(rtb_Age_bh), .number = B_(ValueDouble_k4),
     .displayMin = B_(DisplayMin_n4), .displayMax = B_(DisplayMax_fp), .numDec = B_(NumDec_lh),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_b1), -30.0, 0.0, 0}}}},
    // 21, 22 cylinder 6
    {.local = L_(rtb_MinMax_av), .text = B_(LPeakValue_h), .age = L_(rtb_Age_bh),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_LPeakValue_h)}}}},
    {.b = B_(Knock_CYL6_RTD), .text = B_(ValueString_nl), .age = L_(rtb_Age_bh), .number = B_(ValueDouble_fg),
     .displayMin = B_(DisplayMin_kv), .displayMax = B_(DisplayMax_on), .numDec = B_(NumDec_au),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_nl), -30.0, 0.0, 0}}}},
    // 23, 24 cylinder 5
    {.local = L_(rtb_MinMax_on), .text = B_(LPeakValue_j), .age = L_(rtb_Age_bh),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_LPeakValue_j)}}}},
    {.b = B_(Knock_CYL5_RTD), .text = B_(ValueString_mw), .age = L_(rtb_Age_bh), .number = B_(ValueDouble_ik),
     .displayMin = B_(DisplayMin_g2), .displayMax = B_(DisplayMax_iit), .numDec = B_(NumDec_p4),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_mw), -30.0, 0.0, 0}}}},
    // 25, 26 cylinder 4
    {.local = L_(rtb_MinMax_gk), .text = B_(LPeakValue_i), .age = L_(rtb_Age_bh),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_LPeakValue_i)}}}},
    {.b = B_(Knock_CYL4_RTD), .text = B_(ValueString_d1), .age = L_(rtb_Age_bh), .number = B_(ValueDouble_kz),
     .displayMin = B_(DisplayMin_nd), .displayMax = B_(DisplayMax_am), .numDec = B_(NumDec_ph),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_d1), -30.0, 0.0, 0}}}},
    // 27, 28 cylinder 3
    {.local = L_(rtb_MinMax_ly), .text = B_(LPeakValue_g), .age = L_(rtb_Age_bh),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_LPeakValue_g)}}}},
    {.b = B_(Knock_CYL3_RTD), .text = B_(ValueString_o1), .age = L_(rtb_Age_bh), .number = B_(ValueDouble_n2),
     .displayMin = B_(DisplayMin_ba), .displayMax = B_(DisplayMax_ey), .numDec = B_(NumDec_m4),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_o1), -30.0, 0.0, 0}}}},
    // 29, 30 cylinder 2
    {.local = L_(rtb_MinMax_ds), .text = B_(LPeakValue_o), .age = L_(rtb_Age_bh),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_LPeakValue_o)}}}},
    {.b = B_(Knock_CYL2_RTD), .text = B_(ValueString_bv), .age = L_(rtb_Age_bh), .number = B_(ValueDouble_m),
     .displayMin = B_(DisplayMin_ex), .displayMax = B_(DisplayMax_af), .numDec = B_(NumDec_jq),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_bv), -30.0, 0.0, 0}}}},
    // 31, 32 cylinder 1
    {.local = L_(rtb_MinMax_jh), .text = B_(LPeakValue_l), .age = L_(rtb_Age_bh),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_LPeakValue_l)}}}},
    {.b = B_(Knock_CYL1_RTD), .text = B_(ValueString_pb), .age = L_(rtb_Age_bh), .number = B_(ValueDouble_l0),
     .displayMin = B_(DisplayMin_l2), .displayMax = B_(DisplayMax_au), .numDec = B_(NumDec_np),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_pb), -30.0, 0.0, 0}}}},
    // 33 to 36 lines of the double-wide gauge: ethanol content, O2 fuel
    // multipliers B and A, wastegate duty
    {.b = B_(EthanolContent), .text = B_(ValueString_bf), .age = L_(rtb_Age),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_bf)}}}},
    {.b = B_(O2Fuel_MultB), .text = B_(ValueString_da), .age = L_(rtb_Age_bw),
     .branch = {{{5, 2, DW_(UnitDelay1_DSTATE_ValueString_da)}}}},
    {.b = B_(O2Fuel_MultA), .text = B_(ValueString_jo), .age = L_(rtb_Age_bw),
     .branch = {{{5, 2, DW_(UnitDelay1_DSTATE_ValueString_jo)}}}},
    {.b = B_(WasteGate_Duty), .text = B_(ValueString_br), .age = L_(rtb_Age_hfj),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_br)}}}},
    // 37 throttle request
    {.b = B_(ETC_Request_Final), .text = B_(ValueString_em), .age = L_(rtb_Age_a), .number = B_(ValueDouble_en),
     .displayMin = B_(DisplayMin_j3), .displayMax = B_(DisplayMax_i5), .numDec = B_(NumDec_mp),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_em), 0.0, 100.0, 0}}}},
    // 38 fuel level: the mean of the two senders
    {.b = B_(Fuel_Level1), .mean = B_(Fuel_Level2), .text = B_(ValueString_jsq), .age = L_(rtb_Age_lb),
     .number = B_(ValueDouble_a4), .displayMin = B_(DisplayMin_bn), .displayMax = B_(DisplayMax_a5), .numDec = B_(NumDec_cu),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_jsq), 0.0, 100.0, 0}}}},
    // 39 non-driven wheel speed, right peak: the speedometer's needle only
    {.local = L_(rtb_MinMax_bn), .number = B_(RPeakDouble_lw)},
    // 40 non-driven wheel speed (speedometer)
    {.b = B_(NonDrivenWheelSpeed), .text = B_(ValueString_e3), .age = L_(rtb_Age_hfj), .number = B_(ValueDouble_gq),
     .displayMin = B_(DisplayMin_nsv), .displayMax = B_(DisplayMax_c1),
     .branch = {{{5, 0, DW_(UnitDelay1_DSTATE_ValueString_e3), 0.0, 250.0}}}},
    // 41 traction-control spark retard
    {.b = B_(TCS_SPark_RTD), .text = B_(ValueString_e), .age = L_(rtb_Age_hfj), .number = B_(ValueDouble_me),
     .displayMin = B_(DisplayMin_p4g), .displayMax = B_(DisplayMax_a4), .numDec = B_(NumDec_ana),
     .branch = {{{5, 2, DW_(UnitDelay1_DSTATE_ValueString_e), -50.0, 0.0, 2}}}},
    // 42 ethanol content (quad tile)
    {.b = B_(EthanolContent), .text = B_(ValueString_iz), .age = L_(rtb_Age), .number = B_(ValueDouble_ne),
     .displayMin = B_(DisplayMin_az), .displayMax = B_(DisplayMax_hd), .numDec = B_(NumDec_fq),
     .branch = {{{4, 0, DW_(UnitDelay1_DSTATE_ValueString_iz), 0.0, 100.0, 0}}}},
    // 43 cam 2 set point: needle only
    {.b = B_(VVT2_Setpoint), .number = B_(SetpointValueDouble)},
    // 44 cam 2 phase, right peak (engine-speed-gated)
    {.local = L_(rtb_MinMax_g1), .text = B_(RPeakValue_mk), .age = L_(rtb_Age_am), .number = B_(RPeakDouble_p),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_RPeakValue_mk)}}}},
    // 45 cam 2 phase
    {.b = B_(Cam2PhaseRelative), .text = B_(ValueString_ou), .age = L_(rtb_Age_am), .number = B_(ValueDouble_j),
     .displayMin = B_(DisplayMin_go), .displayMax = B_(DisplayMax_ky), .numDec = B_(NumDec_jd),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_ou), -5.0, 40.0, 0}}}},
    // 46 cam 1 set point: needle only
    {.b = B_(VVT1_Setpoint), .number = B_(SetpointValueDouble_c)},
    // 47 cam 1 phase, right peak (engine-speed-gated)
    {.local = L_(rtb_MinMax_p3), .text = B_(RPeakValue_h3), .age = L_(rtb_Age_am), .number = B_(RPeakDouble_po),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_RPeakValue_h3)}}}},
    // 48 cam 1 phase
    {.b = B_(Cam1PhaseRelative), .text = B_(ValueString_le), .age = L_(rtb_Age_am), .number = B_(ValueDouble_hp),
     .displayMin = B_(DisplayMin_ow), .displayMax = B_(DisplayMax_ou), .numDec = B_(NumDec_cn),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_le), -5.0, 40.0, 0}}}},
    // 49 to 51 front lift angle (Y axis): left peak, right peak, value
    {.local = L_(rtb_MinMax1_hb), .text = B_(LPeakValue_f), .age = L_(rtb_Age_f1),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_LPeakValue_f)}}}},
    {.local = L_(rtb_MinMax_jy), .text = B_(RPeakValue_kem), .age = L_(rtb_Age_f1), .number = B_(RPeakDouble_lt),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_RPeakValue_kem)}}}},
    {.b = B_(Y_Axis_Degrees), .text = B_(ValueString_jd), .age = L_(rtb_Age_f1), .number = B_(ValueDouble_m5),
     .displayMin = B_(DisplayMin_hn), .displayMax = B_(DisplayMax_kn), .numDec = B_(NumDec_h4),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_jd), -30.0, 30.0, 0}}}},
    // 52 to 54 side tilt angle (X axis)
    {.local = L_(rtb_MinMax1_ou), .text = B_(LPeakValue_k), .age = L_(rtb_Age_f1),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_LPeakValue_k)}}}},
    {.local = L_(rtb_MinMax_f), .text = B_(RPeakValue_bx), .age = L_(rtb_Age_f1), .number = B_(RPeakDouble_m),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_RPeakValue_bx)}}}},
    {.b = B_(X_Axis_Degrees), .text = B_(ValueString_jbm), .age = L_(rtb_Age_f1), .number = B_(ValueDouble_gb),
     .displayMin = B_(DisplayMin_dc), .displayMax = B_(DisplayMax_ja), .numDec = B_(NumDec_ho),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_jbm), -30.0, 30.0, 0}}}},
    // 55 to 57 acceleration (Y axis)
    {.local = L_(rtb_MinMax1_is), .text = B_(LPeakValue_e), .age = L_(rtb_Age_m),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_LPeakValue_e)}}}},
    {.local = L_(rtb_MinMax_m), .text = B_(RPeakValue_g4), .age = L_(rtb_Age_m), .number = B_(RPeakDouble_a4),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_RPeakValue_g4)}}}},
    {.b = B_(Y_Axis_AccelG), .text = B_(ValueString_mv), .age = L_(rtb_Age_m), .number = B_(ValueDouble_o0),
     .displayMin = B_(DisplayMin_d), .displayMax = B_(DisplayMax_mx), .numDec = B_(NumDec_auv),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_ValueString_mv), -2.0, 2.0, 2}}}},
    // 58 to 60 lateral acceleration (X axis)
    {.local = L_(rtb_MinMax1_pa), .text = B_(LPeakValue_m), .age = L_(rtb_Age_m),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_LPeakValue_m)}}}},
    {.local = L_(rtb_MinMax_cv), .text = B_(RPeakValue_e3), .age = L_(rtb_Age_m), .number = B_(RPeakDouble_g1),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_RPeakValue_e3)}}}},
    {.b = B_(X_Axis_AccelG), .text = B_(ValueString_ac), .age = L_(rtb_Age_m), .number = B_(ValueDouble_ej),
     .displayMin = B_(DisplayMin_pb), .displayMax = B_(DisplayMax_ag), .numDec = B_(NumDec_ly),
     .branch = {{{3, 2, DW_(UnitDelay1_DSTATE_ValueString_ac), -2.0, 2.0, 2}}}},
    // 61 boost-control position (double-wide line 2, large boost gauge)
    {.b = B_(IBoostPosition), .text = B_(ValueString_brl), .age = L_(rtb_Age_ph),
     .branch = {{{5, 0, DW_(UnitDelay1_DSTATE_ValueString_brl)}}}},
    // 62 engine speed, right peak
    {.local = L_(rtb_MinMax_cvg), .text = B_(RPeakValue_im), .age = L_(rtb_Age_bw), .number = B_(RPeakDouble_mz),
     .branch = {{{5, 0, DW_(UnitDelay1_DSTATE_RPeakValue_im)}}}},
    // 63 engine speed
    {.b = B_(RPM), .text = B_(ValueString_do), .age = L_(rtb_Age_bw), .number = B_(ValueDouble_km),
     .displayMin = B_(DisplayMin_h2), .displayMax = B_(DisplayMax_lf), .numDec = B_(NumDec_lo),
     .branch = {{{5, 0, DW_(UnitDelay1_DSTATE_ValueString_do), 0.0, 9000.0, 0}}}},
    // 64 spark advance
    {.b = B_(Spark_Advance_Log), .text = B_(ValueString_l0e), .age = L_(rtb_Age_e0), .number = B_(ValueDouble_bs),
     .displayMin = B_(DisplayMin_ea), .displayMax = B_(DisplayMax_ldc), .numDec = B_(NumDec_eo),
     .branch = {{{5, 2, DW_(UnitDelay1_DSTATE_ValueString_l0e), -25.0, 50.0, 2}}}},
    // 65 turbo 2 speed
    {.local = L_(rtb_TurboSpeed2), .text = B_(ValueString_f1), .age = L_(rtb_Age_c1), .number = B_(ValueDouble_cy),
     .displayMin = B_(DisplayMin_k5), .displayMax = B_(DisplayMax_ov), .numDec = B_(NumDec_ha),
     .branch = {{{6, 0, DW_(UnitDelay1_DSTATE_ValueString_f1), 0.0, 150000.0, 0}}}},
    // 66 turbo 1 speed
    {.local = L_(rtb_TurboSpeed1), .text = B_(ValueString_m5), .age = L_(rtb_Age_c1), .number = B_(ValueDouble_fs),
     .displayMin = B_(DisplayMin_kk), .displayMax = B_(DisplayMax_cv), .numDec = B_(NumDec_alg),
     .branch = {{{6, 0, DW_(UnitDelay1_DSTATE_ValueString_m5), 0.0, 150000.0, 0}}}},
    // 67 pressure ratio
    {.b = B_(Pressure_Ratio), .text = B_(ValueString_gc), .age = L_(rtb_Age_d3), .number = B_(ValueDouble_cc),
     .displayMin = B_(DisplayMin_pk), .displayMax = B_(DisplayMax_ee), .numDec = B_(NumDec_f1),
     .branch = {{{5, 2, DW_(UnitDelay1_DSTATE_ValueString_gc), 0.0, 5.0, 2}}}},
};

// Labels (empty texts) and icons stored between the rows of I. Those of a
// row's own gauge stand last before it; in each pair the label comes first.
constexpr Ref kRefsI[] = {
    label(2, B_(vorlix_string_d)),
    icon(2, B_(vorlix_hmi_image3), &image_Al_r6),
    label(4, B_(vorlix_string2)),
    label(6, B_(vorlix_string_l)),
    icon(6, B_(Icon_m), &image_Al_r6),
    icon(8, B_(vorlix_hmi_image3_p), &image_YZOSc),
    icon(9, B_(vorlix_hmi_image3_g), &image_Al_r6),  // brake pressure tile
    label(10, B_(vorlix_string_c)),
    icon(10, B_(Icon_k), &image_Al_r6),
    label(13, B_(vorlix_string_p)),
    icon(13, B_(Icon_n), &image_Al_r6),
    label(14, B_(vorlix_string_g)),
    icon(14, B_(Icon_nz), &image_CvuHE),
    label(18, B_(vorlix_string2_b)),
    icon(18, B_(vorlix_hmi_image3_g4), &image_DcMnh),
    label(20, B_(vorlix_string2_h)),
    icon(20, B_(vorlix_hmi_image3_j), &image_DcMnh),
    label(22, B_(vorlix_string2_e)),
    icon(22, B_(vorlix_hmi_image3_b), &image_DcMnh),
    label(24, B_(vorlix_string2_j)),
    icon(24, B_(vorlix_hmi_image3_jc), &image_DcMnh),
    label(26, B_(vorlix_string2_d)),
    icon(26, B_(vorlix_hmi_image3_d), &image_DcMnh),
    label(28, B_(vorlix_string2_m)),
    icon(28, B_(vorlix_hmi_image3_l), &image_DcMnh),
    label(30, B_(vorlix_string2_mz)),
    icon(30, B_(vorlix_hmi_image3_d3), &image_DcMnh),
    label(32, B_(vorlix_string2_ja)),
    icon(32, B_(vorlix_hmi_image3_jd), &image_DcMnh),
    label(37, B_(vorlix_string_k)),
    icon(37, B_(Icon_e), &image_iWXpc),
    // other gauges: engine-bay temperature, inlet pressure, EGT8 to EGT3
    label(38, B_(vorlix_string2_i)),
    icon(38, B_(Icon_g), &image_wswmM),
    label(38, B_(vorlix_string2_l)),
    icon(38, B_(vorlix_hmi_image3_f), &image_Al_r6),
    label(38, B_(vorlix_string_i)),
    icon(38, B_(Icon_i), &image_98CXQ),
    label(38, B_(vorlix_string_ko)),
    icon(38, B_(Icon_o), &image_98CXQ),
    label(38, B_(vorlix_string_b)),
    icon(38, B_(Icon_nt), &image_98CXQ),
    label(38, B_(vorlix_string_e)),
    icon(38, B_(Icon_ev), &image_98CXQ),
    label(38, B_(vorlix_string_if)),
    icon(38, B_(Icon_a), &image_98CXQ),
    label(38, B_(vorlix_string_m)),
    icon(38, B_(Icon_c), &image_98CXQ),
    label(38, B_(vorlix_string_ce)),  // fuel level
    icon(38, B_(Icon_d), &image_CvuHE),
    label(39, B_(vorlix_string2_c)),  // manifold surface temperature
    icon(39, B_(Icon_p), &image_wswmM),
    icon(41, B_(Icon_np), &image_DcMnh),
    label(42, B_(vorlix_string_cb)),
    icon(42, B_(Icon_l), &image_CvuHE),
    label(43, B_(vorlix_string_eq)),  // EGT2
    icon(43, B_(Icon_j), &image_98CXQ),
    label(43, B_(vorlix_string2_n)),  // exhaust pressure 2
    icon(43, B_(vorlix_hmi_image3_pg), &image_Al_r6),
    label(45, B_(vorlix_string_m3)),
    icon(45, B_(Icon_f), &image_YZOSc),
    label(48, B_(vorlix_string_n)),
    label(48, B_(vorlix_string1)),
    icon(48, B_(Icon_cg), &image_YZOSc),
    icon(51, B_(vorlix_hmi_image3_gg), &image_Al_r6),
    icon(54, B_(vorlix_hmi_image3_pv), &image_Al_r6),
    icon(57, B_(vorlix_hmi_image3_m), &image_Al_r6),
    icon(60, B_(vorlix_hmi_image3_dl), &image_Al_r6),
    icon(63, B_(vorlix_hmi_image3_mz), &image_Al_r6),
    icon(64, B_(Icon_ou), &image_DcMnh),
    label(65, B_(vorlix_string_er)),
    icon(65, B_(Icon_ij), &image_YZOSc),
    label(66, B_(vorlix_string_f)),
    icon(66, B_(Icon_le), &image_YZOSc),
    label(67, B_(vorlix_string_o3)),
    icon(67, B_(vorlix_hmi_image3_c), &image_Al_r6),
    icon(68, B_(vorlix_hmi_image3_e), &image_Al_r6),  // after the last row: wastegate pressure tile
};

// ---------------------------------------------------------------------------
// Display values II: wastegate set point, target air-fuel value, wheel
// speed difference, clutch slip, injector duty, throttle, AFR1 and AFR2.

// The air-fuel scales (AFR / LAMBDA / DESEQ).
constexpr Branch afBranch(real_T DW_T::*refresh, real_T displayMin, real_T displayMax)
{
    // Width 5 and two decimals hold for the three units, so only time and scale vary. The scale
    // ends are constants and do not follow Primary_StoichSetpoint: a changed set point moves the
    // value, not the ends.
    return {5, 2, refresh, displayMin, displayMax, 2};
}

// Rows 1 and 2 come first because the titles in kRefsII read their texts. Target_O2 feeds three
// rows: row 2 makes the text and the target number, rows 11 and 14 the needles. The AFR peaks come
// from the locals already as AFR, which is why they have a rule of their own instead of AfValue.
constexpr Row kRowsII[] = {
    // 1 wastegate set point (PA): text for the titles, set-point needle
    {.b = B_(WasteGate_SetPoint), .rule = Rule::PA, .text = B_(ValueString), .age = L_(rtb_Age_hfj),
     .number = B_(ValueDouble_os),
     .branch = {{{2, 2, DW_(UnitDelay1_DSTATE_ValueString_PSI)},
                 {3, 0, DW_(UnitDelay1_DSTATE_ValueString_kPa)},
                 {3, 1, DW_(UnitDelay1_DSTATE_ValueString_bar)}}}},
    // 2 target air-fuel value: text for the titles, target of the large AFR gauge
    {.b = B_(Target_O2), .rule = Rule::AfTarget, .text = B_(ValueString_j), .age = L_(rtb_Age_d),
     .number = B_(ValueDouble_oz), .numDec = B_(NumDec_hn),
     .branch = {{{5, 2, DW_(UnitDelay1_DSTATE_ValueString_j_AFR), 0.0, 0.0, 2},
                 {5, 2, DW_(UnitDelay1_DSTATE_ValueString_j_LAMBDA), 0.0, 0.0, 2},
                 {5, 2, DW_(UnitDelay1_DSTATE_ValueString_j_DESEQ), 0.0, 0.0, 2}}}},
    // 3 wheel speed difference, right peak (gated by the time since start)
    {.local = L_(rtb_MinMax_eq), .text = B_(RPeakValue_ck), .age = L_(rtb_Age_bd), .number = B_(RPeakDouble_bw),
     .branch = {{{2, 0, DW_(UnitDelay1_DSTATE_RPeakValue_ck)}}}},
    // 4 wheel speed difference
    {.b = B_(Differential_WheelSpeed), .text = B_(ValueString_p5), .age = L_(rtb_Age_bd), .number = B_(ValueDouble_gz),
     .displayMin = B_(DisplayMin_po), .displayMax = B_(DisplayMax_bu), .numDec = B_(NumDec_gs),
     .branch = {{{2, 0, DW_(UnitDelay1_DSTATE_ValueString_p5), -50.0, 50.0, 0}}}},
    // 5 clutch slip
    {.b = B_(SlipPercent), .text = B_(ValueString_dh), .age = L_(rtb_Age_hf), .number = B_(ValueDouble_dd),
     .displayMin = B_(DisplayMin_p4k), .displayMax = B_(DisplayMax_np), .numDec = B_(NumDec_cp),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_dh), 0.0, 100.0, 0}}}},
    // 6 injector duty, right peak
    {.local = L_(rtb_MinMax_gl), .text = B_(RPeakValue_oy), .age = L_(rtb_Age_bd), .number = B_(RPeakDouble_m4),
     .branch = {{{5, 2, DW_(UnitDelay1_DSTATE_RPeakValue_oy)}}}},
    // 7 injector duty
    {.b = B_(Primary_Injector_Duty), .text = B_(ValueString_js), .age = L_(rtb_Age_bd), .number = B_(ValueDouble_oa),
     .displayMin = B_(DisplayMin_ia), .displayMax = B_(DisplayMax_l3), .numDec = B_(NumDec_hb),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_js), 0.0, 100.0, 0}}}},
    // 8 throttle position (a byte)
    {.b8 = B_(TPS_g), .text = B_(ValueString_bw), .age = L_(rtb_Age_bd), .number = B_(ValueDouble_ph),
     .displayMin = B_(DisplayMin_h5), .displayMax = B_(DisplayMax_fd), .numDec = B_(NumDec_lt),
     .branch = {{{3, 0, DW_(UnitDelay1_DSTATE_ValueString_bw), 0.0, 100.0, 0}}}},
    // 9 AFR1
    {.b = B_(Final_O2_Bank1), .rule = Rule::AfValue, .text = B_(ValueString_f), .age = L_(rtb_Age_e0),
     .number = B_(ValueDouble), .displayMin = B_(DisplayMin), .displayMax = B_(DisplayMax), .numDec = B_(NumDec),
     .branch = {{afBranch(DW_(UnitDelay1_DSTATE_ValueString_f_AFR), 8.0, 18.0),
                 afBranch(DW_(UnitDelay1_DSTATE_ValueString_f_LAMBDA), 0.545, 1.2262),
                 afBranch(DW_(UnitDelay1_DSTATE_ValueString_f_DESEQ), 0.8156, 1.835)}}},
    // 10 AFR1, right peak
    {.local = L_(rtb_MinMax_ag), .rule = Rule::AfPeak, .text = B_(RPeakValue), .age = L_(rtb_Age_e0),
     .number = B_(RPeakDouble),
     .branch = {{afBranch(DW_(UnitDelay1_DSTATE_RPeakValue_AFR), 0.0, 0.0),
                 afBranch(DW_(UnitDelay1_DSTATE_RPeakValue_LAMBDA), 0.0, 0.0),
                 afBranch(DW_(UnitDelay1_DSTATE_RPeakValue_DESEQ), 0.0, 0.0)}}},
    // 11 AFR1, target needle
    {.b = B_(Target_O2), .rule = Rule::AfNeedle, .number = B_(TargetPeakDouble)},
    // 12 AFR2
    {.b = B_(Final_O2_Bank2), .rule = Rule::AfValue, .text = B_(ValueString_g), .age = L_(rtb_Age_e0),
     .number = B_(ValueDouble_p), .displayMin = B_(DisplayMin_h), .displayMax = B_(DisplayMax_n), .numDec = B_(NumDec_a),
     .branch = {{afBranch(DW_(UnitDelay1_DSTATE_ValueString_g_AFR), 8.0, 18.0),
                 afBranch(DW_(UnitDelay1_DSTATE_ValueString_g_LAMBDA), 0.545, 1.2262),
                 afBranch(DW_(UnitDelay1_DSTATE_ValueString_g_DESEQ), 0.8156, 1.835)}}},
    // 13 AFR2, right peak
    {.local = L_(rtb_MinMax_jc), .rule = Rule::AfPeak, .text = B_(RPeakValue_n), .age = L_(rtb_Age_e0),
     .number = B_(RPeakDouble_j),
     .branch = {{afBranch(DW_(UnitDelay1_DSTATE_RPeakValue_n_AFR), 0.0, 0.0),
                 afBranch(DW_(UnitDelay1_DSTATE_RPeakValue_n_LAMBDA), 0.0, 0.0),
                 afBranch(DW_(UnitDelay1_DSTATE_RPeakValue_n_DESEQ), 0.0, 0.0)}}},
    // 14 AFR2, target needle
    {.b = B_(Target_O2), .rule = Rule::AfNeedle, .number = B_(TargetPeakDouble_b)},
};

// Titles composed on every run from captions and the texts of rows 1 and 2.
constexpr Title kTitles[] = {
    {B_(vorlix_string_printf), true, B_(g_WasteGatePressure), B_(g_Setpt), B_(ValueString)},  // WG PRESS (Setpt = ...)
    {B_(vorlix_string_printf_f), false, B_(g_AFR2), B_(g_Target), B_(ValueString_j)},         // AFR2 (Target=...)
    {B_(vorlix_string_printf_m), false, B_(g_AFR1), B_(g_Target), B_(ValueString_j)},         // AFR1 (Target=...)
    {B_(vorlix_string_printf_j), true, B_(g_MAP), B_(g_Setpt), B_(ValueString)},              // MAP (Setpt = ...)
};
// These four indexes must follow the order of kTitles, as runRef uses them for the template and
// for the buffer alike.
constexpr uint8_T kTitleWastegate = 0;
constexpr uint8_T kTitleAfr2 = 1;
constexpr uint8_T kTitleAfr1 = 2;
constexpr uint8_T kTitleMap = 3;

// Each title stands after the row whose text it quotes: the wastegate title runs before row 2,
// when row 1 has just stored the set point, and the two AFR titles before row 3, when row 2 has
// stored the target. The MAP title also quotes row 1 and may wait until row 9. Moving one ahead of
// its row would join the text reference of the previous run.
constexpr Ref kRefsII[] = {
    title(2, kTitleWastegate),
    label(2, B_(vorlix_string2_k)),  // AFR2 tile
    icon(2, B_(Icon_jt), &image_Al_r6),
    title(3, kTitleAfr2),
    label(3, B_(vorlix_string2_o)),  // AFR1 tile
    icon(3, B_(Icon_iy), &image_Al_r6),
    title(3, kTitleAfr1),
    label(4, B_(vorlix_string_ib)),
    icon(4, B_(Icon_mr), &image_bjR_U),
    label(5, B_(vorlix_string_bf)),
    icon(5, B_(Icon_ll), &image_bjR_U),
    label(7, B_(vorlix_string_kw)),
    icon(7, B_(Icon_cs), &image_oOTGB),
    label(8, B_(vorlix_string_fs)),
    icon(8, B_(Icon_ie), &image_iWXpc),
    icon(9, B_(vorlix_hmi_image3_gl), &image_Al_r6),  // MAP tile
    title(9, kTitleMap),
    icon(9, B_(Icon_iyo), &image_bgqif),  // non-driven wheel speed
    icon(9, B_(Icon_cy), &image_Mq9uM),   // driven wheel speed
    label(9, B_(vorlix_string_gq)),       // transmission temperature
    icon(9, B_(Icon_nc), &image_2slF7),
    label(9, B_(vorlix_string_d4)),  // EGT1
    icon(9, B_(Icon_lt), &image_98CXQ),
    label(9, B_(vorlix_string_m5)),  // oil temperature
    icon(9, B_(Icon_oa), &image_slFfd),
    label(9, B_(vorlix_string2_o0)),  // intake air temperature
    icon(9, B_(Icon_mb), &image_wswmM),
    label(9, B_(vorlix_string_o4)),  // coolant temperature
    icon(9, B_(Icon_et), &image_Wk3UG),
    label(9, B_(vorlix_string_md)),  // nitrous 4 to 1
    icon(9, B_(Icon_g5), &image_hhqs2),
    label(9, B_(vorlix_string_n0)),
    icon(9, B_(Icon_kq), &image_hhqs2),
    label(9, B_(vorlix_string_ni)),
    icon(9, B_(Icon_l3), &image_hhqs2),
    label(9, B_(vorlix_string_a)),
    icon(9, B_(Icon_fe), &image_hhqs2),
    icon(9, B_(vorlix_hmi_image3_h), &image_Al_r6),  // transmission pressure
    label(9, B_(vorlix_string_oy)),                  // coolant pressure
    icon(9, B_(vorlix_hmi_image3_mk), &image_Al_r6),
    label(9, B_(vorlix_string_j)),  // oil pressure
    icon(9, B_(vorlix_hmi_image3_a), &image_Al_r6),
    label(9, B_(vorlix_string_kq)),  // secondary fuel pressure
    icon(9, B_(vorlix_hmi_image3_jf), &image_Al_r6),
    label(9, B_(vorlix_string_ns)),  // main fuel pressure
    icon(9, B_(vorlix_hmi_image3_jx), &image_Al_r6),
    label(9, B_(vorlix_string2_eb)),  // exhaust pressure 1
    icon(9, B_(vorlix_hmi_image3_n), &image_Al_r6),
};

// ---------------------------------------------------------------------------
// Display values III: intake air, radiator pressure, driven wheel speed,
// coolant, EGT1 to EGT8, engine bay; each with its right peak.

// Temperatures: *C, then *F.
constexpr std::array<Branch, 3> temp(uint8_T widthC, real_T DW_T::*c, real_T DW_T::*f, real_T minC, real_T maxC,
                                     real_T minF, real_T maxF)
{
    // Only two branches are filled; the third stays default and cannot be reached, since
    // branchCount gives 2 for Rule::T. The two scales are passed separately and need not be
    // conversions of each other: 120 *C is 248 *F, yet the intake scale ends at 240.
    return {{{widthC, 0, c, minC, maxC, 0}, {4, 0, f, minF, maxF, 0}}};
}

constexpr std::array<Branch, 3> tempPeak(real_T DW_T::*c, real_T DW_T::*f)
{
    // No scale here, because the temperature peak rows name no displayMin, displayMax or numDec
    // member; the ends come from the value row of the same gauge.
    return {{{5, 0, c}, {4, 0, f}}};
}

// Speeds: MPH, km/h, knots.
constexpr std::array<Branch, 3> speed(real_T DW_T::*mph, real_T DW_T::*kmh, real_T DW_T::*knots)
{
    // Used by value and peak rows alike; a peak row names no scale members, so there the ends are
    // ignored. The ends are round numbers per unit, not conversions: 200 MPH would be 321.8688
    // km/h, the scale stops at 300.
    return {{{4, 0, mph, 0.0, 200.0, 0}, {4, 0, kmh, 0.0, 300.0, 0}, {4, 0, knots, 0.0, 200.0, 0}}};
}

// Expands to two rows, the value and then its right peak, so a use adds 2 rows and 4 text buffers.
// The refresh members are built by token pasting from the text names: ValueString_h gives
// UnitDelay1_DSTATE_ValueString_h_C and _F. A renamed text member therefore needs its two times
// renamed with it.
#define EGT_ROW(src, value, numberMember, lo, hi, dec, peakCand, peakText, peakNumber, msgAge)                           \
    {.b = B_(src), .rule = Rule::T, .text = B_(value), .age = L_(msgAge), .number = B_(numberMember),                    \
     .displayMin = B_(lo), .displayMax = B_(hi), .numDec = B_(dec),                                                    \
     .branch = temp(4, DW_(UnitDelay1_DSTATE_##value##_C), DW_(UnitDelay1_DSTATE_##value##_F), 315.0, 1000.0, 100.0, \
                    2000.0)},                                                                                          \
    {.local = L_(peakCand), .rule = Rule::T, .text = B_(peakText), .age = L_(msgAge), .number = B_(peakNumber),          \
     .branch = tempPeak(DW_(UnitDelay1_DSTATE_##peakText##_C), DW_(UnitDelay1_DSTATE_##peakText##_F))}

constexpr Row kRowsIII[] = {
    // 1, 2 intake air temperature
    {.b = B_(Inlet_Air_Temp), .rule = Rule::T, .text = B_(ValueString_o), .age = L_(rtb_Age_ph), .number = B_(ValueDouble_pg),
     .displayMin = B_(DisplayMin_hg), .displayMax = B_(DisplayMax_e), .numDec = B_(NumDec_c),
     .branch = temp(5, DW_(UnitDelay1_DSTATE_ValueString_o_C), DW_(UnitDelay1_DSTATE_ValueString_o_F), 0.0, 120.0, 100.0, 240.0)},
    {.local = L_(rtb_MinMax_nc), .rule = Rule::T, .text = B_(RPeakValue_m), .age = L_(rtb_Age_ph), .number = B_(RPeakDouble_f),
     .branch = tempPeak(DW_(UnitDelay1_DSTATE_RPeakValue_m_C), DW_(UnitDelay1_DSTATE_RPeakValue_m_F))},
    // 3, 4 radiator pressure (P)
    {.b = B_(Radiator_Pressure), .rule = Rule::P, .text = B_(ValueString_c), .age = L_(rtb_Age_ez), .number = B_(ValueDouble_o),
     .displayMin = B_(DisplayMin_e), .displayMax = B_(DisplayMax_c), .numDec = B_(NumDec_c4),
     .branch = {{{5, 0, DW_(UnitDelay1_DSTATE_ValueString_c_PSI), 0.0, 150.0, 0},
                 {5, 0, DW_(UnitDelay1_DSTATE_ValueString_c_kPa), 0.0, 1034.0, 0},
                 {4, 1, DW_(UnitDelay1_DSTATE_ValueString_c_bar), 0.0, 10.0, 1}}}},
    {.local = L_(rtb_MinMax_i), .rule = Rule::P, .text = B_(RPeakValue_f), .age = L_(rtb_Age_ez), .number = B_(RPeakDouble_ji),
     .branch = {{{5, 0, DW_(UnitDelay1_DSTATE_RPeakValue_f_PSI)},
                 {5, 0, DW_(UnitDelay1_DSTATE_RPeakValue_f_kPa)},
                 {4, 1, DW_(UnitDelay1_DSTATE_RPeakValue_f_bar)}}}},
    // 5, 6 driven wheel speed (S)
    {.b = B_(DrivenWheelSpeed), .rule = Rule::S, .text = B_(ValueString_d), .age = L_(rtb_Age_hfj), .number = B_(ValueDouble_l),
     .displayMin = B_(DisplayMin_k), .displayMax = B_(DisplayMax_j), .numDec = B_(NumDec_p),
     .branch = speed(DW_(UnitDelay1_DSTATE_ValueString_d_MPH), DW_(UnitDelay1_DSTATE_ValueString_d_kmh),
                     DW_(UnitDelay1_DSTATE_ValueString_d_Knts))},
    {.local = L_(rtb_MinMax_bi), .rule = Rule::S, .text = B_(RPeakValue_mj), .age = L_(rtb_Age_hfj), .number = B_(RPeakDouble_d),
     .branch = speed(DW_(UnitDelay1_DSTATE_RPeakValue_mj_MPH), DW_(UnitDelay1_DSTATE_RPeakValue_mj_kmh),
                     DW_(UnitDelay1_DSTATE_RPeakValue_mj_Knts))},
    // 7, 8 coolant temperature
    {.b = B_(Coolant_Temp), .rule = Rule::T, .text = B_(ValueString_l), .age = L_(rtb_Age_ph), .number = B_(ValueDouble_f),
     .displayMin = B_(DisplayMin_c), .displayMax = B_(DisplayMax_ch), .numDec = B_(NumDec_k),
     .branch = temp(5, DW_(UnitDelay1_DSTATE_ValueString_l_C), DW_(UnitDelay1_DSTATE_ValueString_l_F), 40.0, 120.0, 100.0, 240.0)},
    {.local = L_(rtb_MinMax_ej), .rule = Rule::T, .text = B_(RPeakValue_g), .age = L_(rtb_Age_ph), .number = B_(RPeakDouble_i),
     .branch = tempPeak(DW_(UnitDelay1_DSTATE_RPeakValue_g_C), DW_(UnitDelay1_DSTATE_RPeakValue_g_F))},
    // 9 to 24 EGT1 to EGT8, each value then its right peak
    EGT_ROW(EGT1, ValueString_h, ValueDouble_k, DisplayMin_a, DisplayMax_ns, NumDec_b, rtb_MinMax_c, RPeakValue_d, RPeakDouble_g, rtb_Age_f),
    EGT_ROW(EGT2, ValueString_p, ValueDouble_e, DisplayMin_n, DisplayMax_d, NumDec_f, rtb_MinMax_a, RPeakValue_i, RPeakDouble_b, rtb_Age_f),
    EGT_ROW(EGT3, ValueString_gd, ValueDouble_c, DisplayMin_p, DisplayMax_i, NumDec_d, rtb_MinMax_g, RPeakValue_j, RPeakDouble_gi, rtb_Age_f),
    EGT_ROW(EGT4, ValueString_fh, ValueDouble_el, DisplayMin_j, DisplayMax_l, NumDec_i, rtb_MinMax_j, RPeakValue_b, RPeakDouble_gc, rtb_Age_f),
    EGT_ROW(EGT5, ValueString_dv, ValueDouble_n, DisplayMin_g, DisplayMax_b, NumDec_j, rtb_MinMax_l, RPeakValue_k, RPeakDouble_l, rtb_Age_c),
    EGT_ROW(EGT6, ValueString_l0, ValueDouble_i, DisplayMin_jw, DisplayMax_k, NumDec_g, rtb_MinMax_h, RPeakValue_kq, RPeakDouble_jb, rtb_Age_c),
    EGT_ROW(EGT7, ValueString_i, ValueDouble_eq, DisplayMin_kb, DisplayMax_dx, NumDec_br, rtb_MinMax_e, RPeakValue_e, RPeakDouble_j4, rtb_Age_c),
    EGT_ROW(EGT8, ValueString_i2, ValueDouble_ps, DisplayMin_g0, DisplayMax_kr, NumDec_ai, rtb_MinMax_cz, RPeakValue_l, RPeakDouble_dk, rtb_Age_c),
    // 25, 26 engine-bay temperature
    {.b = B_(EngineBayTemp), .rule = Rule::T, .text = B_(ValueString_pf), .age = L_(rtb_Age_l), .number = B_(ValueDouble_g),
     .displayMin = B_(DisplayMin_gc), .displayMax = B_(DisplayMax_c5), .numDec = B_(NumDec_o),
     .branch = temp(5, DW_(UnitDelay1_DSTATE_ValueString_pf_C), DW_(UnitDelay1_DSTATE_ValueString_pf_F), 0.0, 120.0, 100.0, 240.0)},
    {.local = L_(rtb_MinMax_n), .rule = Rule::T, .text = B_(RPeakValue_c), .age = L_(rtb_Age_l), .number = B_(RPeakDouble_e),
     .branch = tempPeak(DW_(UnitDelay1_DSTATE_RPeakValue_c_C), DW_(UnitDelay1_DSTATE_RPeakValue_c_F))},
};
#undef EGT_ROW

// ---------------------------------------------------------------------------
// Display values IV: exhaust back pressures, fuel pressures, inlet and
// manifold pressures, manifold surface temperature.

// Pressures in PSI, kPa, bar: width.precision and scale per unit.
constexpr std::array<Branch, 3> pressure(uint8_T wPsi, uint8_T pPsi, uint8_T wBar, uint8_T pBar,
                                         real_T DW_T::*psi, real_T DW_T::*kpa, real_T DW_T::*bar,
                                         real_T minPsi, real_T maxPsi, uint8_T dPsi, real_T maxKpa, real_T maxBar,
                                         uint8_T dBar)
{
    // The argument order is format PSI, format bar, times, then scales. The kPa branch is fixed to
    // width 5, no decimals and a scale from 0.0, and bar starts at 0.0 too; only PSI takes a lower
    // end, which the PA rows set to -14.7.
    return {{{wPsi, pPsi, psi, minPsi, maxPsi, dPsi}, {5, 0, kpa, 0.0, maxKpa, 0}, {wBar, pBar, bar, 0.0, maxBar, dBar}}};
}

// A peak row of a pressure: texts only.
constexpr std::array<Branch, 3> pressurePeak(uint8_T wPsi, uint8_T pPsi, uint8_T wBar, uint8_T pBar,
                                             real_T DW_T::*psi, real_T DW_T::*kpa, real_T DW_T::*bar)
{
    // The times must come in the order PSI, kPa, bar, because their position decides which unit
    // they serve; swapped times would still compile, as they have the same type.
    return {{{wPsi, pPsi, psi}, {5, 0, kpa}, {wBar, pBar, bar}}};
}

// Yields three arguments, not one, in the order pressure and pressurePeak take them. ValueString_n
// becomes UnitDelay1_DSTATE_ValueString_n_PSI, then _kPa, then _bar.
#define TIMERS3(text) DW_(UnitDelay1_DSTATE_##text##_PSI), DW_(UnitDelay1_DSTATE_##text##_kPa), DW_(UnitDelay1_DSTATE_##text##_bar)

// Value and peak formats may differ within a pair: exhaust pressure in PSI has no decimals for the
// value but two for the peak. The manifold pressure comes from a 16-bit member, which valueOf
// widens before the PA rule is applied.
constexpr Row kRowsIV[] = {
    // 1, 2 exhaust back pressure 1 (PA)
    {.b = B_(ExhaustBP), .rule = Rule::PA, .text = B_(ValueString_ol), .age = L_(rtb_Age_fo), .number = B_(ValueDouble_g5),
     .displayMin = B_(DisplayMin_o), .displayMax = B_(DisplayMax_eu), .numDec = B_(NumDec_e),
     .branch = pressure(5, 0, 4, 1, TIMERS3(ValueString_ol), -14.7, 60.0, 0, 500.0, 5.0, 1)},
    {.local = L_(rtb_MinMax_o), .rule = Rule::PA, .text = B_(RPeakValue_bh), .age = L_(rtb_Age_fo), .number = B_(RPeakDouble_gx),
     .branch = pressurePeak(5, 2, 4, 1, TIMERS3(RPeakValue_bh))},
    // 3, 4 exhaust back pressure 2 (PA)
    {.b = B_(ExhaustBP2), .rule = Rule::PA, .text = B_(ValueString_m), .age = L_(rtb_Age_fo), .number = B_(ValueDouble_oo),
     .displayMin = B_(DisplayMin_c3), .displayMax = B_(DisplayMax_p), .numDec = B_(NumDec_bt),
     .branch = pressure(5, 0, 4, 1, TIMERS3(ValueString_m), -14.7, 60.0, 0, 500.0, 5.0, 1)},
    {.local = L_(rtb_MinMax_p2), .rule = Rule::PA, .text = B_(RPeakValue_i3), .age = L_(rtb_Age_fo), .number = B_(RPeakDouble_a),
     .branch = pressurePeak(5, 2, 4, 1, TIMERS3(RPeakValue_i3))},
    // 5 main fuel pressure (P)
    {.b = B_(Primary_Fuel_Pressure), .rule = Rule::P, .text = B_(ValueString_n), .age = L_(rtb_Age_fo), .number = B_(ValueDouble_i1),
     .displayMin = B_(DisplayMin_jo), .displayMax = B_(DisplayMax_e3), .numDec = B_(NumDec_fu),
     .branch = pressure(5, 0, 4, 1, TIMERS3(ValueString_n), 0.0, 150.0, 0, 1034.0, 10.0, 1)},
    // 6 secondary fuel pressure (P)
    {.b = B_(Secondary_Fuel_Pressure), .rule = Rule::P, .text = B_(ValueString_og), .age = L_(rtb_Age_fo), .number = B_(ValueDouble_o1),
     .displayMin = B_(DisplayMin_j0), .displayMax = B_(DisplayMax_m), .numDec = B_(NumDec_i4),
     .branch = pressure(5, 0, 4, 1, TIMERS3(ValueString_og), 0.0, 150.0, 0, 1034.0, 10.0, 1)},
    // 7, 8 inlet pressure (PA); its peak is a throttle-gated minimum
    {.b = B_(InletPressure), .rule = Rule::PA, .text = B_(ValueString_ls), .age = L_(rtb_Age_ky), .number = B_(ValueDouble_pz),
     .displayMin = B_(DisplayMin_p5), .displayMax = B_(DisplayMax_kh), .numDec = B_(NumDec_br4),
     .branch = pressure(5, 2, 4, 2, TIMERS3(ValueString_ls), -14.7, 3.62, 2, 125.0, 1.25, 2)},
    {.local = L_(rtb_MinMax_jj), .rule = Rule::PA, .text = B_(RPeakValue_ka), .age = L_(rtb_Age_ky), .number = B_(RPeakDouble_in),
     .branch = pressurePeak(5, 2, 4, 2, TIMERS3(RPeakValue_ka))},
    // 9, 10 manifold pressure (PA, a 16-bit member)
    {.b16 = B_(MAP_p), .rule = Rule::PA, .text = B_(ValueString_di), .age = L_(rtb_Age_e0), .number = B_(ValueDouble_le),
     .displayMin = B_(DisplayMin_cj), .displayMax = B_(DisplayMax_h), .numDec = B_(NumDec_p3),
     .branch = pressure(5, 2, 4, 1, TIMERS3(ValueString_di), -14.7, 40.0, 2, 375.79, 3.75, 1)},
    {.local = L_(rtb_MinMax_jn), .rule = Rule::PA, .text = B_(RPeakValue_a), .age = L_(rtb_Age_e0), .number = B_(RPeakDouble_gcr),
     .branch = pressurePeak(5, 2, 4, 1, TIMERS3(RPeakValue_a))},
    // 11, 12 manifold surface temperature
    {.b = B_(Manifold_Surface_Temp), .rule = Rule::T, .text = B_(ValueString_f3), .age = L_(rtb_Age_lb), .number = B_(ValueDouble_k0),
     .displayMin = B_(DisplayMin_f), .displayMax = B_(DisplayMax_ea), .numDec = B_(NumDec_cd),
     .branch = temp(5, DW_(UnitDelay1_DSTATE_ValueString_f3_C), DW_(UnitDelay1_DSTATE_ValueString_f3_F), 0.0, 120.0, 100.0, 240.0)},
    {.local = L_(rtb_MinMax_hg), .rule = Rule::T, .text = B_(RPeakValue_h), .age = L_(rtb_Age_lb), .number = B_(RPeakDouble_ij),
     .branch = tempPeak(DW_(UnitDelay1_DSTATE_RPeakValue_h_C), DW_(UnitDelay1_DSTATE_RPeakValue_h_F))},
};
#undef TIMERS3

// ---------------------------------------------------------------------------
// Display values V: nitrous stages 1 to 4, non-driven wheel speed, oil,
// transmission, wastegate and brake; each with its right peak.

// A nitrous stage: its value, then a right peak that is the constant 0.0.
#define NITROUS_ROWS(src, value, numberMember, lo, hi, dec, t1, t2, t3, peakText, peakNumber, c1, c2, c3, p1, p2, p3)  \
    {.b = B_(src), .rule = Rule::P, .text = B_(value), .age = L_(rtb_Age_cd), .number = B_(numberMember),              \
     .displayMin = B_(lo), .displayMax = B_(hi), .numDec = B_(dec),                                                     \
     .branch = {{{4, 0, DW_(t1), 600.0, 1600.0, 0}, {5, 0, DW_(t2), 4000.0, 11000.0, 0}, {4, 1, DW_(t3), 40.0, 110.0, 1}}}}, \
    {.rule = Rule::P, .text = B_(peakText), .age = L_(rtb_Age_cd), .number = B_(peakNumber),                            \
     .branch = {{{5, 2, DW_(p1), 0.0, 0.0, 0, CB_(c1)}, {5, 0, DW_(p2), 0.0, 0.0, 0, CB_(c2)},                          \
                 {4, 1, DW_(p3), 0.0, 0.0, 0, CB_(c3)}}}}

// Here the refresh members carry no unit in their names, so the order of the arguments alone ties
// them to PSI, kPa, bar or to the two temperatures. rtb_MinMax_bn and NonDrivenWheelSpeed are used
// a second time: kRowsI hands them on as received for the speedometer, rows 9 and 10 convert them
// by SPEED_UNITS.
constexpr Row kRowsV[] = {
    // 1 to 8 nitrous stages 1 to 4, value and right peak
    NITROUS_ROWS(Nitrous_Pressure1, ValueString_b, ValueDouble_d, DisplayMin_i, DisplayMax_nf, NumDec_bh,
                 UnitDelay1_DSTATE_gs2, UnitDelay1_DSTATE_n0, UnitDelay1_DSTATE_pu, RPeakValue_jg, RPeakDouble_e3,
                 Gain_h, Sum_ne, Gain_dp, UnitDelay1_DSTATE_jp, UnitDelay1_DSTATE_ld, UnitDelay1_DSTATE_au),
    NITROUS_ROWS(Nitrous_Pressure2, ValueString_or, ValueDouble_la, DisplayMin_ko, DisplayMax_di, NumDec_ij,
                 UnitDelay1_DSTATE_atz, UnitDelay1_DSTATE_h1, UnitDelay1_DSTATE_nv, RPeakValue_dy, RPeakDouble_ed,
                 Gain_ld, Sum_h, Gain_nu, UnitDelay1_DSTATE_ac, UnitDelay1_DSTATE_dw, UnitDelay1_DSTATE_ic),
    NITROUS_ROWS(Nitrous_Pressure3, ValueString_li, ValueDouble_h, DisplayMin_hy, DisplayMax_o, NumDec_cw,
                 UnitDelay1_DSTATE_ce, UnitDelay1_DSTATE_de, UnitDelay1_DSTATE_js, RPeakValue_p, RPeakDouble_n,
                 Gain_n, Sum_er, Gain_i, UnitDelay1_DSTATE_ax, UnitDelay1_DSTATE_g4, UnitDelay1_DSTATE_ex),
    NITROUS_ROWS(Nitrous_Pressure4, ValueString_ib, ValueDouble_es, DisplayMin_eb, DisplayMax_dn, NumDec_h,
                 UnitDelay1_DSTATE_go, UnitDelay1_DSTATE_ki, UnitDelay1_DSTATE_d0, RPeakValue_ch, RPeakDouble_el,
                 Gain_d, Sum_cs, Gain_ly, UnitDelay1_DSTATE_ja, UnitDelay1_DSTATE_b2, UnitDelay1_DSTATE_nw),
    // 9, 10 non-driven wheel speed (S)
    {.b = B_(NonDrivenWheelSpeed), .rule = Rule::S, .text = B_(ValueString_a), .age = L_(rtb_Age_hfj), .number = B_(ValueDouble_nm),
     .displayMin = B_(DisplayMin_es), .displayMax = B_(DisplayMax_dv), .numDec = B_(NumDec_g1),
     .branch = speed(DW_(UnitDelay1_DSTATE_dk), DW_(UnitDelay1_DSTATE_pj), DW_(UnitDelay1_DSTATE_mm2))},
    {.local = L_(rtb_MinMax_bn), .rule = Rule::S, .text = B_(RPeakValue_o), .age = L_(rtb_Age_hfj), .number = B_(RPeakDouble_n3),
     .branch = speed(DW_(UnitDelay1_DSTATE_ei), DW_(UnitDelay1_DSTATE_hz), DW_(UnitDelay1_DSTATE_fy))},
    // 11, 12 oil pressure (P)
    {.b = B_(Oil_Pressure), .rule = Rule::P, .text = B_(ValueString_ch), .age = L_(rtb_Age_ez), .number = B_(ValueDouble_lu),
     .displayMin = B_(DisplayMin_m), .displayMax = B_(DisplayMax_k1), .numDec = B_(NumDec_fl),
     .branch = pressure(5, 0, 4, 1, DW_(UnitDelay1_DSTATE_na), DW_(UnitDelay1_DSTATE_no), DW_(UnitDelay1_DSTATE_nz),
                        0.0, 150.0, 0, 1000.0, 10.0, 1)},
    {.local = L_(rtb_MinMax_hd), .rule = Rule::P, .text = B_(RPeakValue_eg), .age = L_(rtb_Age_ez), .number = B_(RPeakDouble_ej),
     .branch = pressurePeak(5, 0, 4, 1, DW_(UnitDelay1_DSTATE_naf), DW_(UnitDelay1_DSTATE_aa), DW_(UnitDelay1_DSTATE_k4))},
    // 13, 14 oil temperature
    {.b = B_(OilTemp), .rule = Rule::T, .text = B_(ValueString_lsk), .age = L_(rtb_Age), .number = B_(ValueDouble_ld),
     .displayMin = B_(DisplayMin_b), .displayMax = B_(DisplayMax_li), .numDec = B_(NumDec_gc),
     .branch = temp(4, DW_(UnitDelay1_DSTATE_kg), DW_(UnitDelay1_DSTATE_jx), 40.0, 140.0, 100.0, 240.0)},
    {.local = L_(rtb_MinMax_c0), .rule = Rule::T, .text = B_(RPeakValue_fb), .age = L_(rtb_Age), .number = B_(RPeakDouble_gf),
     .branch = tempPeak(DW_(UnitDelay1_DSTATE_jk), DW_(UnitDelay1_DSTATE_gv))},
    // 15, 16 transmission pressure (P)
    {.b = B_(Transmission_Pressure), .rule = Rule::P, .text = B_(ValueString_ps), .age = L_(rtb_Age_ca), .number = B_(ValueDouble_a),
     .displayMin = B_(DisplayMin_ac), .displayMax = B_(DisplayMax_oh), .numDec = B_(NumDec_at),
     .branch = pressure(5, 0, 4, 1, DW_(UnitDelay1_DSTATE_fk), DW_(UnitDelay1_DSTATE_nj), DW_(UnitDelay1_DSTATE_ot),
                        0.0, 500.0, 0, 1000.0, 10.0, 1)},
    {.local = L_(rtb_MinMax_f4), .rule = Rule::P, .text = B_(RPeakValue_nr), .age = L_(rtb_Age_ca), .number = B_(RPeakDouble_c),
     .branch = pressurePeak(5, 0, 4, 1, DW_(UnitDelay1_DSTATE_ey), DW_(UnitDelay1_DSTATE_o2), DW_(UnitDelay1_DSTATE_ag))},
    // 17, 18 transmission temperature
    {.b = B_(TransTemp), .rule = Rule::T, .text = B_(ValueString_pc), .age = L_(rtb_Age), .number = B_(ValueDouble_ck),
     .displayMin = B_(DisplayMin_jy), .displayMax = B_(DisplayMax_o2), .numDec = B_(NumDec_hw),
     .branch = temp(4, DW_(UnitDelay1_DSTATE_aj), DW_(UnitDelay1_DSTATE_pg), 40.0, 120.0, 100.0, 240.0)},
    {.local = L_(rtb_MinMax_lx), .rule = Rule::T, .text = B_(RPeakValue_ke), .age = L_(rtb_Age), .number = B_(RPeakDouble_o),
     .branch = tempPeak(DW_(UnitDelay1_DSTATE_nc), DW_(UnitDelay1_DSTATE_mv))},
    // 19, 20 wastegate pressure (PA)
    {.b = B_(WasteGatePressure), .rule = Rule::PA, .text = B_(ValueString_p0), .age = L_(rtb_Age_ez), .number = B_(ValueDouble_gt),
     .displayMin = B_(DisplayMin_ol), .displayMax = B_(DisplayMax_hs), .numDec = B_(NumDec_jw),
     .branch = pressure(5, 2, 4, 1, DW_(UnitDelay1_DSTATE_lt), DW_(UnitDelay1_DSTATE_db), DW_(UnitDelay1_DSTATE_dv),
                        -14.7, 40.0, 2, 375.79, 3.75, 1)},
    {.local = L_(rtb_MinMax_pd), .rule = Rule::PA, .text = B_(RPeakValue_fa), .age = L_(rtb_Age_ez), .number = B_(RPeakDouble_it),
     .branch = pressurePeak(5, 2, 4, 1, DW_(UnitDelay1_DSTATE_pf), DW_(UnitDelay1_DSTATE_mx), DW_(UnitDelay1_DSTATE_f4))},
    // 21, 22 brake pressure (P)
    {.b = B_(BrakePressure), .rule = Rule::P, .text = B_(ValueString_gi), .age = L_(rtb_Age_d), .number = B_(ValueDouble_l4),
     .displayMin = B_(DisplayMin_bc), .displayMax = B_(DisplayMax_ma), .numDec = B_(NumDec_an),
     .branch = pressure(5, 0, 4, 1, DW_(UnitDelay1_DSTATE_nq), DW_(UnitDelay1_DSTATE_er), DW_(UnitDelay1_DSTATE_du),
                        0.0, 2000.0, 0, 13789.51, 137.8951, 1)},
    {.local = L_(rtb_MinMax_je), .rule = Rule::P, .text = B_(RPeakValue_a4), .age = L_(rtb_Age_d), .number = B_(RPeakDouble_bd),
     .branch = pressurePeak(5, 0, 4, 1, DW_(UnitDelay1_DSTATE_iw), DW_(UnitDelay1_DSTATE_bbo), DW_(UnitDelay1_DSTATE_hg))},
};
#undef NITROUS_ROWS

// ---------------------------------------------------------------------------
// The stretches and their text buffers.

struct Stretch {
    const Row *rows;
    unsigned rowCount;
    // May be null, but only together with a refCount of 0; the loops over refs test the count
    // before they touch the pointer.
    const Ref *refs;
    unsigned refCount;
};

template <unsigned N, unsigned M>
constexpr Stretch stretch(const Row (&rows)[N], const Ref (&refs)[M])
{
    return {rows, N, refs, M};
}

template <unsigned N>
constexpr Stretch stretch(const Row (&rows)[N])
{
    return {rows, N, nullptr, 0};
}

// The position is part of the contract: the functions Timer_7Je7r_DisplayValuesI to V pass the
// indexes 0 to 4, the assertions name the same indexes, and layout gives out buffers in this
// order.
constexpr Stretch kStretches[] = {
    stretch(kRowsI, kRefsI), stretch(kRowsII, kRefsII), stretch(kRowsIII), stretch(kRowsIV), stretch(kRowsV),
};

// Stretch II shows the count: 14 rows, of which two are needles without a text, six have one
// branch and six have three, so 6 + 18 = 24.
constexpr unsigned stanzas(const Stretch &s)
{
    unsigned n = 0;
    for (unsigned i = 0; i < s.rowCount; ++i)
        n += stanzaCount(s.rows[i]);
    return n;
}

// Refs stand in row order, and every branch of a text row has a refresh time.
constexpr bool wellFormed(const Stretch &s)
{
    // Order matters because runStretch goes through the refs with one index that only moves
    // forward. A ref with a smaller number behind a larger one would wait for the larger one and
    // run too late. Equal numbers pass, as many refs share a row.
    for (unsigned i = 1; i < s.refCount; ++i)
        if (s.refs[i].before < s.refs[i - 1].before)
            return false;
    // rowCount + 1 is allowed for refs after the last row: kRefsI ends with 68 for its 67 rows.
    for (unsigned i = 0; i < s.refCount; ++i)
        if (s.refs[i].before < 1 || s.refs[i].before > s.rowCount + 1)
            return false;
    // Checks only the branches the rule can choose, through stanzaCount, so the empty third branch
    // of a temperature row and the rows without a text pass.
    for (unsigned i = 0; i < s.rowCount; ++i)
        for (unsigned k = 0; k < stanzaCount(s.rows[i]); ++k)
            if (s.rows[i].branch[k].refresh == nullptr)
                return false;
    return true;
}

// A tripwire for the layout: the counts add up to 240 buffers. A text row added, removed or given
// a rule with another number of branches makes the build stop here until the number is changed on
// purpose.
static_assert(stanzas(kStretches[0]) == 64 && stanzas(kStretches[1]) == 24 && stanzas(kStretches[2]) == 56 &&
                  stanzas(kStretches[3]) == 34 && stanzas(kStretches[4]) == 62,
              "stanzas per stretch: 64, 24, 56, 34, 62");
static_assert(wellFormed(kStretches[0]) && wellFormed(kStretches[1]) && wellFormed(kStretches[2]) &&
                  wellFormed(kStretches[3]) && wellFormed(kStretches[4]),
              "refs in row order, a refresh time per stanza");

constexpr unsigned kStretchCount = sizeof kStretches / sizeof kStretches[0];

// First text buffer of each row: rows in stretch order, one buffer per unit
// branch of every row with a text.
struct Layout {
    // Index of the stretch's first buffer in m_texts. The stanza counts 64, 24, 56, 34 and 62 give
    // 0, 64, 88, 144 and 178.
    std::array<unsigned, kStretchCount> stretchBase{};
    unsigned total = 0;
};

constexpr Layout layout()
{
    Layout l;
    for (unsigned s = 0; s < kStretchCount; ++s) {
        // The base is taken before the own count is added, so a stretch starts where the one
        // before it ended and no two share a buffer.
        l.stretchBase[s] = l.total;
        l.total += stanzas(kStretches[s]);
    }
    return l;
}

constexpr Layout kLayout = layout();
// The two on/off texts follow the value texts.
constexpr unsigned kOnOffCount = 2;
// 240 value texts and 2 on/off texts make 242; onOffText relies on those two standing at the end.
constexpr unsigned kTextCount = kLayout.total + kOnOffCount;
constexpr unsigned kTitleCount = sizeof kTitles / sizeof kTitles[0];

// ---------------------------------------------------------------------------
// State

char m_textBuffers[kTextCount][TIMER_7JE7R_TEXT_SIZE];
// Built at compile time, which constinit enforces, so the pointers are in place before any code
// runs. Each S_String starts with the address of its own row in m_textBuffers. Static storage
// keeps the addresses valid, so the block may hold them from run to run.
constinit std::array<S_String, kTextCount> m_texts = [] {
    std::array<S_String, kTextCount> a{};
    for (unsigned i = 0; i < kTextCount; ++i)
        a[i] = {TIMER_7JE7R_TEXT_SIZE, m_textBuffers[i]};
    return a;
}();

char m_titleBuffers[kTitleCount][kTitleSize];
// One buffer per title, at the same index as its entry in kTitles. A title has no unit branches
// and so needs only one, rewritten on each run.
constinit std::array<S_String, kTitleCount> m_titles = [] {
    std::array<S_String, kTitleCount> a{};
    for (unsigned i = 0; i < kTitleCount; ++i)
        a[i] = {kTitleSize, m_titleBuffers[i]};
    return a;
}();

// ---------------------------------------------------------------------------
// Rules

// Branch of a row for the unit code set now, or -1 for a code outside the
// unit's range (no branch runs).
int branchOf(Rule rule)
{
    // Read afresh on each call, not cached, so a changed unit takes effect the next time a row
    // runs.
    const EEVariables_T &ee = EEVariables_RAMShadow;
    uint8_T code;
    switch (rule) {
    case Rule::None:
        return 0;
    case Rule::P:
    case Rule::PA:
        code = ee.PRESSURE_UNITS;
        break;
    case Rule::T:
        code = ee.TEMP_UNITS;
        break;
    case Rule::S:
        code = ee.SPEED_UNITS;
        break;
    // Takes in the four air-fuel rules; a new rule with another setting needs its own case above,
    // or it would follow AF_UNITS unnoticed.
    default:
        code = ee.AF_UNITS;
        break;
    }
    // Codes count from 1 and branches from 0: PRESSURE_UNITS 2 gives branch 1, kPa. Code 0 fails
    // the first test, TEMP_UNITS 3 the second, since Rule::T has two branches. Both tests keep the
    // index inside the part of the branch table the row has filled.
    return (code >= 1 && code <= branchCount(rule)) ? code - 1 : -1;
}

real_T afFloor(real_T x)
{
    // The comparison is written so that NaN falls to the floor: NaN >= 0.01 is false. Turned round
    // to x < kAfFloor ? kAfFloor : x it would let NaN through. Zero and negative input also give
    // 0.01, so a quotient by it stays finite for a finite set point.
    return x >= kAfFloor ? x : kAfFloor;
}

// The value of x in branch k of the rule, the operations in the order
// written (subtract, then multiply; multiply, then add).
real_T convert(Rule rule, int k, real_T x)
{
    const real_T s = Torvyn_Kolvar_V5z_B.Primary_StoichSetpoint;
    switch (rule) {
    case Rule::None:
        return x;
    case Rule::P:
        // For 400 kPa the branches give 58 PSI, 400 kPa and 4 bar.
        return k == 0 ? x * kPsiPerKpa : k == 1 ? x : x * kBarPerKpa;
    case Rule::PA:
        // Only the PSI branch is relative to atmosphere. At 200 kPa it gives (200 - 101.379) *
        // 0.145, about 14.3 PSI, while kPa and bar show the absolute 200 and 2.0; below atmosphere
        // PSI turns negative.
        return k == 0 ? (x - kAtmosphereKpa) * kPsiPerKpa : k == 1 ? x : x * kBarPerKpa;
    case Rule::T:
        // 100 *C gives 100 * 1.8 + 32 = 212 *F; with two branches, any k other than 0 means *F.
        return k == 0 ? x : x * 1.8 + 32.0;
    case Rule::S:
        return k == 0 ? x : k == 1 ? x * kKmhPerMph : x * kKnotsPerMph;
    case Rule::AfTarget:
        // With a set point of 14.7 and x = 1.25 this gives 11.76 for AFR, 0.8 for LAMBDA and 1.25
        // for DESEQ. The floor holds in the three branches, so an x of 0 shows as 0.01 in the last
        // one.
        return k == 0 ? s / afFloor(x) : k == 1 ? 1.0 / afFloor(x) : afFloor(x);
    case Rule::AfValue:
    case Rule::AfNeedle:
        // Same results as AfTarget from 0.01 upwards; below that only the AFR branch is floored,
        // while the other two work on the raw x, so this case cannot simply be merged with the one
        // above.
        return k == 0 ? s / afFloor(x) : k == 1 ? 1.0 / x : x;
    case Rule::AfPeak:
        // The input is already an AFR. With a set point of 14.7 a peak of 12 gives 12 for AFR,
        // 14.7 / 12 = 1.225 for DESEQ and 1 / 1.225, about 0.816, for LAMBDA.
        return k == 0 ? x : k == 1 ? 1.0 / (s / afFloor(x)) : s / afFloor(x);
    }
    // The nine rules return inside the switch; this line only serves a value that is not an
    // enumerator.
    return x;
}

// The value of branch k: its source converted by the row's rule, or the
// branch's constant, which is already in the branch's unit.
real_T valueOf(const Row &row, int k, const L_T &run)
{
    const B_T &b = Torvyn_Kolvar_V5z_B;
    real_T x;
    // The first source that is set wins, in this fixed order. The byte and 16-bit members are
    // widened so that convert gets a real_T in each case. A row without any of the four falls
    // through to the constant, which returns directly and so bypasses convert.
    if (row.b != nullptr)
        x = row.mean != nullptr ? (b.*row.b + b.*row.mean) / 2.0 : b.*row.b;
    else if (row.b8 != nullptr)
        x = (real_T)(b.*row.b8);
    else if (row.b16 != nullptr)
        x = (real_T)(b.*row.b16);
    else if (row.local != nullptr)
        x = run.*row.local;
    else
        return Torvyn_Kolvar_V5z_ConstB.*row.branch[k].constant;
    return convert(row.rule, k, x);
}

uint16_T ageOf(const Row &row, const L_T &run)
{
    // The age in the locals wins over the one in the block. It is passed on raw; what an old
    // message does to the text is decided by the update function, not here.
    if (row.age != nullptr)
        return run.*row.age;
    if (row.ageB != nullptr)
        return Torvyn_Kolvar_V5z_B.*row.ageB;
    return kAgeNone;
}

// Whether a stanza last rewritten at refresh - 500 ms is due at now: more
// than 250 ms later, counted modulo 2^32 like the clock.
bool refreshDue(uint32_T now, real_T refresh)
{
    // 0.0 before the first rewrite; anything that is not a time this code
    // stored (now + 500 < 2^32 + 500) is no time, so the text is rewritten.
    if (!(refresh > 0.0 && refresh < 8589934592.0))
        return true;
    // Two steps are needed: refresh can exceed 32 bits, so it goes to 64 bits first and then drops
    // the upper part. A rewrite at 4294967200 stores 4294967700, which becomes 404. Converting a
    // double beyond the range straight to 32 bits would be undefined.
    const uint32_T last = (uint32_T)(uint64_t)refresh;  // the time + 500, modulo 2^32
    // now + 500 - last is the time since the rewrite. Rewritten at 1000, last is 1500: at 1250 the
    // result is 250 and the text stays, at 1251 it is due. Across the wrap, with last 404 and now
    // 200, it is 296, the true distance. The outer cast keeps the result in 32 bits.
    return (uint32_T)(now + kRefreshOffsetMs - last) > kRefreshMs;
}

// One row: the branch of the unit set now computes its value, rewrites its
// text when due and stores the text reference, the number and the scale.
void runRow(const Row &row, S_String *texts, const L_T &run)
{
    const int k = branchOf(row.rule);
    // A unit code outside the range skips the row completely: text reference, number and scale in
    // the block keep what the last valid run stored. runStretch still steps over the row's
    // buffers, so the following rows are not affected.
    if (k < 0)
        return;
    const Branch &branch = row.branch[k];
    B_T &b = Torvyn_Kolvar_V5z_B;
    // Computed on every run even when the text is not due, because the number below is stored each
    // time.
    const real_T v = valueOf(row, k, run);
    if (row.text != nullptr) {
        // texts points at the row's first buffer; k selects the one for the unit. A PA row in bar
        // uses the third, and the other two keep their old characters.
        S_String *text = &texts[k];
        Timer_7Je7r_DisplayStanza(text, &(Torvyn_Kolvar_V5z_DWork.*branch.refresh), ageOf(row, run), branch.width,
                                  branch.precision, v);
        // Stored whether or not the characters were rewritten, since after a unit change the
        // member still points at the buffer of the former unit.
        b.*row.text = text;
    }
    // Same v as in the text, but without rounding to the precision, and without regard to the
    // message age.
    if (row.number != nullptr)
        b.*row.number = v;
    // Scale ends and decimals are tested one by one, since rows may name only some: the target
    // air-fuel row has numDec alone, the speedometer row both ends but no numDec.
    if (row.displayMin != nullptr)
        b.*row.displayMin = branch.displayMin;
    if (row.displayMax != nullptr)
        b.*row.displayMax = branch.displayMax;
    if (row.numDec != nullptr)
        b.*row.numDec = branch.numDec;
}

void runTitle(const Title &t, S_String *buffer)
{
    B_T &b = Torvyn_Kolvar_V5z_B;
    b.*t.member = buffer;
    const char *name = S_StringText(b.*t.name);
    const char *word = S_StringText(b.*t.word);
    // Follows the text member that a row has stored, which is why the row has to run first. The
    // characters in it change only when that text is refreshed, so joining the title again in
    // between gives the same text unless a caption changes.
    const char *value = S_StringText(b.*t.value);
    // The fixed characters take 6 places in the spaced form and 4 in the other. With a limit of 23
    // characters that leaves 17 or 19 for name, word and value together; size - 1 is passed as the
    // bound.
    if (t.spaced)
        TextJoin(buffer->string, buffer->size - 1, {name, " (", word, " = ", value, ")"});
    else
        TextJoin(buffer->string, buffer->size - 1, {name, " (", word, "=", value, ")"});
}

void runRef(const Ref &ref)
{
    B_T &b = Torvyn_Kolvar_V5z_B;
    switch (ref.kind) {
    case RefKind::Label:
        b.*ref.label = &Torvyn_Kolvar_V5z_EmptyText;
        break;
    case RefKind::Icon:
        b.*ref.icon = ref.picture;
        break;
    case RefKind::Title:
        runTitle(kTitles[ref.title], &m_titles[ref.title]);
        break;
    }
}

void runStretch(unsigned index, const L_T &run)
{
    const Stretch &s = kStretches[index];
    // Start of this stretch's part of m_texts. From here on the pointer moves row by row and is
    // not recomputed, so its position depends on each step below.
    S_String *texts = &m_texts[kLayout.stretchBase[index]];
    // Next ref not yet run; it is carried across the rows so that a ref runs once per pass.
    unsigned r = 0;
    for (unsigned i = 0; i < s.rowCount; ++i) {
        // before counts from 1 and i from 0, hence i + 1. A ref with before 2 runs when i is 1,
        // after row 1 and ahead of row 2. The loop takes the whole group due here, such as the
        // long one with before 9 in kRefsII.
        while (r < s.refCount && s.refs[r].before <= i + 1)
            runRef(s.refs[r++]);
        runRow(s.rows[i], texts, run);
        // Moves on even when runRow returned early for an invalid unit code, as the number of
        // buffers depends on the rule and not on the setting. This reproduces the count that
        // layout summed up at compile time.
        texts += stanzaCount(s.rows[i]);
    }
    // Runs the refs placed behind the last row; in kRefsI that is the one with before 68, which
    // the loop above does not reach.
    while (r < s.refCount)
        runRef(s.refs[r++]);
}

// ---------------------------------------------------------------------------
// On/off texts

struct OnOff {
    real_T B_T::*value;
    uint16_T L_T::*age;
    real_T DW_T::*refresh;
};

// In the order they run: manual mode, then torque-converter lock-up.
constexpr OnOff kOnOff[kOnOffCount] = {
    {B_(ManualMode), L_(rtb_Age), DW_(UnitDelay1_DSTATE_f)},
    {B_(TCC), L_(rtb_Age_d), DW_(UnitDelay1_DSTATE_h)},
};

S_String *onOffText(unsigned i)
{
    // The on/off texts start right after the value texts: index 240 for manual mode and 241 for
    // the lock-up. i must be below kOnOffCount.
    return &m_texts[kLayout.total + i];
}

}  // namespace

// ---------------------------------------------------------------------------
// Public functions

bool Timer_7Je7r_DisplayStanza(S_String *text, real_T *refresh, uint16_T age, uint8_T width, uint8_T precision,
                               real_T value)
{
    // A null argument does nothing, not even read the clock, and returns false, the same result as
    // for a text that is not yet due.
    if (text == nullptr || refresh == nullptr)
        return false;
    // One reading serves both the test and the new refresh time; with a second, later reading the
    // next interval would start late.
    const uint32_T now = Timer_7Je7r_Now();
    const bool due = refreshDue(now, *refresh);
    Torvyn_Kolvar_V5z_UpdateDisplayValue250ms(due, age, text, width, precision, value);
    // Counted from the actual rewrite, not from the time it was due, so a late run does not lead
    // to a burst of catching up. The sum is formed in real_T and does not wrap: it can reach
    // 4294967795. Since it is at least 500, a rewrite at clock 0 is still told apart from the 0.0
    // of a text not yet written.
    if (due)
        *refresh = (real_T)now + (real_T)kRefreshOffsetMs;
    return due;
}

// run is dereferenced without a test, here and in the four functions below, so it must not be
// null. The locals are passed on as const and only read.
void Timer_7Je7r_DisplayValuesI(const TIMER_7JE7R_LOCALS_T *run)
{
    runStretch(0, *run);
}

// This stretch also composes the four titles, from texts its own first two rows have just stored.
void Timer_7Je7r_DisplayValuesII(const TIMER_7JE7R_LOCALS_T *run)
{
    runStretch(1, *run);
}

void Timer_7Je7r_DisplayValuesIII(const TIMER_7JE7R_LOCALS_T *run)
{
    runStretch(2, *run);
}

void Timer_7Je7r_DisplayValuesIV(const TIMER_7JE7R_LOCALS_T *run)
{
    runStretch(3, *run);
}

void Timer_7Je7r_DisplayValuesV(const TIMER_7JE7R_LOCALS_T *run)
{
    runStretch(4, *run);
}

// The receive steps of the run must come before this, since the rows read ages and peak candidates
// from run.
void Timer_7Je7r_DisplayValues(const TIMER_7JE7R_LOCALS_T *run)
{
    Timer_7Je7r_DisplayValuesI(run);
    Timer_7Je7r_DisplayValuesII(run);
    Timer_7Je7r_DisplayValuesIII(run);
    Timer_7Je7r_DisplayValuesIV(run);
    Timer_7Je7r_DisplayValuesV(run);
}

void Timer_7Je7r_UnitCaptions(void)
{
    B_T &b = Torvyn_Kolvar_V5z_B;
    const EEVariables_T &ee = EEVariables_RAMShadow;
    // The codes match the branch order of the tables: code 1 is branch 0 and so on, so caption and
    // converted value change together. Within a group at most one condition holds; with a code out
    // of range none does, just as branchOf then picks no branch.
    Torvyn_Kolvar_V5z_AF(ee.PRESSURE_UNITS == 1, b.u_PSI, &b.PressureUnits);
    Torvyn_Kolvar_V5z_AF(ee.PRESSURE_UNITS == 2, b.u_kPa, &b.PressureUnits);
    Torvyn_Kolvar_V5z_AF(ee.PRESSURE_UNITS == 3, b.u_bar, &b.PressureUnits);
    Torvyn_Kolvar_V5z_AF(ee.SPEED_UNITS == 1, b.u_MPH, &b.SpeedUnits);
    Torvyn_Kolvar_V5z_AF(ee.SPEED_UNITS == 2, b.u_kmph, &b.SpeedUnits);
    Torvyn_Kolvar_V5z_AF(ee.SPEED_UNITS == 3, b.u_knots, &b.SpeedUnits);
    Torvyn_Kolvar_V5z_AF(ee.TEMP_UNITS == 1, b.u_C, &b.TempUnits);
    Torvyn_Kolvar_V5z_AF(ee.TEMP_UNITS == 2, b.u_F, &b.TempUnits);
    Torvyn_Kolvar_V5z_AF(ee.AF_UNITS == 1, b.u_AFR, &b.FuelUnits);
    Torvyn_Kolvar_V5z_AF(ee.AF_UNITS == 2, b.u_LAMBDA, &b.FuelUnits);
    Torvyn_Kolvar_V5z_AF(ee.AF_UNITS == 3, b.u_DESEQ, &b.FuelUnits);
}

void Timer_7Je7r_OnOffStrings(const TIMER_7JE7R_LOCALS_T *run)
{
    for (unsigned i = 0; i < kOnOffCount; ++i) {
        const OnOff &o = kOnOff[i];
        real_T &refresh = Torvyn_Kolvar_V5z_DWork.*o.refresh;
        // Read again for each text, so the two may be judged by slightly different times; each
        // stores the reading it was judged by.
        const uint32_T now = Timer_7Je7r_Now();
        const bool due = refreshDue(now, refresh);
        // This path repeats the order of Timer_7Je7r_DisplayStanza, test, update, new time,
        // because the update function takes other arguments: no width and no precision.
        Torvyn_Kolvar_V5z_UpdateDisplayValue250ms_e(due, run->*o.age, Torvyn_Kolvar_V5z_B.*o.value, onOffText(i));
        // the task's end-of-run update takes these; stored here, the effect is the same
        if (due)
            refresh = (real_T)now + (real_T)kRefreshOffsetMs;
    }
}

void Timer_7Je7r_StoreOnOffTexts(void)
{
    // Only addresses are stored, and these stay the same, so it does not matter that
    // Timer_7Je7r_OnOffStrings fills the characters later in the run. The indexes are those of
    // kOnOff: vorlix_string_o gets the ManualMode text, vorlix_string the TCC text.
    Torvyn_Kolvar_V5z_B.vorlix_string_o = onOffText(0);
    Torvyn_Kolvar_V5z_B.vorlix_string = onOffText(1);
}

const char *Timer_7Je7r_ReceivedUnit(real_T BlockIO_Torvyn_Kolvar_V5z::*b, uint16_T BlockIO_Torvyn_Kolvar_V5z::*b16,
                                     real_T TIMER_7JE7R_LOCALS_T::*local)
{
    // Searches the tables instead of keeping a second list of units, so the answer follows the
    // rule that also converts the value. The first matching row with a unit rule decides.
    for (const Stretch &s : kStretches) {
        for (unsigned i = 0; i < s.rowCount; ++i) {
            const Row &row = s.rows[i];
            // Null arguments match nothing, so a caller can pass just the one it has. Without the
            // null tests a null b would equal the unset b of many rows. Rows with a mean are
            // passed over, as their value is not that of b alone.
            const bool same = (b != nullptr && row.b == b && row.mean == nullptr) ||
                              (b16 != nullptr && row.b16 == b16) || (local != nullptr && row.local == local);
            if (!same)
                continue;
            // Names the unit of the received value, not the one set for display: P and PA convert
            // from kPa, T from *C, S from MPH.
            switch (row.rule) {
            case Rule::P:
            case Rule::PA:
                return "kPa";
            case Rule::T:
                return "degC";
            case Rule::S:
                return "MPH";
            // Leaves the switch only, so the search goes on. NonDrivenWheelSpeed first matches a
            // row without a unit rule in kRowsI, and later the Rule::S row in kRowsV, which gives
            // MPH.
            default:
                break;
            }
        }
    }
    // Reached when no row matches or the matching rows have no unit rule, for example RPM or
    // Target_O2; callers have to expect null.
    return nullptr;
}

void Timer_7Je7r_DisplayInit(void)
{
    // Clears characters only. The pointers and sizes in m_texts and m_titles stay, and the refresh
    // times in the work block are not touched here, so a value text returns with the next rewrite
    // its refresh time allows.
    for (auto &buffer : m_textBuffers)
        for (char &c : buffer)
            c = '\0';
    for (auto &buffer : m_titleBuffers)
        for (char &c : buffer)
            c = '\0';
}

