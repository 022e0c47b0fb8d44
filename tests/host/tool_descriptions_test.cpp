// The descriptions for standard tools that the build writes beside the
// tools, read by readers that are not the generator's: the DBC file by
// Debian's canmatrix (/usr/bin/python3), decoding what `unitsim ecu` sends
// as `unitsim candump` logs it; the A2L file by the tests' strict reader
// (a2l_reader.h), then held against the XCP slave of a running unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Timer_7Je7r_cal.h"
#include "a2l_reader.h"
#include "host/layer/ecu_sim.h"
#include "host/layer/tool_descriptions.h"
#include "host/layer/xcp_master.h"
#include "running_unit_fixture.h"
#include "xcp_map.h"
#include "xcp_target.h"

namespace {

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string kDbc = std::string(BUILD_DIR) + "/" TOOL_DBC_FILE;
const std::string kA2l = std::string(BUILD_DIR) + "/" TOOL_A2L_FILE;

// Prints "NAME VALUE FACTOR" for every signal of the last frame of each
// identifier of a candump log, as canmatrix decodes it with the DBC.
constexpr const char *kDecoder = R"(
import sys
import canmatrix
import canmatrix.formats
db = canmatrix.formats.loadp_flat(sys.argv[1])
print("frames %d signals %d" % (len(db.frames), sum(len(f.signals) for f in db.frames)))
last = {}
for line in open(sys.argv[2]):
    parts = line.split()
    if len(parts) == 3 and '#' in parts[2]:
        ident, data = parts[2].split('#')
        ident, data = int(ident, 16), bytes.fromhex(data)
        frame = db.frame_by_id(canmatrix.ArbitrationId(ident))
        # the last frame of each multiplexor value of a multiplexed message
        last[(ident, data[0] if frame is not None and frame.is_multiplexed else 0)] = (frame, data)
for (ident, mux), (frame, data) in sorted(last.items(), key=lambda item: item[0]):
    if frame is None:
        print("unknown %X" % ident)
        continue
    for name, sig in frame.decode(data).items():
        print("%s %r %r" % (name, float(sig.phys_value), float(sig.signal.factor)))
)";

// Fields held by the simulator: both byte orders, signed fields of 8 and
// 16 bits, divisors and offsets, fields across byte borders, 32-bit fields,
// and fault flags.
const std::vector<std::pair<std::string, double>> kHeld = {
    {"OilTemp", -12},
    {"TransTemp", 95},
    {"Y_Accel_ROC", -1.234},
    {"EGT3", 812.3},
    {"X_Axis_AccelG", -0.57},
    {"Y_Axis_Degrees", 12.34},
    {"X_Axis_Degrees", -7.5},
    {"rtb_ExhaustBackPressure2", 101.3},
    {"rtb_Lambda2", 0.987},
    {"Spark_Advance_Log", -5.25},
    {"Delta_TPS", -3.5},
    {"Knock_CYL3_RTD", -4},
    {"ETCDutyCycle", -20},
    {"RPM", 4321},
    {"BatteryVolts", 13.87},
    {"Transmission_Pressure", 1234},
    {"EthanolContent", 85},
    {"DesiredGear", 3},
    {"IBoostPosition", 17},
    {"Ref_Win_Int7", 54321},  // the simulator keeps it to the 16 bits the unit keeps
    {"rtb_TurboSpeed1", 123456},
    {"Final_AFR1", 14.7},
    {"Manifold_Surface_Temp", -15},
    {"TransmissionTempFault", 1},
    {"Valet_Mode", 1},
};

struct Decoded {
    double value, factor;
};

class ToolDescriptions : public RunningUnitTest {};

}  // namespace

TEST_F(ToolDescriptions, CanmatrixDecodesWhatTheSimulatorSendsAsItWasSet)
{
    const std::string log = root.Path() + "/bus.log";
    const std::string script = root.Path() + "/decode.py";
    {
        std::ofstream(script) << kDecoder;
    }
    CanChild dump, ecu;
    ASSERT_TRUE(StartUnitsim({"candump", "can0", "can1"}, &dump));
    std::vector<std::string> args = {"ecu", "-t", "3"};
    for (const auto &[name, value] : kHeld) {
        char v[64];
        snprintf(v, sizeof v, "%.17g", value);
        args.push_back("--set");
        args.push_back(name + "=" + v);
    }
    ASSERT_TRUE(StartUnitsim(args, &ecu));
    // until every message came twice (the slowest come at 10 Hz)
    const U64 deadline = CanTestNowMs() + 8000;
    std::map<std::string, int> seen;
    while (CanTestNowMs() < deadline) {
        ReadChild(&dump, 200);
        seen.clear();
        std::istringstream lines(dump.text);
        std::string line;
        while (std::getline(lines, line)) {
            const size_t hash = line.find('#');
            const size_t space = line.rfind(' ', hash);
            if (hash != std::string::npos && space != std::string::npos)
                seen[line.substr(space + 1, hash - space - 1)]++;
        }
        bool all = seen.size() >= RXMSG_COUNT;
        for (const auto &[id, n] : seen)
            all = all && n >= 2;
        if (all)
            break;
    }
    StopChild(&ecu);
    StopChild(&dump);
    ASSERT_EQ(seen.size(), (size_t)RXMSG_COUNT) << dump.text.substr(0, 2000);

    // and the unit's own 0x131 for settings of its own
    EEVariables_RAMShadow.ALT_TIRE = 2, EEVariables_RAMShadow.HighOctane = 1;
    EEVariables_RAMShadow.TractionControl = 0, EEVariables_RAMShadow.BoostControl = 0xA5;
    uint8_T frame[8];
    Timer_7Je7r_CalibrationFrame(frame);
    char own[64];
    snprintf(own, sizeof own, "(0.000000) can0 %03X#%02X%02X%02X%02X%02X%02X%02X%02X\n", CAL_CHOICE_ID, frame[0],
             frame[1], frame[2], frame[3], frame[4], frame[5], frame[6], frame[7]);
    {
        std::ofstream(log) << dump.text << own;
    }

    UnitProcess py;
    ASSERT_TRUE(py.Start({"/usr/bin/python3", "-W", "ignore", script, kDbc, log}, {}));
    ASSERT_TRUE(py.WaitExit(60000));
    ASSERT_EQ(py.ExitCode(), 0) << py.Err();
    std::map<std::string, Decoded> decoded;
    std::istringstream lines(py.Out());
    std::string line, first;
    std::getline(lines, first);
    // 46 messages and 0x131; 173 fields, 191 fault flags, 4 choices, and the
    // identity texts: the firmware version's half and 14 characters, 8 of
    // the part number and 8 of the serial number
    EXPECT_EQ(first, "frames 47 signals 399");
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        Decoded d;
        ASSERT_TRUE(words >> name >> d.value >> d.factor) << line;
        decoded[name] = d;
    }
    EXPECT_EQ(decoded.size(), 399u);

    unsigned fields = 0;
    for (const auto &[name, value] : kHeld) {
        SCOPED_TRACE(name);
        ASSERT_EQ(decoded.count(name), 1u);
        const Decoded &d = decoded[name];
        EXPECT_LE(std::fabs(d.value - value), d.factor / 2 + 1e-9 * std::fabs(value)) << "decoded " << d.value;
        for (const RX_FIELD_T &f : kRxFields)
            fields += name == f.dest.name;
    }
    EXPECT_GE(fields, 20u);
    EXPECT_EQ(decoded["ALT_TIRE"].value, 1.0);
    EXPECT_EQ(decoded["HighOctane"].value, 1.0);
    EXPECT_EQ(decoded["TractionControl"].value, 0.0);
    EXPECT_EQ(decoded["BoostControl"].value, 165.0);

    // the identity texts the simulator sends, a character a signal
    const auto text = [&](const std::string &name, unsigned chars) {
        std::string t;
        for (unsigned i = 1; i <= chars; i++) {
            const auto it = decoded.find(name + "_" + std::to_string(i));
            if (it == decoded.end())
                return name + ": no character " + std::to_string(i);
            if (it->second.value != 0.0)
                t += (char)it->second.value;
        }
        return t;
    };
    EXPECT_EQ(text("FirmwareVersion", 14), ECU_SIM_FIRMWARE_1 ECU_SIM_FIRMWARE_2);
    EXPECT_EQ(text("PartNumber", 8), ECU_SIM_PART_NUMBER);
    EXPECT_EQ(text("SerialNumber", 8), ECU_SIM_SERIAL_NUMBER);
}

// A field's limits in the DBC are the values the unit computes for the
// raw extremes, raw / divisor - offset, each in its shortest form.
TEST(DbcFile, LimitsAreTheValuesOfTheRawExtremes)
{
    const std::string dbc = ReadFile(kDbc);
    ASSERT_FALSE(dbc.empty());
    for (const RX_FIELD_T &f : kRxFields) {
        SCOPED_TRACE(f.dest.name);
        const size_t at = dbc.find(std::string(" SG_ ") + f.dest.name + " :");
        ASSERT_NE(at, std::string::npos);
        const size_t open = dbc.find('[', at), bar = dbc.find('|', open), close = dbc.find(']', bar);
        ASSERT_NE(close, std::string::npos);
        const std::string lo = dbc.substr(open + 1, bar - open - 1), hi = dbc.substr(bar + 1, close - bar - 1);
        const double span = std::ldexp(1.0, f.length);
        const double rawMin = f.sign == RX_SIGNED ? -span / 2.0 : 0.0;
        const double rawMax = f.sign == RX_SIGNED ? span / 2.0 - 1.0 : span - 1.0;
        EXPECT_EQ(strtod(lo.c_str(), nullptr), rawMin / f.divisor - f.offset) << lo;
        EXPECT_EQ(strtod(hi.c_str(), nullptr), rawMax / f.divisor - f.offset) << hi;
    }
    EXPECT_NE(dbc.find(" SG_ O2Fuel_MultA : 55|8@0+ (0.01,0) [0|2.55] "), std::string::npos);
}

// The reader knows the blocks and keywords of the description and nothing
// else: each of these is refused with the line and what is wrong.
TEST(A2lReader, RefusesWhatItDoesNotKnow)
{
    const std::string head = "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n/begin MODULE M \"\"\n";
    const std::string tail = "/end MODULE\n/end PROJECT\n";
    struct {
        std::string body;
        std::string error;
    } const cases[] = {
        {"", ""},
        {"/begin MOD_COMMON \"\" BYTE_ORDER MSB_LAST /end MOD_COMMON\n", ""},
        {"/begin MOD_COMMON \"\" BYTE_ORDER LITTLE /end MOD_COMMON\n", "line 4: BYTE_ORDER: LITTLE where one of"},
        {"/begin MOD_COMMON \"\" FOO 1 /end MOD_COMMON\n", "line 4: unknown keyword FOO in MOD_COMMON"},
        {"/begin GROUP G \"\" /end GROUP\n", "line 4: unknown block GROUP in MODULE"},
        {"/begin MOD_COMMON \"\" /end MOD_PAR\n", "line 4: /end MOD_PAR closes /begin MOD_COMMON of line 4"},
        {"/begin MOD_COMMON \"open\n", "line 4: line end in a string"},
        {"/begin MOD_COMMON /end MOD_COMMON\n", "line 4: MOD_COMMON: /end where a string belongs"},
        {"/begin MEASUREMENT m \"\" UBYTE CM 0 0 0 255 ECU_ADDRESS 0x1x /end MEASUREMENT\n", "line 4: bad number"},
        {"/begin MEASUREMENT m \"\" UBYTE CM 0 0 0 /end MEASUREMENT\n", "where a number belongs"},
        {"/* open\n", "line 4: unterminated comment"},
        {"/end MODULE\n", "line 5: /end MODULE closes /begin PROJECT of line 2"},
        {tail + "/end PROJECT\n/begin PROJECT Q \"\"\n", "line 6: /end without its /begin"},
        {"@\n", "line 4: unexpected character '@'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        A2L_NODE_T root;
        std::string err;
        const bool ok = A2lRead(head + c.body + tail, &root, &err);
        EXPECT_EQ(ok, c.error.empty()) << err;
        if (!c.error.empty()) {
            EXPECT_NE(err.find(c.error), std::string::npos) << err;
        }
    }
}

namespace {

// The ARM build's tests run under qemu-arm, where the unit's tick now and
// then overruns its 10 ms and the next one is lost: there the median gap of
// a few samples may be a tick longer than the event's cycle.
#if defined(__arm__)
constexpr double kCycleSlackMs = 10.0;
#else
constexpr double kCycleSlackMs = 2.0;
#endif

struct A2lObject {
    std::string name;
    bool measurement, readOnly;
    U32 addr, size;
};

U32 TypeBytes(const std::string &type)
{
    if (type == "UWORD" || type == "SWORD")
        return 2;
    if (type == "ULONG" || type == "SLONG" || type == "FLOAT32_IEEE")
        return 4;
    if (type == "FLOAT64_IEEE" || type == "A_UINT64" || type == "A_INT64")
        return 8;
    return 1;
}

// Elements of an object: MATRIX_DIM x * y * z, or NUMBER, else 1.
U32 Elements(const A2L_NODE_T &n)
{
    if (const A2L_KEYWORD_T *k = n.Keyword("MATRIX_DIM"))
        return (U32)(k->args[0].number * k->args[1].number * k->args[2].number);
    if (const A2L_KEYWORD_T *k = n.Keyword("NUMBER"))
        return (U32)k->args[0].number;
    return 1;
}

// The objects of the module: a MEASUREMENT's size from its data type, a
// CHARACTERISTIC's from its record layout's FNC_VALUES type.
std::vector<A2lObject> Objects(const A2L_NODE_T &module)
{
    std::map<std::string, std::string> layouts;
    for (const A2L_NODE_T *rl : module.Children("RECORD_LAYOUT"))
        layouts[rl->params[0].text] = rl->Keyword("FNC_VALUES")->args[1].text;
    std::vector<A2lObject> objects;
    for (const A2L_NODE_T &n : module.children) {
        if (n.name == "MEASUREMENT") {
            const A2L_KEYWORD_T *addr = n.Keyword("ECU_ADDRESS");
            EXPECT_NE(addr, nullptr) << n.params[0].text;
            objects.push_back({n.params[0].text, true, false, addr ? (U32)addr->args[0].number : 0,
                               TypeBytes(n.params[2].text) * Elements(n)});
            EXPECT_NE(n.Keyword("READ_WRITE"), nullptr) << n.params[0].text;
        } else if (n.name == "CHARACTERISTIC") {
            EXPECT_EQ(layouts.count(n.params[4].text), 1u) << n.params[0].text;
            objects.push_back({n.params[0].text, false, n.Keyword("READ_ONLY") != nullptr, (U32)n.params[3].number,
                               TypeBytes(layouts[n.params[4].text]) * Elements(n)});
        }
    }
    return objects;
}

U32 Number(const A2L_VALUE_T &v)
{
    return (U32)v.number;
}

}  // namespace

// One object per row of the four maps, by the maps' names and addresses;
// the constant block read only, the RAM block measured.
TEST(A2lFile, HoldsOneObjectPerRowOfTheAddressMaps)
{
    A2L_NODE_T root;
    std::string err;
    ASSERT_TRUE(A2lRead(ReadFile(kA2l), &root, &err)) << err;
    const A2L_NODE_T *project = root.Child("PROJECT");
    ASSERT_NE(project, nullptr);
    const A2L_NODE_T *module = project->Child("MODULE");
    ASSERT_NE(module, nullptr);
    const A2L_NODE_T *common = module->Child("MOD_COMMON");
    ASSERT_NE(common, nullptr);
    ASSERT_NE(common->Keyword("BYTE_ORDER"), nullptr);
    EXPECT_EQ(common->Keyword("BYTE_ORDER")->args[0].text, "MSB_LAST");
    ASSERT_NE(module->Child("MOD_PAR"), nullptr);
    EXPECT_EQ(module->Child("MOD_PAR")->Children("MEMORY_SEGMENT").size(), 4u);

    const std::vector<A2lObject> objects = Objects(*module);
    struct {
        const Xcp_MemoryMap_t *map;
        const XCP_MAP_INFO_T *info;
        uint32_T rows;
        bool measurement, readOnly;
    } const maps[] = {{constMap, constMapInfo, XCP_CONST_MAP_ROWS, false, true},
                      {ramEditMap, ramEditMapInfo, XCP_RAMEDIT_MAP_ROWS, false, false},
                      {ramMap, ramMapInfo, XCP_RAM_MAP_ROWS, true, false},
                      {EEMap, EEMapInfo, XCP_EE_MAP_ROWS, false, false}};
    size_t rows = 0;
    for (const auto &m : maps) {
        for (uint32_T r = 0; r < m.rows; r++, rows++) {
            SCOPED_TRACE(m.info[r].name);
            auto it = std::find_if(objects.begin(), objects.end(),
                                   [&](const A2lObject &o) { return o.name == m.info[r].name; });
            ASSERT_NE(it, objects.end());
            if (m.map[r].addr == 0) {
                // the default profile from its element 1: address 0 cannot be set as the MTA
                EXPECT_EQ(it->name, "CONSTVariables.PROFILE_DEFAULT");
                EXPECT_EQ(it->addr, 0x002u);
                EXPECT_EQ(it->size, m.map[r].size - 2);
            } else {
                EXPECT_EQ(it->addr, m.map[r].addr);
                EXPECT_EQ(it->size, m.map[r].size);
            }
            EXPECT_EQ(it->measurement, m.measurement);
            EXPECT_EQ(it->readOnly, m.readOnly);
            if (it->measurement) {
                EXPECT_LE(it->size, 8u);
            }
        }
    }
    EXPECT_EQ(objects.size(), rows);
    EXPECT_EQ(rows, 139u);
    // and the file says why right before it
    const std::string text = ReadFile(kA2l);
    const size_t profile = text.find("/begin CHARACTERISTIC CONSTVariables.PROFILE_DEFAULT ");
    ASSERT_NE(profile, std::string::npos);
    const size_t comment = text.rfind("/*", profile);
    ASSERT_NE(comment, std::string::npos);
    const size_t lastEnd = text.rfind("/end", profile);
    EXPECT_TRUE(lastEnd == std::string::npos || comment > lastEnd) << "no comment between the objects";
    EXPECT_NE(text.substr(comment, profile - comment).find("element 0"), std::string::npos)
        << text.substr(comment, profile - comment);
}

// Every object of the file against the slave of a running unit: the
// CONNECT, communication-mode and DAQ answers are those the file gives;
// every object uploads; every writable CHARACTERISTIC takes its own bytes
// back, every READ_ONLY one refuses them; every MEASUREMENT is sampled in
// DAQ lists on the file's events at the events' periods.
TEST_F(ToolDescriptions, TheA2lFileMatchesTheSlaveOfARunningUnit)
{
    A2L_NODE_T a2l;
    std::string readError;
    ASSERT_TRUE(A2lRead(ReadFile(kA2l), &a2l, &readError)) << readError;
    const A2L_NODE_T *module = a2l.Child("PROJECT")->Child("MODULE");
    const A2L_NODE_T *xcp = module->Child("IF_DATA");
    ASSERT_NE(xcp, nullptr);
    const A2L_NODE_T *protocol = xcp->Child("PROTOCOL_LAYER");
    const A2L_NODE_T *daq = xcp->Child("DAQ");
    const A2L_NODE_T *can = xcp->Child("XCP_ON_CAN");
    ASSERT_TRUE(protocol != nullptr && daq != nullptr && can != nullptr);
    EXPECT_EQ(Number(can->Keyword("CAN_ID_MASTER")->args[0]), (U32)XCP_MASTER_CMD_ID);
    EXPECT_EQ(Number(can->Keyword("CAN_ID_SLAVE")->args[0]), (U32)XCP_MASTER_RES_ID);
    EXPECT_EQ(Number(can->Keyword("CAN_ID_BROADCAST")->args[0]), 0x100u);
    EXPECT_EQ(Number(can->Keyword("BAUDRATE")->args[0]), 1000000u);

    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();
    std::unique_ptr<XCP_MASTER_T> m(new XCP_MASTER_T);
    ASSERT_TRUE(XcpMasterOpen(m.get(), "can0", 1000));
    XCP_SECRETS_T secrets;
    ASSERT_TRUE(XcpSecretsRead(root.File(XCP_SECRETS_FILE).c_str(), &secrets));

    XCP_ERR_T err;
    U8 answer[8];
    ASSERT_TRUE(XcpMasterConnect(m.get(), answer, &err)) << err.text;
    EXPECT_EQ(answer[3], Number(protocol->params[8])) << "MAX_CTO";
    EXPECT_EQ(answer[4] | answer[5] << 8, (int)Number(protocol->params[9])) << "MAX_DTO";
    EXPECT_EQ(answer[2] & 0x01, protocol->params[10].text == "BYTE_ORDER_MSB_FIRST" ? 1 : 0);
    EXPECT_EQ(answer[2] & 0x06, 0);
    EXPECT_EQ(protocol->params[11].text, "ADDRESS_GRANULARITY_BYTE");
    EXPECT_EQ(answer[6], Number(protocol->params[0]) >> 8) << "protocol layer version";
    EXPECT_EQ(answer[7], Number(can->params[0]) >> 8) << "transport layer version";
    U8 resp[8];
    const U8 commMode[1] = {0xFB};
    ASSERT_EQ(XcpMasterCommand(m.get(), commMode, 1, resp), 8);
    const A2L_KEYWORD_T *block = protocol->Keyword("COMMUNICATION_MODE_SUPPORTED");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(resp[2] & 0x01, 1) << "master block mode";
    EXPECT_EQ(resp[4], Number(block->args[3])) << "MAX_BS";
    EXPECT_EQ(resp[5], Number(block->args[4])) << "MIN_ST";

    U8 protection = 0;
    ASSERT_TRUE(XcpMasterUnlock(m.get(), XCP_RESOURCE_CAL_PAG, &secrets, &protection, &err)) << err.text;
    ASSERT_TRUE(XcpMasterUnlock(m.get(), XCP_RESOURCE_DAQ, &secrets, &protection, &err)) << err.text;
    const U8 procInfo[1] = {0xDA};
    ASSERT_EQ(XcpMasterCommand(m.get(), procInfo, 1, resp), 8);
    EXPECT_EQ(resp[1] & 0x01, daq->params[0].text == "DYNAMIC" ? 1 : 0);
    EXPECT_EQ((resp[1] & 0x04) != 0, daq->Keyword("RESUME_SUPPORTED") != nullptr);
    EXPECT_EQ((resp[1] & 0x10) != 0, daq->Child("TIMESTAMP_SUPPORTED") != nullptr);
    EXPECT_EQ(resp[2] | resp[3] << 8, (int)Number(daq->params[1])) << "MAX_DAQ";
    EXPECT_EQ(resp[4] | resp[5] << 8, (int)Number(daq->params[2])) << "MAX_EVENT_CHANNEL";
    EXPECT_EQ(resp[6], Number(daq->params[3])) << "MIN_DAQ";
    EXPECT_EQ(resp[7] & 0x30, daq->params[5].text == "ADDRESS_EXTENSION_DAQ" ? 0x30 : -1);
    EXPECT_EQ(resp[7] & 0xC0, daq->params[6].text == "IDENTIFICATION_FIELD_TYPE_ABSOLUTE" ? 0 : -1);
    const U8 resInfo[1] = {0xD9};
    ASSERT_EQ(XcpMasterCommand(m.get(), resInfo, 1, resp), 8);
    EXPECT_EQ(resp[2], Number(daq->params[8])) << "MAX_ODT_ENTRY_SIZE_DAQ";
    const A2L_NODE_T *ts = daq->Child("TIMESTAMP_SUPPORTED");
    ASSERT_NE(ts, nullptr);
    EXPECT_EQ(resp[5], 0x64);
    EXPECT_EQ(ts->params[1].text, "SIZE_DWORD");
    EXPECT_EQ(ts->params[2].text, "UNIT_1MS");
    EXPECT_EQ(resp[6] | resp[7] << 8, (int)Number(ts->params[0]));
    const std::vector<const A2L_NODE_T *> events = daq->Children("EVENT");
    ASSERT_EQ(events.size(), Number(daq->params[2]));

    // every object's bytes, read by its address as a tool does (SHORT_UPLOAD
    // of its first bytes, SET_MTA and UPLOAD); CHARACTERISTICs written back
    // or refused
    const std::vector<A2lObject> objects = Objects(*module);
    std::vector<A2lObject> measurements;
    for (const A2lObject &o : objects) {
        SCOPED_TRACE(o.name);
        const U8 first = (U8)std::min<U32>(o.size, 7);
        const U8 shortUpload[8] = {0xF4, first, 0, 0, (U8)o.addr, (U8)(o.addr >> 8), (U8)(o.addr >> 16),
                                   (U8)(o.addr >> 24)};
        const int n = XcpMasterCommand(m.get(), shortUpload, sizeof shortUpload, resp);
        ASSERT_EQ(n, 1 + first) << "SHORT_UPLOAD at 0x" << std::hex << o.addr << ": " << (int)resp[0] << " "
                                << (int)resp[1];
        ASSERT_EQ(resp[0], 0xFF);
        std::vector<U8> bytes(o.size);
        ASSERT_TRUE(XcpMasterUpload(m.get(), o.addr, o.size, bytes.data(), &err)) << err.text;
        EXPECT_EQ(std::vector<U8>(resp + 1, resp + 1 + first), std::vector<U8>(bytes.begin(), bytes.begin() + first));
        if (o.measurement) {
            measurements.push_back(o);
        } else if (o.readOnly) {
            EXPECT_FALSE(XcpMasterDownload(m.get(), o.addr, bytes.data(), o.size, &err));
            EXPECT_EQ(m->lastError, 0x24) << "ERR_ACCESS_DENIED";
        } else {
            EXPECT_TRUE(XcpMasterDownload(m.get(), o.addr, bytes.data(), o.size, &err)) << err.text;
            std::vector<U8> again(o.size);
            ASSERT_TRUE(XcpMasterUpload(m.get(), o.addr, o.size, again.data(), &err)) << err.text;
            EXPECT_EQ(again, bytes);
        }
    }
    ASSERT_EQ(measurements.size(), (size_t)XCP_RAM_MAP_ROWS);

    // the measurements in as few lists as fit, each list on the next event;
    // ODT 0 (3 bytes beside the time stamp) takes small ones, again when
    // none is left
    std::vector<A2lObject> left = measurements;
    const auto small = std::find_if(measurements.begin(), measurements.end(), [](const A2lObject &o) { return o.size <= 3; });
    ASSERT_NE(small, measurements.end());
    unsigned round = 0;
    while (!left.empty()) {
        XCP_DAQ_LIST_T list = {};
        const A2L_NODE_T &event = *events[round % events.size()];
        list.event = (U8)Number(event.params[2]);
        std::vector<std::string> names;
        for (U8 odt = 0; odt < XCP_MASTER_MAX_ODT && !left.empty(); odt++) {
            U32 room = odt == 0 ? 3u : 7u;
            U8 &entries = list.numEntries[odt];
            for (auto it = left.begin(); it != left.end() && entries < XCP_MASTER_MAX_ENTRIES;) {
                if (it->size > room) {
                    ++it;
                    continue;
                }
                list.entries[odt][entries++] = {it->addr, (U8)it->size, 0xFF};
                room -= it->size;
                names.push_back(it->name);
                it = left.erase(it);
            }
            if (entries == 0)
                list.entries[odt][entries++] = {small->addr, (U8)small->size, 0xFF};
            list.numOdt = odt + 1;
        }
        ASSERT_FALSE(names.empty());
        SCOPED_TRACE(testing::Message() << "event " << (int)list.event << ": " << names.front() << " .. "
                                        << names.back());
        U8 firstPid = 0;
        ASSERT_TRUE(XcpMasterDaqStart(m.get(), &list, &firstPid, &err)) << err.text;
        // five samples, every ODT with its packet's length
        std::vector<U32> stamps;
        const U64 deadline = CanTestNowMs() + 4000;
        XCP_DTO_T dto;
        while (stamps.size() < 5 && CanTestNowMs() < deadline) {
            if (!XcpMasterNextDto(m.get(), &dto, 200))
                continue;
            const int odt = dto.data[0] - firstPid;
            ASSERT_TRUE(odt >= 0 && odt < list.numOdt) << "PID " << (int)dto.data[0];
            EXPECT_EQ(dto.len, XcpDaqOdtBytes(&list, (U8)odt)) << "ODT " << odt;
            if (odt == 0)
                stamps.push_back((U32)dto.data[1] | (U32)dto.data[2] << 8 | (U32)dto.data[3] << 16 |
                                 (U32)dto.data[4] << 24);
        }
        ASSERT_EQ(stamps.size(), 5u) << "samples on event " << (int)list.event;
        ASSERT_TRUE(XcpMasterDaqStop(m.get(), &err)) << err.text;
        // TIME_CYCLE x 10 ms (TIME_UNIT 7)
        EXPECT_EQ(Number(event.params[6]), 7u);
        const double period = Number(event.params[5]) * 10.0;
        // the median gap of the unit's time stamps, which a late tick under
        // load does not move
        std::vector<double> gaps;
        for (size_t i = 1; i < stamps.size(); i++)
            gaps.push_back((double)(stamps[i] - stamps[i - 1]));
        std::sort(gaps.begin(), gaps.end());
        EXPECT_NEAR((gaps[1] + gaps[2]) / 2.0, period, kCycleSlackMs) << "time stamps " << stamps[0] << " .. " << stamps[4];
        // what is still on its way belongs to this list
        while (XcpMasterNextDto(m.get(), &dto, 100)) {
        }
        round++;
    }
    EXPECT_GE(round, 3u) << "every event used";
    EXPECT_TRUE(XcpMasterDisconnect(m.get(), &err)) << err.text;
    XcpMasterClose(m.get());
    ASSERT_TRUE(unit.Running()) << unit.Err();
    Stop(unit);
}

// `unitsim ecu --list`: a header naming the columns, then one row per field
// and fault flag with the place, scaling and unit of the DBC.
TEST_F(ToolDescriptions, EcuListHasAHeaderAndARowPerFieldAndFlag)
{
    std::string out;
    ASSERT_EQ(RunUnitsim({"ecu", "--list"}, &out), 0);
    std::istringstream lines(out);
    std::string header, line;
    std::getline(lines, header);
    std::istringstream words(header);
    std::vector<std::string> columns;
    for (std::string w; words >> w;)
        columns.push_back(w);
    EXPECT_EQ(columns, (std::vector<std::string>{"ID", "BUS", "RATE", "NAME", "MSB", "BITS", "ORDER", "SIGN", "DIVISOR",
                                                 "OFFSET", "UNIT", "FAULT"}));
    std::map<std::string, std::string> rows;
    while (std::getline(lines, line)) {
        std::istringstream w(line);
        std::string id, bus, rate, hz, name;
        ASSERT_TRUE(w >> id >> bus >> rate >> hz >> name) << line;
        rows[name] = line;
    }
    EXPECT_EQ(rows.size(), RX_FIELD_COUNT + RX_FAULT_COUNT);
    struct {
        const char *name, *row;
    } const cases[] = {
        {"OilTemp", "0x109  can0   20 Hz  OilTemp                             4.7        16  big     signed  "},
        {"rtb_Lambda2", "0x130  can1   50 Hz  rtb_Lambda2                         6.7        16  little  unsigned"},
        {"X_Axis_AccelG", "0x127  can0"},
        {"Valet_Mode", "0x133  can0"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(rows.count(c.name), 1u) << c.name;
        EXPECT_EQ(rows[c.name].rfind(c.row, 0), 0u) << rows[c.name];
    }
    EXPECT_NE(rows["OilTemp"].find(" degC "), std::string::npos) << rows["OilTemp"];
    EXPECT_NE(rows["X_Axis_AccelG"].find(" 100       4 "), std::string::npos) << rows["X_Axis_AccelG"];
    EXPECT_NE(rows["Valet_Mode"].find("\"VALET MODE\""), std::string::npos) << rows["Valet_Mode"];
}
