// DBC and A2L descriptions of the unit, from the program's own tables.
#include "host/layer/tool_descriptions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Timer_7Je7r_cal.h"
#include "Timer_7Je7r_display.h"
#include "XcpDriver/xcp.h"
#include "can_38652__0002.h"
#include "data.h"
#include "xcp_map.h"
#include "xcp_protocol.h"

namespace {

// Writes two text descriptions of the unit to a stream the caller has opened: a DBC file of its
// CAN messages and an A2L file of its XCP slave. ToolWriteDbc walks the receive tables message by
// message, has ToolField turn a table row into DBC terms and prints signals through dbcSignal.
// ToolWriteA2l prints the module header and memory segments, then the slave's parameters through
// a2lIfData, then one object per map row through a2lObject. The tables are only read, and tables
// paired by index must stay in the same order. Print results are not looked at one by one; both
// writers judge the stream at their end.
constexpr const char *kEcuNode = "ECU";
constexpr const char *kUnitNode = "Dashboard";

// ---------------------------------------------------------------------------
// DBC

void messageName(char *out, size_t size, uint32_T id, bool own)
{
    // The id goes into the name as at least three hex digits, so 0x122 from the engine side
    // becomes ECU_122 and 0x131 from the unit becomes Dashboard_131.
    snprintf(out, size, "%s_%03X", own ? kUnitNode : kEcuNode, id);
}

// mux: "" for a plain signal, "M" for the multiplexor, "m<n>" for a signal
// that value n of the multiplexor selects.
void dbcSignal(FILE *out, const char *name, unsigned startBit, unsigned length, bool littleEndian, bool isSigned,
               double factor, double offset, double min, double max, const char *unit, const char *receiver,
               const char *mux = "")
{
    // Each number is formatted into its own buffer first, because one fprintf prints all four. The
    // first character of byte 0x122/1 in half 0, for instance, comes out as: SG_ FirmwareVersion_1
    // m0 : 15|8@0+ (1,0) [0|255] "" Dashboard. After the @, 1 means little-endian and 0
    // big-endian; the sign that follows is - for signed and + for unsigned.
    char f[32], o[32], lo[32], hi[32];
    ToolNumber(f, sizeof f, factor);
    ToolNumber(o, sizeof o, offset);
    ToolNumber(lo, sizeof lo, min);
    ToolNumber(hi, sizeof hi, max);
    fprintf(out, " SG_ %s %s%s: %u|%u@%c%c (%s,%s) [%s|%s] \"%s\" %s\n", name, mux, *mux ? " " : "", startBit, length,
            littleEndian ? '1' : '0', isSigned ? '-' : '+', f, o, lo, hi, unit, receiver);
}

// A bit given as byte and bit (7 the most significant) in DBC numbering.
unsigned dbcBit(unsigned byte, unsigned bit)
{
    // Byte 1, bit 7 gives 15 and byte 2, bit 0 gives 16.
    return byte * 8u + bit;
}

// The identity texts as the unit reads them, a character a byte: bytes 1
// to 7 of 0x122 are one half of the firmware version, byte 0 says which;
// bytes 0 to 7 of 0x124 and 0x123 are the part and serial numbers.
struct DBC_TEXT_T {
    RXMSG_T msg;
    const char *name;
    unsigned firstByte, count;
    int mux;             // the multiplexor value that selects the characters, -1: none
    unsigned firstChar;  // number of the first character, from 1
};
// Both the multiplexor signal and its CM_ comment use this name; a comment only attaches to a
// signal spelled the same way.
constexpr const char *kFirmwareHalf = "FirmwareVersion_Half";
// The two rows of M_122 cover the same bytes 1 to 7 and are told apart by the multiplexor value
// alone. Their first characters, 1 and 8, number the text through from 1 to 14 without a gap or a
// repeated signal name.
constexpr DBC_TEXT_T kDbcTexts[] = {
    {M_122, "FirmwareVersion", 1, 7, 0, 1},
    {M_122, "FirmwareVersion", 1, 7, 1, 8},
    {M_124, "PartNumber", 0, 8, -1, 1},
    {M_123, "SerialNumber", 0, 8, -1, 1},
};

void dbcTexts(FILE *out, RXMSG_T m)
{
    // Two rows of one message may need the multiplexor, but a signal may be defined just once in a
    // message. The flag starts afresh with each call, that is, with each message.
    bool muxWritten = false;
    for (const DBC_TEXT_T &t : kDbcTexts) {
        if (t.msg != m)
            continue;
        char mux[16] = "";
        if (t.mux >= 0) {
            if (!muxWritten)
                dbcSignal(out, kFirmwareHalf, dbcBit(0, 7), 8, false, false, 1.0, 0.0, 0.0, 255.0, "", kUnitNode, "M");
            muxWritten = true;
            snprintf(mux, sizeof mux, "m%d", t.mux);
        }
        // One 8-bit signal per character, starting at the byte's top bit. For the second firmware
        // row, i = 0 gives FirmwareVersion_8 at start bit 15 under m1, and i = 6 gives
        // FirmwareVersion_14 at start bit 63.
        for (unsigned i = 0; i < t.count; i++) {
            char name[40];
            snprintf(name, sizeof name, "%s_%u", t.name, t.firstChar + i);
            dbcSignal(out, name, dbcBit(t.firstByte + i, 7), 8, false, false, 1.0, 0.0, 0.0, 255.0, "", kUnitNode, mux);
        }
    }
}

// ---------------------------------------------------------------------------
// A2L

struct A2L_TYPE_T {
    const char *name;    // the A2L data type
    const char *layout;  // its record layout
    const char *conversion;
    double min, max;
};

// The type's value is the index into the table, so the rows must stand in the order of
// XCP_MAP_TYPE_T. A value past XCP_MAP_TEXT is described as XCP_MAP_U8 instead of reading beyond
// the table. The layout and conversion names must match the RECORD_LAYOUT and COMPU_METHOD blocks
// that ToolWriteA2l prints.
const A2L_TYPE_T &a2lType(XCP_MAP_TYPE_T t)
{
    static const A2L_TYPE_T kTypes[] = {
        {"UBYTE", "RL_UBYTE", "CM_INTEGER", 0.0, 255.0},
        {"SBYTE", "RL_SBYTE", "CM_INTEGER", -128.0, 127.0},
        {"UWORD", "RL_UWORD", "CM_INTEGER", 0.0, 65535.0},
        {"SWORD", "RL_SWORD", "CM_INTEGER", -32768.0, 32767.0},
        {"ULONG", "RL_ULONG", "CM_INTEGER", 0.0, 4294967295.0},
        {"SLONG", "RL_SLONG", "CM_INTEGER", -2147483648.0, 2147483647.0},
        {"FLOAT32_IEEE", "RL_FLOAT32_IEEE", "CM_REAL", -3.4e38, 3.4e38},
        {"FLOAT64_IEEE", "RL_FLOAT64_IEEE", "CM_REAL", -1.7e308, 1.7e308},
        {"UBYTE", "RL_UBYTE", "NO_COMPU_METHOD", 0.0, 255.0},  // text
    };
    return kTypes[t <= XCP_MAP_TEXT ? t : XCP_MAP_U8];
}

// The record layouts, one per data type.
constexpr const char *kLayoutTypes[] = {"UBYTE", "SBYTE", "UWORD", "SWORD", "ULONG", "SLONG", "FLOAT32_IEEE",
                                        "FLOAT64_IEEE"};

// One map of the address space and how its rows are described.
enum A2L_KIND_T { A2L_MEASUREMENT, A2L_CHARACTERISTIC, A2L_READ_ONLY };
// rows and info are parallel arrays of count entries: entry n of rows has the address and size of
// the object whose name, type and element count are in entry n of info. end is one past the last
// address, so end - start is the segment's length.
struct A2L_MAP_T {
    const char *segment;      // memory segment name
    const char *title;        // for the long identifiers
    const char *programType;  // of the memory segment
    const char *memoryType;
    const Xcp_MemoryMap_t *rows;
    const XCP_MAP_INFO_T *info;
    uint32_T count;
    Xcp_Addr_t start, end;
    // Chooses the form a2lObject prints: a MEASUREMENT, a CHARACTERISTIC, or a CHARACTERISTIC
    // marked READ_ONLY.
    A2L_KIND_T kind;
};

const A2L_MAP_T kA2lMaps[] = {
    {"Constants", "constant block", "DATA", "ROM", constMap, constMapInfo, XCP_CONST_MAP_ROWS, constStart, constEnd,
     A2L_READ_ONLY},
    {"RamEdit", "editable RAM block", "DATA", "RAM", ramEditMap, ramEditMapInfo, XCP_RAMEDIT_MAP_ROWS, ramEditStart,
     ramEditEnd, A2L_CHARACTERISTIC},
    {"Ram", "RAM block", "VARIABLES", "RAM", ramMap, ramMapInfo, XCP_RAM_MAP_ROWS, ramStart, ramEnd,
     A2L_MEASUREMENT},
    {"Settings", "settings image", "DATA", "EEPROM", EEMap, EEMapInfo, XCP_EE_MAP_ROWS, EEStart, EEEnd,
     A2L_CHARACTERISTIC},
};

// The standard names of the commands, PID 0xFF down to 0xC8.
constexpr const char *kCommandNames[XCP_NUM_CMDS] = {
    "CONNECT", "DISCONNECT", "GET_STATUS", "SYNCH", "GET_COMM_MODE_INFO", "GET_ID", "SET_REQUEST", "GET_SEED",
    "UNLOCK", "SET_MTA", "UPLOAD", "SHORT_UPLOAD", "BUILD_CHECKSUM", "TRANSPORT_LAYER_CMD", "USER_CMD", "DOWNLOAD",
    "DOWNLOAD_NEXT", "DOWNLOAD_MAX", "SHORT_DOWNLOAD", "MODIFY_BITS", "SET_CAL_PAGE", "GET_CAL_PAGE",
    "GET_PAG_PROCESSOR_INFO", "GET_SEGMENT_INFO", "GET_PAGE_INFO", "SET_SEGMENT_MODE", "GET_SEGMENT_MODE",
    "COPY_CAL_PAGE", "CLEAR_DAQ_LIST", "SET_DAQ_PTR", "WRITE_DAQ", "SET_DAQ_LIST_MODE", "GET_DAQ_LIST_MODE",
    "START_STOP_DAQ_LIST", "START_STOP_SYNCH", "GET_DAQ_CLOCK", "READ_DAQ", "GET_DAQ_PROCESSOR_INFO",
    "GET_DAQ_RESOLUTION_INFO", "GET_DAQ_LIST_INFO", "GET_DAQ_EVENT_INFO", "FREE_DAQ", "ALLOC_DAQ", "ALLOC_ODT",
    "ALLOC_ODT_ENTRY", "PROGRAM_START", "PROGRAM_CLEAR", "PROGRAM", "PROGRAM_RESET", "GET_PGM_PROCESSOR_INFO",
    "GET_SECTOR_INFO", "PROGRAM_PREPARE", "PROGRAM_FORMAT", "PROGRAM_NEXT", "PROGRAM_MAX", "PROGRAM_VERIFY",
};
// The XCP standard makes these four mandatory, and an A2L file lists just the optional commands,
// so the listing starts at index 4, GET_COMM_MODE_INFO.
constexpr unsigned kMandatoryCommands = 4;  // CONNECT to SYNCH

// What GET_COMM_MODE_INFO answers: master block mode, MAX_BS, MIN_ST.
constexpr unsigned kMaxBs = 255, kMinSt = 100;
// Protocol and transport layer versions of the CONNECT answer (1, 1).
constexpr unsigned kLayerVersion = 0x0100;
// Time-outs T1 to T7 a master may use, ms.
constexpr unsigned kTimeoutMs = 1000;

// A text of the constant block as a quoted A2L string.
void constText(char *out, size_t size, const uint8_T *text, size_t len)
{
    // Quotes and backslashes are dropped because they would end or alter the quoted A2L string,
    // and bytes outside printable ASCII are dropped too. A zero byte is skipped and does not end
    // the text: 'A', 0, 'B' gives AB. The loop keeps one place free for the terminator, so size
    // must be at least 1, and a longer text is cut.
    size_t n = 0;
    for (size_t i = 0; i < len && n + 1 < size; i++)
        if (text[i] >= 0x20 && text[i] < 0x7F && text[i] != '"' && text[i] != '\\')
            out[n++] = (char)text[i];
    out[n] = '\0';
}

void a2lObject(FILE *out, const A2L_MAP_T &map, uint32_T row)
{
    const XCP_MAP_INFO_T &info = map.info[row];
    const Xcp_MemoryMap_t &r = map.rows[row];
    const A2L_TYPE_T &t = a2lType(info.type);
    char lo[32], hi[32];
    ToolNumber(lo, sizeof lo, t.min);
    ToolNumber(hi, sizeof hi, t.max);
    // Working copies, since a row that begins at address 0 is described from its second element
    // and its address, size and count then differ from the table's.
    unsigned addr = (unsigned)r.addr, size = (unsigned)r.size, count = info.count;
    char title[96];
    snprintf(title, sizeof title, "%s", map.title);
    if (addr == 0 && count > 1) {
        // a tool cannot read from XCP address 0 (0 means "no address" to the slave)
        const unsigned element = size / count;
        fprintf(out, "    /* %s: element 0 at XCP address 0x000 is left out, since SET_MTA and SHORT_UPLOAD "
                     "refuse address 0; elements 1 to %u from 0x%03X */\n",
                info.name, count - 1, element);
        // Four elements of 2 bytes at address 0 become address 2, size 6 and count 3. The reduced
        // count is also the index of the last element, hence "elements 1 to 3" in the title.
        addr += element;
        size -= element;
        count--;
        snprintf(title, sizeof title, "%s, elements 1 to %u", map.title, count);
    }
    // A MEASUREMENT names its data type directly, whereas a CHARACTERISTIC below refers to a
    // record layout that carries it.
    if (map.kind == A2L_MEASUREMENT) {
        fprintf(out, "    /begin MEASUREMENT %s \"%s, %u bytes\"\n", info.name, title, size);
        fprintf(out, "      %s %s 0 0 %s %s\n", t.name, t.conversion, lo, hi);
        fprintf(out, "      ECU_ADDRESS 0x%03X\n", addr);
        if (count > 1)
            fprintf(out, "      MATRIX_DIM %u 1 1\n", count);
        fprintf(out, "      READ_WRITE\n");
        fprintf(out, "    /end MEASUREMENT\n");
        return;
    }
    // Text is tested first, so it is ASCII whatever its length, which then goes into NUMBER; other
    // rows with several elements become VAL_BLK with MATRIX_DIM.
    const char *kind = info.type == XCP_MAP_TEXT ? "ASCII" : count > 1 ? "VAL_BLK" : "VALUE";
    fprintf(out, "    /begin CHARACTERISTIC %s \"%s, %u bytes\"\n", info.name, title, size);
    fprintf(out, "      %s 0x%03X %s 0 %s %s %s\n", kind, addr, t.layout, t.conversion, lo, hi);
    if (info.type == XCP_MAP_TEXT)
        fprintf(out, "      NUMBER %u\n", count);
    else if (count > 1)
        fprintf(out, "      MATRIX_DIM %u 1 1\n", count);
    if (map.kind == A2L_READ_ONLY)
        fprintf(out, "      READ_ONLY\n");
    fprintf(out, "    /end CHARACTERISTIC\n");
}

void a2lIfData(FILE *out)
{
    // Most values in this block carry no keyword and are recognised by position, so neither their
    // order nor their number may change.
    const Xcp_SessionCfg_t &cfg = Xcp_SessionConfigs[0];
    fprintf(out, "    /begin IF_DATA XCP\n");
    fprintf(out, "      /begin PROTOCOL_LAYER\n");
    fprintf(out, "        0x%04X\n", kLayerVersion);
    fprintf(out, "       ");
    for (int i = 0; i < 7; i++)
        fprintf(out, " %u", kTimeoutMs);
    fprintf(out, "\n        %u\n        %u\n", cfg.maxCtoLen, cfg.maxDtoLen);
    fprintf(out, "        BYTE_ORDER_MSB_LAST\n        ADDRESS_GRANULARITY_BYTE\n");
    // A command is listed when its entry in Xcp_CmdList is something other than Xcp_CmdUnknown, so
    // the file follows the slave's dispatch table. That table and kCommandNames must share one
    // order: index 5 has to be GET_ID in both.
    for (unsigned i = kMandatoryCommands; i < XCP_NUM_CMDS; i++)
        if (Xcp_CmdList[i] != Xcp_CmdUnknown)
            fprintf(out, "        OPTIONAL_CMD %s\n", kCommandNames[i]);
    fprintf(out, "        COMMUNICATION_MODE_SUPPORTED BLOCK SLAVE MASTER %u %u\n", kMaxBs, kMinSt);
    fprintf(out, "      /end PROTOCOL_LAYER\n");

    fprintf(out, "      /begin DAQ\n");
    // The total of static and dynamic lists, the number of events, and the number of static lists,
    // in that order.
    fprintf(out, "        DYNAMIC\n        %u\n        %u\n        %u\n", cfg.numStatDaqLists + cfg.maxDynDaqLists,
            XCP_NUM_EVENTS, cfg.numStatDaqLists);
    fprintf(out, "        OPTIMISATION_TYPE_DEFAULT\n        ADDRESS_EXTENSION_DAQ\n"
                 "        IDENTIFICATION_FIELD_TYPE_ABSOLUTE\n        GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE\n");
    fprintf(out, "        %u\n        NO_OVERLOAD_INDICATION\n", Xcp_LargestOdtEntry(&cfg));
    if (cfg.nvStartIdx != XCP_NO_NVMEM)
        fprintf(out, "        RESUME_SUPPORTED\n");
    // Sizes other than 1 and 2 are described as SIZE_DWORD. The 0x0001 and UNIT_1MS printed next
    // say that one timestamp tick is one millisecond.
    const char *size = cfg.numBytesTimestamp == 1 ? "SIZE_BYTE" : cfg.numBytesTimestamp == 2 ? "SIZE_WORD" : "SIZE_DWORD";
    fprintf(out, "        /begin TIMESTAMP_SUPPORTED\n          0x0001\n          %s\n          UNIT_1MS\n"
                 "        /end TIMESTAMP_SUPPORTED\n",
            size);
    for (unsigned ev = 0; ev < XCP_NUM_EVENTS; ev++) {
        const U32 nominal = XCP_EVENT_RELOAD_MS[ev];
        // The countdown is rounded up to whole ticks, the period printed for the event. With a
        // tick of 10 ms, for example, 25 ms gives (25 + 9) / 10 * 10 = 30 ms, written as 3 units
        // of 10 ms. The division by 10 loses nothing as long as the period is a multiple of 10 ms.
        const U32 period = (nominal + XCP_EVENT_TICK_MS - 1) / XCP_EVENT_TICK_MS * XCP_EVENT_TICK_MS;
        // TIME_UNIT 7: 10 ms
        fprintf(out, "        /begin EVENT\n          \"event %u: %u ms countdown, every %u ms\"\n          \"EV%u\"\n"
                     "          %u\n          DAQ\n          %u\n          %u\n          7\n          0\n"
                     "        /end EVENT\n",
                ev, nominal, period, ev, ev, cfg.numStatDaqLists + cfg.maxDynDaqLists, period / 10u);
    }
    fprintf(out, "      /end DAQ\n");

    const XcpCan_SessionCfg_t &can = XcpCan0_SessionCfg;
    fprintf(out, "      /begin XCP_ON_CAN\n        0x%04X\n", kLayerVersion);
    fprintf(out, "        CAN_ID_BROADCAST 0x%03X\n", (unsigned)can.broadcastMsgId);
    // The ids are picked by position: channel entry 0 gives the id the master sends on and entry 2
    // the slave's. Reordering the channel table means changing these indices.
    fprintf(out, "        CAN_ID_MASTER 0x%03X\n", (unsigned)can.pChannelCfgs[0].msgId);
    fprintf(out, "        CAN_ID_SLAVE 0x%03X\n", (unsigned)can.pChannelCfgs[2].msgId);
    fprintf(out, "        BAUDRATE %u\n", BITRATE_38652__0002);
    fprintf(out, "      /end XCP_ON_CAN\n");
    fprintf(out, "    /end IF_DATA\n");
}

}  // namespace

void ToolNumber(char *out, size_t size, double v)
{
    // Whole numbers are printed without an exponent, where "%g" would turn 1000000 into 1e+06.
    // Negative zero compares equal to 0.0 and is replaced, so that "-0" never appears.
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        snprintf(out, size, "%.0f", v == 0.0 ? 0.0 : v);
        return;
    }
    // Precision grows until the text reads back as the same double; 17 significant digits are
    // enough for any finite one. 0.0234375 fails at five digits, which give 0.023438, and succeeds
    // at six. The buffer must hold the longest form, about 25 bytes with the terminator; the
    // callers here pass 32.
    for (int precision = 1; precision <= 17; precision++) {
        snprintf(out, size, "%.*g", precision, v);
        if (strtod(out, nullptr) == v)
            return;
    }
}

TOOL_FIELD_T ToolField(const RX_FIELD_T &f)
{
    TOOL_FIELD_T t = {};
    // The byte order is not stored per field: it follows the bus, with messages on RX_CAN1
    // little-endian and the others big-endian.
    t.littleEndian = kRxMessages[f.msg].bus == RX_CAN1;
    // DBC wants the least significant bit for little-endian, taken here as bit 0 of the field's
    // byte, so f.bit plays no part; big-endian wants the most significant bit, which is f.bit.
    t.startBit = t.littleEndian ? dbcBit(f.byte, 0) : dbcBit(f.byte, f.bit);
    t.factor = 1.0 / f.divisor;
    // The table's offset is subtracted by the unit but added by a DBC reader, hence the change of
    // sign. The test for zero avoids a negative zero.
    t.offset = f.offset != 0.0 ? -f.offset : 0.0;
    // 2 to the power of the length, as a double so that long fields do not overflow. Ten unsigned
    // bits give 0 to 1023, eight signed bits -128 to 127.
    const double span = std::ldexp(1.0, f.length);
    const double rawMin = f.sign == RX_SIGNED ? -span / 2.0 : 0.0;
    const double rawMax = f.sign == RX_SIGNED ? span / 2.0 - 1.0 : span - 1.0;
    // as the unit computes the value: raw / divisor - offset
    t.min = rawMin / f.divisor + t.offset;
    // An unsigned 8-bit field with divisor 1 and table offset 40 has t.offset -40 and so ranges
    // from -40 to 215.
    t.max = rawMax / f.divisor + t.offset;
    const char *unit = Timer_7Je7r_ReceivedUnit(f.dest.bReal, f.dest.bU16, f.dest.run);
    // A field without a unit gets an empty string, so the pointer can go straight to a "%s".
    t.unit = unit != nullptr ? unit : "";
    return t;
}

bool ToolWriteDbc(FILE *out)
{
    // The sections keep the order the DBC format lays down: nodes, then messages with their
    // signals, then comments, then attributes, which refer back to what was defined before them.
    fprintf(out, "VERSION \"\"\n\n\nNS_ :\n\tCM_\n\tBA_DEF_\n\tBA_\n\tBA_DEF_DEF_\n\nBS_:\n\n");
    fprintf(out, "BU_: %s %s\n\n", kEcuNode, kUnitNode);
    char name[32];
    // m indexes kRxMessages, kRxFieldRanges and kRxFaultRanges alike and is also the RXMSG_T
    // handed to dbcTexts. A range with a count of 0 simply adds no signals.
    for (unsigned m = 0; m < RXMSG_COUNT; m++) {
        const RX_MESSAGE_T &msg = kRxMessages[m];
        messageName(name, sizeof name, msg.id, false);
        fprintf(out, "\nBO_ %u %s: 8 %s\n", msg.id, name, kEcuNode);
        const RX_RANGE_T fields = kRxFieldRanges[m];
        for (unsigned i = fields.first; i < fields.first + fields.count; i++) {
            const RX_FIELD_T &f = kRxFields[i];
            const TOOL_FIELD_T t = ToolField(f);
            dbcSignal(out, f.dest.name, t.startBit, f.length, t.littleEndian, f.sign == RX_SIGNED, t.factor,
                      t.offset, t.min, t.max, t.unit, kUnitNode);
        }
        const RX_RANGE_T rows = kRxFaultRanges[m];
        // A flag is one bit wide, so its start bit is the same in either byte order and big-endian
        // can be given whatever the bus.
        for (unsigned r = rows.first; r < rows.first + rows.count; r++)
            dbcSignal(out, kRxFaults[r].flagName, dbcBit(kRxFaults[r].byte, kRxFaults[r].bit), 1, false, false, 1.0,
                      0.0, 0.0, 1.0, "", kUnitNode);
        dbcTexts(out, (RXMSG_T)m);
    }
    messageName(name, sizeof name, CAL_CHOICE_ID, true);
    fprintf(out, "\nBO_ %u %s: 8 %s\n", CAL_CHOICE_ID, name, kUnitNode);
    // These fields sit at the low end of their byte, so the top bit is length - 1: two bits in
    // byte 3 start at bit 25 and range from 0 to 3. This holds for lengths of 1 to 8. The engine
    // node is the receiver, as the unit itself sends this message.
    for (const CAL_FIELD_T &f : kCalFields)
        dbcSignal(out, f.name, dbcBit(f.byte, f.length - 1u), f.length, false, false, 1.0, 0.0, 0.0,
                  std::ldexp(1.0, f.length) - 1.0, "", kEcuNode);

    fprintf(out, "\n\nCM_ \"The engine control unit's messages as the dashboard decodes them, the dashboard's "
                 "calibration choices 0x%03X and the fault flags. 0x130 is on CAN port 1 (can1), the others on "
                 "port 0 (can0), both at %u bit/s.\";\n",
            CAL_CHOICE_ID, BITRATE_38652__0002);
    // A DBC file has no notion of several buses, so the port is told in a comment on the message.
    for (unsigned m = 0; m < RXMSG_COUNT; m++)
        if (kRxMessages[m].bus == RX_CAN1)
            fprintf(out, "CM_ BO_ %u \"On CAN port 1 (can1).\";\n", kRxMessages[m].id);
    fprintf(out, "CM_ BO_ %u \"The dashboard's calibration choices.\";\n", CAL_CHOICE_ID);
    fprintf(out, "CM_ SG_ %u %s \"Which half of the firmware version bytes 1 to 7 carry: 0 characters 1 to 7, any "
                 "other value characters 8 to 14 (described as value 1).\";\n",
            kRxMessages[M_122].id, kFirmwareHalf);
    // The flag name must be the one printed as the signal above. The row's text goes between the
    // quotes unescaped, so it must not contain a double quote.
    for (unsigned r = 0; r < RX_FAULT_COUNT; r++)
        fprintf(out, "CM_ SG_ %u %s \"Fault row %u: %s\";\n", kRxMessages[kRxFaults[r].msg].id, kRxFaults[r].flagName,
                r, kRxFaults[r].text);
    // The attribute has to be defined before its default and its value. Received messages keep the
    // default 0; the unit's own message gets its sending period.
    fprintf(out, "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;\n");
    fprintf(out, "BA_DEF_DEF_ \"GenMsgCycleTime\" 0;\n");
    fprintf(out, "BA_ \"GenMsgCycleTime\" BO_ %u %u;\n", CAL_CHOICE_ID, CAL_CHOICE_PERIOD_MS);
    // The flush comes first, so that a failure in writing out the buffer counts as well; ferror
    // then reports errors of earlier prints. The stream stays open for the caller to close.
    return fflush(out) == 0 && !ferror(out);
}

bool ToolWriteA2l(FILE *out)
{
    // One byte more than the constant, so the whole text fits with its terminator.
    char swId[sizeof CONSTVariables.SwIdTxt + 1];
    constText(swId, sizeof swId, CONSTVariables.SwIdTxt, sizeof CONSTVariables.SwIdTxt);
    fprintf(out, "ASAP2_VERSION 1 61\n");
    fprintf(out, "/begin PROJECT %s \"dashboard display unit\"\n", kUnitNode);
    fprintf(out, "  /begin HEADER \"XCP slave on CAN port 0\"\n    VERSION \"%s\"\n  /end HEADER\n", swId);
    fprintf(out, "  /begin MODULE %s \"the packed XCP address space 0x%03X to 0x%03X\"\n", kUnitNode, (unsigned)constStart,
            (unsigned)(EEEnd - 1));

    fprintf(out, "    /begin MOD_PAR \"dashboard display unit\"\n");
    fprintf(out, "      VERSION \"%s\"\n", swId);
    // A tool can read the text at ADDR_EPK from the unit and compare it with EPK to see whether
    // the file belongs to the connected software.
    fprintf(out, "      ADDR_EPK 0x%03X\n      EPK \"%s\"\n", (unsigned)Xcp_SlaveIds[0].idString, swId);
    fprintf(out, "      ECU \"%s\"\n", kUnitNode);
    // The length is end - start. The five -1 are the offsets of mirrored segments, of which there
    // are none.
    for (const A2L_MAP_T &map : kA2lMaps)
        fprintf(out, "      /begin MEMORY_SEGMENT %s \"%s\"\n        %s %s INTERN 0x%03X 0x%03X -1 -1 -1 -1 -1\n"
                     "      /end MEMORY_SEGMENT\n",
                map.segment, map.title, map.programType, map.memoryType, (unsigned)map.start, (unsigned)(map.end - map.start));
    fprintf(out, "    /end MOD_PAR\n");

    fprintf(out, "    /begin MOD_COMMON \"rows packed end to end, Intel byte order\"\n");
    fprintf(out, "      DEPOSIT ABSOLUTE\n      BYTE_ORDER MSB_LAST\n");
    // Alignment 1 throughout tells the tool to expect no padding between values, as the rows are
    // packed.
    fprintf(out, "      ALIGNMENT_BYTE 1\n      ALIGNMENT_WORD 1\n      ALIGNMENT_LONG 1\n"
                 "      ALIGNMENT_FLOAT32_IEEE 1\n      ALIGNMENT_FLOAT64_IEEE 1\n");
    fprintf(out, "    /end MOD_COMMON\n");

    a2lIfData(out);

    // The prefix RL_ and the type together must give the layout names a2lType hands to the
    // objects.
    for (const char *type : kLayoutTypes)
        fprintf(out, "    /begin RECORD_LAYOUT RL_%s\n      FNC_VALUES 1 %s ROW_DIR DIRECT\n    /end RECORD_LAYOUT\n",
                type, type);
    fprintf(out, "    /begin COMPU_METHOD CM_INTEGER \"the value as stored\"\n      IDENTICAL \"%%11.0\" \"\"\n"
                 "    /end COMPU_METHOD\n");
    fprintf(out, "    /begin COMPU_METHOD CM_REAL \"the value as stored\"\n      IDENTICAL \"%%12.4\" \"\"\n"
                 "    /end COMPU_METHOD\n");

    // Objects come out map by map, in table order, after the layouts and conversions they refer to
    // by name.
    for (const A2L_MAP_T &map : kA2lMaps)
        for (uint32_T row = 0; row < map.count; row++)
            a2lObject(out, map, row);

    fprintf(out, "  /end MODULE\n/end PROJECT\n");
    return fflush(out) == 0 && !ferror(out);
}
