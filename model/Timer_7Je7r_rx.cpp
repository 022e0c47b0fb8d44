// CAN receive steps of the 5 ms task, driven by the layout tables.
#include "Timer_7Je7r_rx.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Timer_7Je7r_display.h"
#include "Timer_7Je7r_rx_layout.h"
#include "Torvyn_Kolvar_V5z.h"
#include "Torvyn_Kolvar_V5z_texts.h"
#include "data.h"
#include "images.h"
#include "text_format.h"

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;

// Every receive buffer here has this length, and the firmware step indexes it up to data[7].
constexpr uint8_T kFrameBytes = 8;

// Gear texts: "%2.0f" in a display-text buffer each, display stanzas of
// their own.
constexpr uint8_T kGearWidth = 2;
constexpr uint8_T kGearPrecision = 0;
constexpr uint32_T kTextBytes = TIMER_7JE7R_TEXT_SIZE;

// Identity texts: two 7-character firmware halves, 8-character numbers.
constexpr uint32_T kHalfBytes = 8;
constexpr uint8_T kNumberChars = 8;

// ---------------------------------------------------------------------------
// The constant fault texts, each in a buffer of its own (text and its NUL).

constexpr size_t textLength(const char *s)
{
    size_t n = 0;
    while (s[n] != '\0')
        n++;
    return n;
}

// Adds one byte per text for its NUL, so texts of 4 and 6 characters need 5 + 7 = 12 bytes. The
// result sizes the array below, so both must count the same way.
constexpr size_t faultTextBytes(void)
{
    size_t n = 0;
    for (const RX_FAULT_T &row : kRxFaults)
        n += textLength(row.text) + 1;
    return n;
}

// Packs the texts back to back in table order. constinit makes the compiler fill the array, so it
// is ready before any code runs.
constinit std::array<char, faultTextBytes()> m_faultChars = [] {
    std::array<char, faultTextBytes()> chars{};
    size_t k = 0;
    for (const RX_FAULT_T &row : kRxFaults) {
        for (size_t i = 0; row.text[i] != '\0'; i++)
            chars[k++] = row.text[i];
        chars[k++] = '\0';
    }
    return chars;
}();

// Finds each text by adding up the sizes before it: after texts of 4 and 6 characters the offsets
// are 0, 5 and 12. This holds only while the walk follows the order in which m_faultChars was
// packed.
constinit std::array<S_String, RX_FAULT_COUNT> m_faultTexts = [] {
    std::array<S_String, RX_FAULT_COUNT> texts{};
    size_t offset = 0;
    for (size_t i = 0; i < RX_FAULT_COUNT; i++) {
        const size_t size = textLength(kRxFaults[i].text) + 1;
        texts[i] = S_String{(uint32_T)size, m_faultChars.data() + offset};
        offset += size;
    }
    return texts;
}();

// ---------------------------------------------------------------------------
// Text buffers kept between runs.

char m_gearChars[3][kTextBytes];
// These outlive the run because the block's ValueString members are left pointing at them.
S_String m_gearTexts[3] = {
    {kTextBytes, m_gearChars[0]},
    {kTextBytes, m_gearChars[1]},
    {kTextBytes, m_gearChars[2]},
};

// firmware version, characters 1 to 7 and 8 to 14
char m_firmwareHalfChars[2][kHalfBytes];
// One frame carries only one half, so both are kept here and joined again on each run.
S_String rtb_vorlix_string_ref_fg = {kHalfBytes, m_firmwareHalfChars[0]};
S_String rtb_vorlix_string1_l = {kHalfBytes, m_firmwareHalfChars[1]};

// ---------------------------------------------------------------------------

// Reads one message into data (zeroed first) and its age into its place.
void receive(RXMSG_T m, TIMER_7JE7R_LOCALS_T *run, uint8_T data[kFrameBytes])
{
    const RX_MESSAGE_T &msg = kRxMessages[m];
    // The reader's result is ignored below, so zeroing makes the fields decode from zeros, not
    // stack leftovers, when it writes nothing.
    memset(data, 0, kFrameBytes);
    // A message keeps its age either in the run's locals or in the block. With runAge null,
    // blockAge must be set.
    uint16_T *age = msg.runAge != nullptr ? &(run->*msg.runAge) : &(Torvyn_Kolvar_V5z_B.*msg.blockAge);
    (void)msg.reader(age, nullptr, nullptr, data, kFrameBytes);
}

void storeField(const RX_FIELD_T &f, TIMER_7JE7R_LOCALS_T *run, const uint8_T data[kFrameBytes])
{
    const uint32_T raw = RxFieldRaw(f, data);
    switch (f.dest.kind) {
    case RX_TO_B_REAL:
        Torvyn_Kolvar_V5z_B.*f.dest.bReal = RxFieldValue(f, raw);
        break;
    case RX_TO_B_U16:
        Torvyn_Kolvar_V5z_B.*f.dest.bU16 = (uint16_T)raw;  // the low 16 bits
        break;
    case RX_TO_B_U8:
        Torvyn_Kolvar_V5z_B.*f.dest.bU8 = (uint8_T)raw;
        break;
    case RX_TO_RUN_REAL:
        run->*f.dest.run = RxFieldValue(f, raw);
        break;
    }
}

// The comparisons are strict: a TPS of exactly 70 keeps RX_GATE_TPS70 closed. RAMVariables holds
// what Timer_7Je7r_ReceiveIdentity last copied there, while the MAPP gate reads MAP_p straight
// from the block.
bool gateOpen(RX_GATE_T gate)
{
    const RAMVariables_T &ram = RAMVariables;
    switch (gate) {
    case RX_GATE_NONE:
        return true;
    case RX_GATE_TPS70:
        return ram.TPS > 70;
    case RX_GATE_TPS80:
        return ram.TPS > 80;
    case RX_GATE_TPS90:
        return ram.TPS > 90;
    case RX_GATE_MAP140_TPS70:
        return ram.MAP > 140 && ram.TPS > 70;
    case RX_GATE_MAPP140_TPS70:
        return Torvyn_Kolvar_V5z_B.MAP_p > 140 && ram.TPS > 70;
    case RX_GATE_RPM1000:
        return ram.RPM > 1000.0;
    case RX_GATE_RUN5S:
        return ram.Time_Since_Run > 5.0;
    }
    // Reached only by a value outside the listed gates, which counts as closed.
    return false;
}

// The first non-null source wins, in the order bReal, bU16, run. The last is used unchecked, so a
// row must set at least one.
real_T holdInput(const RX_INPUT_T &in, const TIMER_7JE7R_LOCALS_T *run)
{
    real_T u;
    if (in.bReal != nullptr)
        u = Torvyn_Kolvar_V5z_B.*in.bReal;
    else if (in.bU16 != nullptr)
        u = Torvyn_Kolvar_V5z_B.*in.bU16;
    else
        u = run->*in.run;
    return in.factor == 1.0 ? u : u * in.factor;
}

void evaluateHold(const RX_HOLD_T &h, TIMER_7JE7R_LOCALS_T *run)
{
    // The state is only read here. The result goes to the candidate, and Timer_7Je7r_StorePeaks
    // makes it the next state.
    const real_T p = Torvyn_Kolvar_V5z_DWork.*h.state;
    real_T u;
    if (gateOpen(h.gate)) {
        u = holdInput(h.input, run);
    } else if (h.kind == RX_MIN) {
        // a closed gate would feed 0.0, which would pin every gated minimum
        // at 0.0: the minimum keeps its state instead
        run->*h.candidate = p;
        return;
    } else {
        // A maximum with a closed gate is compared with 0.0: a state of 5 stays 5, but a state of
        // -3 rises to 0.
        u = 0.0;
    }
    // A NaN state is replaced by whatever comes in, while a NaN input fails both comparisons and
    // leaves a numeric state alone. For a maximum with state 120, an input of 118 keeps 120 and
    // 125 replaces it.
    const bool take = std::isnan(p) || (h.kind == RX_MAX ? u >= p : u <= p);
    run->*h.candidate = take ? u : p;
}

void receiveMessage(RXMSG_T m, TIMER_7JE7R_LOCALS_T *run)
{
    uint8_T data[kFrameBytes];
    receive(m, run, data);
    // Fields are stored before the holds are evaluated, because a hold takes its input, and
    // possibly its gate, from the places they fill.
    const RX_RANGE_T fields = kRxFieldRanges[m];
    for (unsigned i = fields.first; i < fields.first + fields.count; i++)
        storeField(kRxFields[i], run, data);
    const RX_RANGE_T holds = kRxHoldRanges[m];
    for (unsigned i = holds.first; i < holds.first + holds.count; i++)
        evaluateHold(kRxHolds[i], run);
}

// Messages first..last in reading order.
void receiveMessages(RXMSG_T first, RXMSG_T last, TIMER_7JE7R_LOCALS_T *run)
{
    // Relies on the RXMSG_T values being numbered in reading order; a first above last reads
    // nothing.
    for (unsigned m = first; m <= last; m++)
        receiveMessage((RXMSG_T)m, run);
}

void receiveFaultMessage(RXMSG_T m, TIMER_7JE7R_LOCALS_T *run)
{
    uint8_T data[kFrameBytes];
    receive(m, run, data);
    const RX_RANGE_T rows = kRxFaultRanges[m];
    for (unsigned i = rows.first; i < rows.first + rows.count; i++) {
        const RX_FAULT_T &row = kRxFaults[i];
        // Bit 0 is the lowest: with row.bit 3, a byte of 0x08 gives 1.0 and 0x07 gives 0.0.
        Torvyn_Kolvar_V5z_B.*row.flag = ((data[row.byte] >> row.bit) & 1u) != 0 ? 1.0 : 0.0;
    }
}

// Copies of the peak candidates (all but the EGT ones when egt is false,
// only those when it is true) into the RAM block.
void copyPeaks(const TIMER_7JE7R_LOCALS_T *run, bool egt)
{
    // Reads candidates, not states, so the holds must have been evaluated earlier in the run.
    for (const RX_HOLD_T &h : kRxHolds) {
        const bool isEgt = h.msg == M_148 || h.msg == M_149;
        if (isEgt == egt)
            RAMVariables.*h.ram = (real32_T)(run->*h.candidate);
    }
}

// An identity number: the frame's bytes up to the first 0, at most 8.
void copyNumber(string text, const uint8_T data[kFrameBytes])
{
    if (text == nullptr || text->string == nullptr || text->size == 0)
        return;
    const uint32_T n = text->size < kNumberChars ? text->size : kNumberChars;
    memcpy(text->string, data, n);
    // The NUL goes after the eight characters, or into the last byte of a shorter buffer. With
    // size 9 or more it lands at index 8; with size 5, five bytes are copied and the fifth is
    // overwritten.
    text->string[text->size - 1 < kNumberChars ? text->size - 1 : kNumberChars] = '\0';
}

void gearText(S_String *buffer, uint16_T age, real_T value, string *member, real_T *timer)
{
    Timer_7Je7r_DisplayStanza(buffer, timer, age, kGearWidth, kGearPrecision, value);
    *member = buffer;
}

}  // namespace

void Timer_7Je7r_ReceiveStatus(TIMER_7JE7R_LOCALS_T *run)
{
    receiveMessage(M_109, run);
}

void Timer_7Je7r_ReceiveExhaustKnock(TIMER_7JE7R_LOCALS_T *run)
{
    receiveMessages(M_151, M_140, run);
}

void Timer_7Je7r_ReceivePort1(TIMER_7JE7R_LOCALS_T *run)
{
    receiveMessage(M_130, run);
}

void Timer_7Je7r_ReceiveFaults(TIMER_7JE7R_LOCALS_T *run)
{
    receiveFaultMessage(M_133, run);
    receiveFaultMessage(M_132, run);
    receiveFaultMessage(M_121, run);
}

void Timer_7Je7r_ReceiveEngine(TIMER_7JE7R_LOCALS_T *run)
{
    receiveMessages(M_127, M_125, run);
}

void Timer_7Je7r_ReceiveIdentity(TIMER_7JE7R_LOCALS_T *run)
{
    B_T &B = Torvyn_Kolvar_V5z_B;
    RAMVariables_T &ram = RAMVariables;
    uint8_T data[kFrameBytes];

    // firmware version: byte 0 selects the half, bytes 1..7 its characters
    receive(M_122, run, data);
    // The two calls get opposite conditions from byte 0: nonzero selects characters 8 to 14, zero
    // characters 1 to 7.
    Torvyn_Kolvar_V5z_WriteStringHigh(data[0] != 0, data[1], data[2], data[3], data[4], data[5], data[6], data[7],
                                      &rtb_vorlix_string1_l);
    Torvyn_Kolvar_V5z_WriteStringHigh(data[0] == 0, data[1], data[2], data[3], data[4], data[5], data[6], data[7],
                                      &rtb_vorlix_string_ref_fg);
    string rtb_FirmwareVersionString = &s1177__0004;
    TextJoin(rtb_FirmwareVersionString->string, rtb_FirmwareVersionString->size - 1,
             {S_StringText(&rtb_vorlix_string_ref_fg), S_StringText(&rtb_vorlix_string1_l)});

    // From here on the gates that read RAMVariables see these values; those evaluated earlier used
    // the previous copy.
    ram.MAP = B.MAP_p;
    ram.MIL = B.MIL;
    ram.TPS = B.TPS_g;
    ram.Time_Since_Run = (real32_T)B.TimeSinceRun;
    ram.RPM = (real32_T)B.RPM;
    copyPeaks(run, false);

    // The buffer is reused for each identity message, which works because receive zeroes it first.
    receive(M_124, run, data);
    copyNumber(&s2705__0004, data);

    copyPeaks(run, true);
    ram.TC_Loss_Rate = (real32_T)B.TC_Loss_Rate;
    ram.Y_Accel_ROC = (real32_T)B.Y_Accel_ROC;

    receive(M_123, run, data);
    copyNumber(&s2896__0004, data);
}

void Timer_7Je7r_GearTexts(const TIMER_7JE7R_LOCALS_T *run)
{
    B_T &B = Torvyn_Kolvar_V5z_B;
    D_Work_Torvyn_Kolvar_V5z &DW = Torvyn_Kolvar_V5z_DWork;
    // All three gear texts share one age, but each has its own buffer and its own timer state.
    gearText(&m_gearTexts[0], run->rtb_Age, B.ShifterPosition, &B.ValueString_lq, &DW.UnitDelay1_DSTATE_o);
    B.Icon = &image_UQpk2;
    gearText(&m_gearTexts[1], run->rtb_Age, B.Calculated_Gear, &B.ValueString_dm, &DW.UnitDelay1_DSTATE_c);
    gearText(&m_gearTexts[2], run->rtb_Age, B.DesiredGear, &B.ValueString_di2, &DW.UnitDelay1_DSTATE_j);
}

void Timer_7Je7r_FaultTexts(void)
{
    // Only pointers are set; the texts themselves stay in m_faultChars.
    for (size_t i = 0; i < RX_FAULT_COUNT; i++)
        Torvyn_Kolvar_V5z_B.*kRxFaults[i].textMember = &m_faultTexts[i];
}

void Timer_7Je7r_StorePeaks(const TIMER_7JE7R_LOCALS_T *run)
{
    // Commits every row of the table, so each hold must have been evaluated in this run, or a
    // stale candidate would replace its state. Running it before the holds would do the same.
    for (const RX_HOLD_T &h : kRxHolds)
        Torvyn_Kolvar_V5z_DWork.*h.state = run->*h.candidate;
}

uint16_T Timer_7Je7r_CountOf(real32_T value, real_T scale)
{
    const real_T x = (real_T)value * scale;
    // Written as a negated test so that NaN, which fails every comparison, also ends here.
    if (!(x > 0.0))
        return 0;  // negative, zero or NaN
    // Converting a value beyond the range of uint16_T is undefined in C++, so large ones are
    // capped first: 700 times 100 gives 65535, not 70000.
    if (x >= 65535.0)
        return 65535;
    // The fraction is cut off, not rounded: 2.5 times 3 is 7.5 and returns 7.
    return (uint16_T)x;
}
