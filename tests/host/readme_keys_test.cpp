// The README's table of the five keys, checked on the running unit: every
// key of every screen in the table is pressed as `unitsim key` presses it,
// and what the unit then shows (reference pictures) and keeps (its state
// over XCP) is what the table says. The test's steps and the table's cells
// are compared, so neither can leave a documented key out.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data.h"
#include "live_unit_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr int kGpio[5] = {68, 69, 71, 99, 70};  // key index 0..4, left to right
constexpr auto kHeld = 3500ms;                  // more than the 3 s of a hold

// A cell of the table: screen row and key GPIO.
using Cell = std::pair<std::string, int>;

std::vector<std::string> splitRow(const std::string &line)
{
    std::vector<std::string> cells;
    std::stringstream in(line.substr(1));
    for (std::string cell; std::getline(in, cell, '|');) {
        const size_t a = cell.find_first_not_of(' ');
        const size_t b = cell.find_last_not_of(' ');
        cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
    }
    return cells;
}

// The README's key table: the text of every cell.
std::map<Cell, std::string> readmeKeyTable()
{
    std::ifstream in(std::string(SOURCE_DIR) + "/README.md");
    std::map<Cell, std::string> table;
    std::vector<int> gpios;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0)
            inSection = line == "## The five keys";
        if (!inSection || line.rfind("|", 0) != 0 || line.rfind("|---", 0) == 0)
            continue;
        const std::vector<std::string> cells = splitRow(line);
        if (cells.size() < 6)
            continue;
        if (cells[0] == "Screen") {
            for (size_t k = 1; k < 6; k++)
                gpios.push_back(std::stoi(cells[k]));
            continue;
        }
        for (size_t k = 1; k < 6 && k <= gpios.size(); k++)
            table[{cells[0], gpios[k - 1]}] = cells[k];
    }
    return table;
}

// What the keys change, read over XCP.
struct KeyState {
    int editMode = -1, editPage = -1;  // gauge editor, slot editor
    int page = -1, slot = -1;          // CURRENT_QUAD_SCREEN, SELECTED_QUAD
    int screen = -1;                   // CURRENT_SCREEN: 1 quad, 2 faults, 3 knock, 4 system information
    int speedUnits = -1, profile = -1, pageCount = -1;
    int boost = -1, traction = -1;
    int gaugeType = -1, gaugeIndex = -1;  // of the slot being edited
};

class ReadmeKeys : public LiveUnitTest {
  protected:
    KeyState Read()
    {
        std::string out;
        EXPECT_TRUE(Xcp({"upload", "0x124", "1", "upload", "0x255", "3", "upload", "0x264", "2", "upload", "0x267",
                         "1", "upload", "0x26A", "2", "upload", "0x3D6", "3"},
                        &out));
        KeyState s;
        s.editPage = UploadedByte(out, "0x124");
        const std::vector<int> gauge = UploadedBytes(out, 0x255, 3);
        if (!gauge.empty()) {
            s.gaugeType = gauge[0];
            s.gaugeIndex = gauge[1];
            s.editMode = gauge[2];
        }
        const std::vector<int> quad = UploadedBytes(out, 0x264, 2);
        if (!quad.empty()) {
            s.page = quad[0];
            s.slot = quad[1];
        }
        s.speedUnits = UploadedByte(out, "0x267");
        const std::vector<int> profile = UploadedBytes(out, 0x26A, 2);
        if (!profile.empty()) {
            s.profile = profile[0];
            s.pageCount = profile[1];  // of profile 1
        }
        const std::vector<int> rotation = UploadedBytes(out, 0x3D6, 3);
        if (!rotation.empty()) {
            s.screen = rotation[0];
            s.boost = rotation[1];
            s.traction = rotation[2];
        }
        return s;
    }

    // A click (or a hold) of a key of the table's row, as a user does it.
    void Key(const std::string &row, int gpio, bool hold = false)
    {
        m_pressed.insert({row, gpio});
        if (hold)
            m_held.insert({row, gpio});
        int key = 0;
        while (kGpio[key] != gpio)
            key++;
        if (hold)
            Hold(key, kHeld);
        else
            Click(key);
        std::this_thread::sleep_for(100ms);  // a few runs of the 5 ms task
    }

    std::set<Cell> m_pressed, m_held;
};

}  // namespace

TEST_F(ReadmeKeys, EveryKeyOfTheTableDoesWhatItSays)
{
    EEVariables_T settings = EEVariables_DEFAULT;
    settings.PROFILE_GAUGE_COUNT[0] = 3;  // pages 1 and 3 quad pages, 2 a large one
    settings.CURRENT_SCREEN = 3;          // the splash would go to knock
    WriteSettings(settings);

    // the splash: 68 let go on it opens the quad pages at once
    Down(0);
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(Shows("screens_splash", 5000));
    Up(0);
    m_pressed.insert({"Splash", 68});
    ASSERT_TRUE(Shows("task_quad"));
    KeyState s = Read();
    EXPECT_EQ(s.screen, 1);
    EXPECT_EQ(s.page, 1);

    // quad page 1: 71, 99 and 70 clicked do nothing; 69 the next page, the large one
    for (int gpio : {71, 99, 70}) {
        Key("Quad pages", gpio);
        EXPECT_TRUE(Shows("task_quad")) << gpio;
    }
    EXPECT_EQ(Read().editMode, 0);
    Key("Quad pages", 69);
    EXPECT_TRUE(Shows("task_quad_page2"));
    EXPECT_EQ(Read().page, 2);

    // the large page 2: clicks of 71, 99, 70 nothing; 69 and 68 page on
    for (int gpio : {71, 99, 70}) {
        Key("Large pages", gpio);
        EXPECT_TRUE(Shows("task_quad_page2")) << gpio;
    }
    Key("Large pages", 69);
    EXPECT_TRUE(Shows("task_quad_page3"));
    Key("Quad pages", 68);
    EXPECT_TRUE(Shows("task_quad_page2"));
    Key("Large pages", 68);
    EXPECT_TRUE(Shows("task_quad"));
    Key("Quad pages", 69);
    EXPECT_TRUE(Shows("task_quad_page2"));

    // 71 held on the large page: the gauge editor on it
    Key("Large pages", 71, true);
    EXPECT_TRUE(Shows("task_editor_page2"));
    s = Read();
    EXPECT_EQ(s.editMode, 1);
    EXPECT_EQ(s.editPage, 0);
    Key("Gauge editor", 99);
    EXPECT_TRUE(Shows("task_editor_page2"));
    Key("Gauge editor", 69);
    EXPECT_TRUE(Shows("task_editor_page3"));
    Key("Gauge editor", 69);  // the last page stays
    EXPECT_TRUE(Shows("task_editor_page3"));
    EXPECT_EQ(Read().editMode, 1);
    Key("Gauge editor", 68);
    EXPECT_TRUE(Shows("task_editor_page2"));

    // the slot editor: 71 the next slot, 69/68 the slot's gauge, 70 back
    Key("Gauge editor", 71);
    EXPECT_TRUE(Shows("task_slot_editor_slot1"));
    s = Read();
    EXPECT_EQ(s.editPage, 1);
    const int slot = s.slot;
    Key("Slot editor", 99);
    EXPECT_TRUE(Shows("task_slot_editor_slot1"));
    Key("Slot editor", 71);
    EXPECT_TRUE(Shows("task_slot_editor_slot2"));
    s = Read();
    EXPECT_EQ(s.slot, slot % 4 + 1);
    const int type = s.gaugeType, index = s.gaugeIndex;
    Key("Slot editor", 69);
    s = Read();
    EXPECT_NE(std::make_pair(s.gaugeType, s.gaugeIndex), std::make_pair(type, index)) << "the next gauge";
    Key("Slot editor", 68);
    s = Read();
    EXPECT_EQ(std::make_pair(s.gaugeType, s.gaugeIndex), std::make_pair(type, index)) << "back to the gauge before";
    Key("Slot editor", 70);
    EXPECT_TRUE(Shows("task_editor_page2"));
    EXPECT_EQ(Read().editPage, 0);
    Key("Gauge editor", 70);
    EXPECT_TRUE(Shows("task_quad_page2"));
    EXPECT_EQ(Read().editMode, 0);

    // 70 held on the large page: the SETTINGS menu, which stays when 70 is let go
    Key("Large pages", 70, true);
    EXPECT_TRUE(Shows("task_main_menu"));
    Key("SETTINGS menu", 71);
    EXPECT_TRUE(Shows("task_main_menu"));
    // 99 on SPEED UNITS: the next unit, three of them
    for (int unitsNow : {2, 3, 1}) {
        Key("SETTINGS menu", 99);
        EXPECT_EQ(Read().speedUnits, unitsNow);
    }
    // 68 from the first row: the last, GAUGES; 99 opens GAUGE SETTINGS
    Key("SETTINGS menu", 68);
    Key("SETTINGS menu", 99);
    EXPECT_TRUE(Shows("task_gauge_menu"));
    Key("GAUGE SETTINGS menu", 99);  // PROFILE chosen, plus one
    EXPECT_TRUE(Shows("task_gauge_menu_user2"));
    EXPECT_EQ(Read().profile, 2);
    Key("GAUGE SETTINGS menu", 71);
    EXPECT_EQ(Read().profile, 1);
    Key("GAUGE SETTINGS menu", 69);  // GAUGE SCREEN COUNT
    Key("GAUGE SETTINGS menu", 69);  // EDIT GAUGES
    Key("GAUGE SETTINGS menu", 68);  // GAUGE SCREEN COUNT again
    Key("GAUGE SETTINGS menu", 99);
    EXPECT_EQ(Read().pageCount, 4);
    Key("GAUGE SETTINGS menu", 71);
    EXPECT_EQ(Read().pageCount, 3);
    Key("GAUGE SETTINGS menu", 69);  // EDIT GAUGES
    Key("GAUGE SETTINGS menu", 69);  // RESET TO DEFAULT: chosen and minus, nothing changes
    Key("GAUGE SETTINGS menu", 99);
    Key("GAUGE SETTINGS menu", 71);
    s = Read();
    EXPECT_EQ(s.profile, 1);
    EXPECT_EQ(s.pageCount, 3);
    EXPECT_EQ(s.editMode, 0);
    Key("GAUGE SETTINGS menu", 70);
    EXPECT_TRUE(Shows("task_main_menu"));

    // CALIBRATIONS (row 5 of SETTINGS)
    for (int n = 0; n < 4; n++)
        Key("SETTINGS menu", 69);
    Key("SETTINGS menu", 99);
    EXPECT_TRUE(Shows("task_cal_menu"));
    Key("CALIBRATIONS menu", 99);  // BOOST CONTROL plus one
    EXPECT_TRUE(Shows("task_cal_menu_boost2"));
    EXPECT_EQ(Read().boost, 2);
    Key("CALIBRATIONS menu", 71);
    EXPECT_EQ(Read().boost, 1);
    Key("CALIBRATIONS menu", 69);  // TRACTION CONTROL toggles, either key
    Key("CALIBRATIONS menu", 99);
    EXPECT_EQ(Read().traction, 0);
    Key("CALIBRATIONS menu", 71);
    EXPECT_EQ(Read().traction, 1);
    Key("CALIBRATIONS menu", 68);  // BOOST CONTROL again, chosen and plus one
    Key("CALIBRATIONS menu", 99);
    EXPECT_EQ(Read().boost, 2);
    EXPECT_EQ(Read().traction, 1);
    Key("CALIBRATIONS menu", 71);
    Key("CALIBRATIONS menu", 71);  // from 1 to the last
    EXPECT_EQ(Read().boost, 5);
    Key("CALIBRATIONS menu", 99);
    EXPECT_EQ(Read().boost, 1);
    Key("CALIBRATIONS menu", 70);
    EXPECT_TRUE(Shows("task_main_menu"));
    Key("SETTINGS menu", 70);  // back where it was opened
    EXPECT_TRUE(Shows("task_quad_page2"));

    // after the last page the faults, knock and system information screens
    Key("Large pages", 69);
    Key("Quad pages", 69);
    EXPECT_TRUE(Shows("task_faults"));
    EXPECT_EQ(Read().screen, 2);
    for (int gpio : {71, 70}) {
        Key("Faults", gpio);
        EXPECT_TRUE(Shows("task_faults")) << gpio;
    }
    Key("Faults", 68);
    EXPECT_TRUE(Shows("task_quad_page3")) << "the page last shown";
    Key("Quad pages", 69);
    EXPECT_TRUE(Shows("task_faults"));
    Key("Faults", 99);
    EXPECT_TRUE(Shows("task_main_menu"));
    Key("SETTINGS menu", 70);
    EXPECT_TRUE(Shows("task_faults"));
    Key("Faults", 69);
    EXPECT_TRUE(Shows("task_knock"));
    EXPECT_EQ(Read().screen, 3);
    for (int gpio : {71, 70}) {
        Key("Knock", gpio);
        EXPECT_TRUE(Shows("task_knock")) << gpio;
    }
    Key("Knock", 99);
    EXPECT_TRUE(Shows("task_main_menu"));
    Key("SETTINGS menu", 70);
    EXPECT_TRUE(Shows("task_knock"));
    Key("Knock", 68);
    EXPECT_TRUE(Shows("task_faults"));
    Key("Faults", 69);
    Key("Knock", 69);
    EXPECT_TRUE(Shows("task_sysinfo"));
    EXPECT_EQ(Read().screen, 4);
    for (int gpio : {69, 71, 70}) {
        Key("System information", gpio);
        EXPECT_TRUE(Shows("task_sysinfo")) << gpio;
    }
    EXPECT_EQ(Read().screen, 4);
    Key("System information", 99);
    EXPECT_TRUE(Shows("task_main_menu"));
    Key("SETTINGS menu", 70);
    EXPECT_TRUE(Shows("task_sysinfo"));
    Key("System information", 68);
    EXPECT_TRUE(Shows("task_knock"));

    // back to quad page 1, for the holds there
    Key("Knock", 68);
    Key("Faults", 68);
    Key("Quad pages", 68);
    Key("Large pages", 68);
    EXPECT_TRUE(Shows("task_quad"));
    Key("Quad pages", 99, true);  // held: nothing
    EXPECT_TRUE(Shows("task_quad"));
    Key("Quad pages", 69, true);  // held: acts when let go, as a click
    EXPECT_TRUE(Shows("task_quad_page2"));
    Key("Large pages", 68);
    // the second hold of 71 since the start: the editor sees 71 still down
    // and opens the slot editor at once
    Key("Quad pages", 71, true);
    s = Read();
    EXPECT_EQ(s.editMode, 1);
    EXPECT_EQ(s.editPage, 1);
    EXPECT_EQ(s.page, 1);
    Key("Slot editor", 70);
    EXPECT_TRUE(Shows("task_editor_page1"));
    Key("Gauge editor", 70);
    EXPECT_TRUE(Shows("task_quad"));
    Key("Quad pages", 70, true);
    EXPECT_TRUE(Shows("task_main_menu"));
    Key("SETTINGS menu", 70);
    EXPECT_TRUE(Shows("task_quad"));
    Stop(unit);

    // every documented key was pressed, every pressed key is in the table,
    // and a "held 3 s" cell was held
    const std::map<Cell, std::string> table = readmeKeyTable();
    ASSERT_EQ(table.size(), 11u * 5u) << "11 screens of 5 keys";
    for (const auto &[cell, text] : table) {
        SCOPED_TRACE(cell.first + ", " + std::to_string(cell.second) + ": " + text);
        if (text != "—") {
            EXPECT_TRUE(m_pressed.count(cell)) << "documented, not pressed";
        }
        if (text.find("held 3 s") != std::string::npos) {
            EXPECT_TRUE(m_held.count(cell)) << "documented as a hold, not held";
        }
    }
    for (const Cell &cell : m_pressed)
        EXPECT_TRUE(table.count(cell)) << cell.first << ", " << cell.second << ": pressed, not in the table";
}
