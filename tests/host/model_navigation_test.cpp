// Navigation triggers on the started model: screen rotation by key
// releases, quad pages, the gauge editor's steps; bad settings stay within
// the limits.
#include <gtest/gtest.h>

#include <vector>

#include "Torvyn_Kolvar_V5z.h"
#include "Trigger_DefaultButtonHandler.h"
#include "Trigger_QuadNext.h"
#include "Trigger_QuadPrev.h"
#include "Trigger_Quad_NextGauge.h"
#include "Trigger_Quad_PrevGauge.h"
#include "data.h"
#include "mmi.h"
#include "model_unit_fixture.h"

namespace {

constexpr U32 kQuad = 0, kKnock = 2, kFaults = 4, kMainMenu = 5, kSysInfo = 7;

// The screen id of a remembered number (any other number: the quad screen).
U32 screenOf(uint8_T number)
{
    switch (number) {
    case 2:
        return kFaults;
    case 3:
        return kKnock;
    case 4:
        return kSysInfo;
    default:
        return kQuad;
    }
}

class Navigation : public ModelUnitTest {
  protected:
    void SetUp() override
    {
        ModelUnitTest::SetUp();
        Start();
        m_saved[0] = Trigger_QuadNext_enabled;
        m_saved[1] = Trigger_QuadPrev_enabled;
        m_saved[2] = Trigger_Quad_NextGauge_enabled;
        m_saved[3] = Trigger_Quad_PrevGauge_enabled;
        Trigger_QuadNext_enabled = Trigger_QuadPrev_enabled = 1;
        Trigger_Quad_NextGauge_enabled = Trigger_Quad_PrevGauge_enabled = 1;
    }
    void TearDown() override
    {
        Trigger_QuadNext_enabled = m_saved[0];
        Trigger_QuadPrev_enabled = m_saved[1];
        Trigger_Quad_NextGauge_enabled = m_saved[2];
        Trigger_Quad_PrevGauge_enabled = m_saved[3];
        ModelUnitTest::TearDown();
    }

    // Shows the screen of a number, then sets the number (its Enter has
    // written the screen's own).
    void ShowNumber(uint8_T number)
    {
        MMIScreenGoto(screenOf(number));
        EEVariables_RAMShadow.CURRENT_SCREEN = number;
    }

    // A key goes down and comes up again, with the default key handler run
    // after each pass as the 5 ms task runs it.
    void PressWithHandler(KEYINDEX_T key, U32 *screenWhileDown)
    {
        SetKey(key, true);
        Passes(1);
        Trigger_DefaultButtonHandler();
        *screenWhileDown = MMIGetScreenIdCurrent();
        SetKey(key, false);
        Passes(1);
        Trigger_DefaultButtonHandler();
    }

  private:
    uint8_T m_saved[4] = {};
};

}  // namespace

TEST_F(Navigation, KeyReleasesRotateThroughTheScreens)
{
    struct Step {
        KEYINDEX_T key;
        U32 screen;      // current afterwards
        uint8_T number;  // remembered afterwards
    };
    struct Sequence {
        uint8_T start;
        std::vector<Step> steps;
    };
    const Sequence sequences[] = {
        // key index 1 (KEYINDEX_2): forward; system information reloads itself
        {1, {{KEYINDEX_2, kFaults, 2}, {KEYINDEX_2, kKnock, 3}, {KEYINDEX_2, kSysInfo, 4}, {KEYINDEX_2, kSysInfo, 4}}},
        // key index 0 (KEYINDEX_1): back to the quad screen, which stays
        {4, {{KEYINDEX_1, kKnock, 3}, {KEYINDEX_1, kFaults, 2}, {KEYINDEX_1, kQuad, 1}, {KEYINDEX_1, kQuad, 1}}},
        // numbers outside the rotation
        {0, {{KEYINDEX_2, kQuad, 1}}},
        {0, {{KEYINDEX_1, kQuad, 1}}},  // 99 is stored, the quad screen shows
        {99, {{KEYINDEX_2, kSysInfo, 4}}},
        {255, {{KEYINDEX_2, kQuad, 1}}},
        // key index 3 (KEYINDEX_4): the SETTINGS menu; the number stays
        {3, {{KEYINDEX_4, kMainMenu, 3}}},
        // keys without a meaning here
        {2, {{KEYINDEX_3, kFaults, 2}, {KEYINDEX_5, kFaults, 2}}},
    };
    for (const Sequence &seq : sequences) {
        ShowNumber(seq.start);
        int n = 0;
        for (const Step &step : seq.steps) {
            SCOPED_TRACE(testing::Message() << "from number " << (int)seq.start << ", step " << n++);
            const U32 before = MMIGetScreenIdCurrent();
            U32 whileDown = 0;
            PressWithHandler(step.key, &whileDown);
            EXPECT_EQ(whileDown, before) << "a key acts when it comes up, not while it is down";
            EXPECT_EQ(MMIGetScreenIdCurrent(), step.screen);
            EXPECT_EQ(EEVariables_RAMShadow.CURRENT_SCREEN, step.number);
        }
        MMIScreenGoto(kQuad);  // leaves the menu, if the sequence opened it
    }

    // disabled, the handler does nothing
    ShowNumber(2);
    Trigger_DefaultButtonHandler_enabled = 0;
    U32 whileDown = 0;
    PressWithHandler(KEYINDEX_2, &whileDown);
    Trigger_DefaultButtonHandler_enabled = 1;
    EXPECT_EQ(MMIGetScreenIdCurrent(), kFaults);
}

TEST_F(Navigation, QuadPagesForwardAndBack)
{
    struct Case {
        bool forward;
        uint8_T count, page;
        boolean_T edit;
        uint8_T page_after;  // EE CURRENT_QUAD_SCREEN
        U32 screen;          // current afterwards
    } const cases[] = {
        {true, 3, 1, 0, 2, kQuad},
        {true, 3, 3, 0, 3, kFaults},  // past the last page: the next screen
        {true, 3, 3, 1, 3, kQuad},    // in the editor: nothing
        {true, 15, 14, 1, 15, kQuad},
        {true, 0, 1, 0, 1, kFaults},  // bad count 0: no page to go to
        {true, 16, 15, 0, 16, kQuad},    // counts above 15 page on (page 16 shows page 15's codes)
        {true, 255, 15, 1, 16, kQuad},
        {true, 255, 254, 0, 255, kQuad},
        {true, 255, 255, 0, 255, kFaults},
        {true, 15, 0, 0, 1, kQuad},      // bad page 0
        {true, 15, 200, 0, 200, kFaults},
        {false, 3, 3, 0, 2, kQuad},
        {false, 3, 1, 0, 1, kQuad},  // page 1: nothing
        {false, 3, 0, 0, 0, kQuad},
        {false, 255, 16, 0, 15, kQuad},
        {false, 255, 20, 0, 19, kQuad},
        {false, 15, 200, 1, 199, kQuad},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.forward ? "forward" : "back") << " count " << (int)c.count << " page "
                                        << (int)c.page << " edit " << (int)c.edit);
        ShowNumber(1);
        Torvyn_Kolvar_V5z_B.ProfileGaugeCount = c.count;
        Torvyn_Kolvar_V5z_B.CURRENT_QUAD_SCREEN = c.page;
        EEVariables_RAMShadow.CURRENT_QUAD_SCREEN = c.page;
        RAMVariables.EditMode = c.edit;
        if (c.forward)
            Trigger_QuadNext();
        else
            Trigger_QuadPrev();
        EXPECT_EQ(EEVariables_RAMShadow.CURRENT_QUAD_SCREEN, c.page_after);
        EXPECT_EQ(MMIGetScreenIdCurrent(), c.screen);
    }
    RAMVariables.EditMode = 0;

    // disabled, they do nothing
    Trigger_QuadNext_enabled = 0;
    Trigger_QuadPrev_enabled = 0;
    Torvyn_Kolvar_V5z_B.CURRENT_QUAD_SCREEN = 2;
    EEVariables_RAMShadow.CURRENT_QUAD_SCREEN = 2;
    Trigger_QuadNext();
    Trigger_QuadPrev();
    EXPECT_EQ(EEVariables_RAMShadow.CURRENT_QUAD_SCREEN, 2);
}

TEST_F(Navigation, GaugeEditorWalksThroughEveryGauge)
{
    EEVariables_RAMShadow.USER_PROFILE = 1;
    EEVariables_RAMShadow.CURRENT_QUAD_SCREEN = 4;
    EEVariables_RAMShadow.SELECTED_QUAD = 3;
    const int slot = (4 - 1) * 4 + (3 - 1);

    std::vector<uint16_T> forward;
    for (int code = 1; code <= 68; code++)
        forward.push_back((uint16_T)code);
    forward.push_back(256);
    forward.push_back(512);
    for (int code = 768; code <= 777; code++)
        forward.push_back((uint16_T)code);
    forward.push_back(0);

    RAMVariables.SelectedGaugeType = 0;
    RAMVariables.SelectedGaugeIndex = 0;
    std::vector<uint16_T> written;
    for (size_t n = 0; n < forward.size(); n++) {
        Trigger_Quad_NextGauge();
        written.push_back(EEVariables_RAMShadow.PROFILE_1[slot]);
    }
    EXPECT_EQ(written, forward);
    EXPECT_EQ(RAMVariables.SelectedGaugeType, 0);
    EXPECT_EQ(RAMVariables.SelectedGaugeIndex, 0);

    const std::vector<uint16_T> backward = {776, 775, 774, 773, 772, 771, 770, 769, 768, 512, 256, 0, 0};
    RAMVariables.SelectedGaugeType = 3;
    RAMVariables.SelectedGaugeIndex = 9;
    written.clear();
    for (size_t n = 0; n < backward.size(); n++) {
        Trigger_Quad_PrevGauge();
        written.push_back(EEVariables_RAMShadow.PROFILE_1[slot]);
    }
    EXPECT_EQ(written, backward);

    // the other profiles were not touched
    for (int e = 0; e < PROFILE_CODES; e++) {
        EXPECT_EQ(EEVariables_RAMShadow.PROFILE_2[e], EEVariables_DEFAULT.PROFILE_2[e]);
        EXPECT_EQ(EEVariables_RAMShadow.PROFILE_3[e], EEVariables_DEFAULT.PROFILE_3[e]);
    }
}

TEST_F(Navigation, GaugeEditorWithBadSettingsMovesTheCursorOnly)
{
    struct Case {
        uint8_T profile, page, slot;
        uint8_T type, index;          // cursor before
        uint8_T type_after, index_after;
    } const cases[] = {
        {1, 1, 0, 0, 5, 0, 6},   // slot 0
        {1, 1, 5, 0, 5, 0, 6},   // slot 5
        {1, 0, 1, 0, 68, 1, 0},  // page 0
        {2, 16, 1, 1, 0, 2, 0},  // page 16
        {0, 1, 1, 2, 0, 3, 0},   // profile 0
        {4, 1, 1, 3, 9, 0, 0},   // profile 4
        {255, 1, 1, 0, 0, 0, 1}, // profile 255
        {1, 1, 1, 7, 0, 0, 0},   // a cursor of an unknown type starts again at 0
        {1, 1, 1, 0, 200, 1, 0}, // an index past its type: the next type
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "profile " << (int)c.profile << " page " << (int)c.page << " slot "
                                        << (int)c.slot << " cursor " << (int)c.type << "/" << (int)c.index);
        EEVariables_RAMShadow = EEVariables_DEFAULT;
        EEVariables_RAMShadow.USER_PROFILE = c.profile;
        EEVariables_RAMShadow.CURRENT_QUAD_SCREEN = c.page;
        EEVariables_RAMShadow.SELECTED_QUAD = c.slot;
        RAMVariables.SelectedGaugeType = c.type;
        RAMVariables.SelectedGaugeIndex = c.index;
        Trigger_Quad_NextGauge();
        EXPECT_EQ(RAMVariables.SelectedGaugeType, c.type_after);
        EXPECT_EQ(RAMVariables.SelectedGaugeIndex, c.index_after);
        const bool valid = c.profile >= 1 && c.profile <= 3 && c.page >= 1 && c.page <= 15 && c.slot >= 1 &&
                           c.slot <= 4;
        int changed = 0;
        for (int e = 0; e < PROFILE_CODES; e++) {
            changed += EEVariables_RAMShadow.PROFILE_1[e] != EEVariables_DEFAULT.PROFILE_1[e];
            changed += EEVariables_RAMShadow.PROFILE_2[e] != EEVariables_DEFAULT.PROFILE_2[e];
            changed += EEVariables_RAMShadow.PROFILE_3[e] != EEVariables_DEFAULT.PROFILE_3[e];
        }
        EXPECT_LE(changed, valid ? 1 : 0);
    }

    // the cursor is one for all slots: a new slot continues from it
    EEVariables_RAMShadow = EEVariables_DEFAULT;
    EEVariables_RAMShadow.USER_PROFILE = 3;
    EEVariables_RAMShadow.CURRENT_QUAD_SCREEN = 1;
    EEVariables_RAMShadow.SELECTED_QUAD = 1;
    RAMVariables.SelectedGaugeType = 0;
    RAMVariables.SelectedGaugeIndex = 9;
    Trigger_Quad_NextGauge();
    EEVariables_RAMShadow.SELECTED_QUAD = 2;
    Trigger_Quad_NextGauge();
    EXPECT_EQ(EEVariables_RAMShadow.PROFILE_3[0], 10);
    EXPECT_EQ(EEVariables_RAMShadow.PROFILE_3[1], 11);
}
