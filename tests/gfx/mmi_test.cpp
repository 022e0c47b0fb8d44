// Screen manager: order of callbacks and hooks, the stack ring, hook rows,
// and switches asked for on another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "elements.h"
#include "hotareas.h"
#include "lcdc_drv.h"
#include "mmi.h"

namespace {

// Shared by the logging screens and hooks, and read through Take(). It has no lock, so it depends
// on callbacks staying on the test's thread.
std::vector<std::string> m_log;
std::thread::id m_testThread;
bool m_offThread = false;  // a callback ran on a thread other than the test's

// A call from the wrong thread is still logged; the flag it sets makes TearDown fail the test.
void Log(const std::string &s)
{
    if (std::this_thread::get_id() != m_testThread) {
        m_offThread = true;
    }
    m_log.push_back(s);
}

// The callbacks take no arguments, so the screen's id has to come from the template parameter.
// Each N gives its own set of functions, and each logs its own number.
template <int N>
struct Screen {
    static void Enter() { Log("enter" + std::to_string(N)); }
    static void Create() { Log("create" + std::to_string(N)); }
    static void Update() { Log("update" + std::to_string(N)); }
    static void Exit() { Log("exit" + std::to_string(N)); }
    static BOOL Register() { return MMIRegisterScreen(N, Enter, Create, Update, Exit); }
};

// T is the index into names, so the numbers in RegisterAllHooks have to match this order by hand.
// A mismatch would log a hook under another hook's name.
template <int T>
void Hook()
{
    static const char *names[] = {"ENTER", "EXIT", "PRE", "POST", "PRECREATE", "POSTCREATE", "PREUPDATE",
                                  "POSTUPDATE"};
    Log(names[T]);
}

void RegisterAllHooks()
{
    MMIRegisterCallback(MMICALLBACKTYPE_ENTER, Hook<0>);
    MMIRegisterCallback(MMICALLBACKTYPE_EXIT, Hook<1>);
    MMIRegisterCallback(MMICALLBACKTYPE_PREPROCESS, Hook<2>);
    MMIRegisterCallback(MMICALLBACKTYPE_POSTPROCESS, Hook<3>);
    MMIRegisterCallback(MMICALLBACKTYPE_PRECREATE, Hook<4>);
    MMIRegisterCallback(MMICALLBACKTYPE_POSTCREATE, Hook<5>);
    MMIRegisterCallback(MMICALLBACKTYPE_PREUPDATE, Hook<6>);
    MMIRegisterCallback(MMICALLBACKTYPE_POSTUPDATE, Hook<7>);
}

// Screens that check that their callbacks run between their Enter and Exit.
std::atomic<int> m_current;
// Both are atomic so that a callback arriving on the wrong thread sets the flag instead of causing
// a data race. The value -1 in m_current means that no screen is entered.
std::atomic<bool> m_broken;

// Entering while another screen is still current means that its Exit has not run yet.
template <int N>
void EnterChecked()
{
    if (m_current != -1) {
        m_broken = true;
    }
    m_current = N;
}

// Serves as both Create and Update, which may run only while their own screen is the entered one.
template <int N>
void InsideChecked()
{
    if (m_current != N) {
        m_broken = true;
    }
}

void ExitChecked()
{
    m_current = -1;
}

class ScreenManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        gScreenWidth = 320;
        gScreenHeight = 240;
        m_testThread = std::this_thread::get_id();
        m_offThread = false;
        // This has to come before the registrations, which are refused while the manager is
        // uninitialised. The tests also rely on it to drop the hooks, screens and stack left by
        // the test before.
        MMIInit(100, 100, 10);
        Screen<0>::Register();
        Screen<1>::Register();
        Screen<2>::Register();
        Screen<3>::Register();
        Screen<4>::Register();
        Screen<5>::Register();
        Screen<6>::Register();
        Screen<7>::Register();
        Screen<8>::Register();
        // This pass uses up the flag while no screen is current. Otherwise the first pass of a
        // test could show PRECREATE and POSTCREATE without a switch or an invalidation.
        MMIProcess();  // the invalidated flag outlives MMIInit
        m_log.clear();
    }
    void TearDown() override { EXPECT_FALSE(m_offThread) << "every callback runs on the main thread"; }

    // Returns the entries since the last call and empties the log, so each expectation sees just
    // the newest step.
    static std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(m_log);
        return out;
    }
    using Log_ = std::vector<std::string>;
};

}  // namespace

TEST_F(ScreenManager, SwitchRunsExitAndEnterAtOnceAndThePassCreates)
{
    RegisterAllHooks();
    MMIScreenGoto(0);
    EXPECT_EQ(Take(), (Log_{"EXIT", "ENTER", "enter0"})) << "no screen was current";
    MMIScreenGoto(4);
    // The old screen's Exit runs before the EXIT hook, but the ENTER hook runs before the new
    // screen's Enter.
    EXPECT_EQ(Take(), (Log_{"exit0", "EXIT", "ENTER", "enter4"}));
    EXPECT_EQ(MMIGetScreenIdCurrent(), 4u);

    MMIProcess();
    EXPECT_EQ(Take(), (Log_{"PRE", "PRECREATE", "create4", "POSTCREATE", "PREUPDATE", "update4", "POSTUPDATE",
                            "POST"}));
    MMIProcess();
    EXPECT_EQ(Take(), (Log_{"PRE", "PREUPDATE", "update4", "POSTUPDATE", "POST"}));

    // Invalidating brings creation back for one pass without running Exit or Enter.
    MMIInvalidate();
    MMIProcess();
    EXPECT_EQ(Take(), (Log_{"PRE", "PRECREATE", "create4", "POSTCREATE", "PREUPDATE", "update4", "POSTUPDATE",
                            "POST"}));

    // the current screen again: pushed again and created anew
    MMIScreenGoto(4);
    EXPECT_EQ(Take(), (Log_{"exit4", "EXIT", "ENTER", "enter4"}));
    // Going to the current screen takes a new stack slot, so the one below holds 4 as well.
    EXPECT_EQ(MMIGetScreenIdFromStack(1), 4u);
}

TEST_F(ScreenManager, PassWithoutAScreenRunsTheHooksOnly)
{
    RegisterAllHooks();
    EXPECT_EQ(MMIGetScreenIdCurrent(), SCREENID_INVALID);
    MMIProcess();
    EXPECT_EQ(Take(), (Log_{"PRE", "PREUPDATE", "POSTUPDATE", "POST"}));
    MMIInvalidate();
    MMIProcess();
    // The creation hooks follow the invalidated flag, not the presence of a screen.
    EXPECT_EQ(Take(), (Log_{"PRE", "PRECREATE", "POSTCREATE", "PREUPDATE", "POSTUPDATE", "POST"}));
}

TEST_F(ScreenManager, CreationForgetsElementsAndHotAreas)
{
    MMIScreenGoto(1);
    MMIProcess();
    GFX_RECT_T r = {10, 10, 20, 20};
    // The rectangle becomes the previous one only with the flip, so both calls are needed before
    // ElementGetPrevRect can find it.
    ElementUpdateFromRect(5, &r);
    ElementFlip();
    ASSERT_TRUE(ElementGetPrevRect(5, &r));
    HOTAREAHANDLE_T h = HotAreaCreate(&r, nullptr, nullptr, nullptr);
    ASSERT_GE(h, 0);

    MMIProcess();  // no creation: both stay
    EXPECT_TRUE(ElementGetPrevRect(5, &r));
    GFX_RECT_T got = {};
    HotAreaGet(h, &got);
    EXPECT_EQ(got.Left, 10);

    MMIInvalidate();
    MMIProcess();
    EXPECT_FALSE(ElementGetPrevRect(5, &r));
    // Cleared again so that a query which writes nothing leaves Left at 0 and not at the 10 read
    // before.
    got = {};
    HotAreaGet(h, &got);
    EXPECT_EQ(got.Left, 0) << "the area is free";
}

TEST_F(ScreenManager, StackRing)
{
    // Goto 8 after MMIInit: slot 1; slot 0 stays empty, so back does nothing.
    MMIScreenGoto(8);
    EXPECT_EQ(MMIGetScreenIdCurrent(), 8u);
    EXPECT_EQ(MMIGetScreenIdFromStack(1), SCREENID_INVALID);
    Take();
    MMIScreenGotoPrev();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(MMIGetScreenIdCurrent(), 8u);

    // 0, 4, back: Exit of 4, hooks, Enter of 0; the next pass creates 0
    RegisterAllHooks();
    // Screen 8 is in slot 1, so 0 goes to slot 2 and 4 to slot 3. Going back moves to slot 2
    // without clearing slot 3.
    MMIScreenGoto(0);
    MMIScreenGoto(4);
    MMIProcess();
    Take();
    MMIScreenGotoPrev();
    EXPECT_EQ(Take(), (Log_{"exit4", "EXIT", "ENTER", "enter0"}));
    EXPECT_EQ(MMIGetScreenIdCurrent(), 0u);
    MMIProcess();
    // Index 2 comes after PRE and PRECREATE.
    EXPECT_EQ(Take()[2], "create0");
    // the slots above stay: 4 is still there until a goto overwrites it
    MMIScreenGoto(7);
    EXPECT_EQ(MMIGetScreenIdCurrent(), 7u);
    EXPECT_EQ(MMIGetScreenIdFromStack(1), 0u);
    EXPECT_EQ(MMIGetScreenIdFromStack(2), 8u);
    // Screen 7 has overwritten slot 3. Two steps down is slot 1, which holds 8, and that slot
    // becomes the new depth 0.
    MMIScreenGotoStackPositon(2);
    EXPECT_EQ(MMIGetScreenIdCurrent(), 8u);
    EXPECT_EQ(MMIGetScreenIdFromStack(0), 8u);
}

TEST_F(ScreenManager, StackWrapsAfterItsSize)
{
    MMIInit(5, 5, 5);  // all sizes become 10
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(MMIRegisterScreen(i, nullptr, nullptr, nullptr, nullptr)) << i;
    }
    EXPECT_FALSE(MMIRegisterScreen(10, nullptr, nullptr, nullptr, nullptr));
    // ten switches fill slots 1..9 and then 0
    for (int i = 0; i < 10; ++i) {
        MMIScreenGoto(i);
    }
    EXPECT_EQ(MMIGetScreenIdCurrent(), 9u);
    // Screens 0..8 fill slots 1..9 and screen 9 wraps to slot 0. Nine steps back from slot 0 is
    // slot 1, which holds screen 0; one step back is slot 9, with screen 8.
    EXPECT_EQ(MMIGetScreenIdFromStack(9), 0u) << "slot 1, one above the current slot 0";
    MMIScreenGotoPrev();
    EXPECT_EQ(MMIGetScreenIdCurrent(), 8u);
    MMIScreenGotoPrev();
    EXPECT_EQ(MMIGetScreenIdCurrent(), 7u);
    // depths past the ring size wrap instead of looping
    EXPECT_EQ(MMIGetScreenIdFromStack(0xFFFFFFFF), MMIGetScreenIdFromStack(0xFFFFFFFF % 10));
    // 0xFFFFFFF0 is a multiple of ten, so the wrapped depth is 0, the current slot, which holds a
    // screen.
    MMIScreenGotoStackPositon(0xFFFFFFF0);
    EXPECT_NE(MMIGetScreenIdCurrent(), SCREENID_INVALID);
}

TEST_F(ScreenManager, UnknownScreenChangesNothing)
{
    RegisterAllHooks();
    MMIScreenGoto(2);
    Take();
    MMIScreenGoto(42);
    // The id is looked up before anything runs, so neither Exit nor the EXIT hook is called for
    // the screen that stays.
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(MMIGetScreenIdCurrent(), 2u);
}

TEST_F(ScreenManager, DuplicateIdsFindTheFirst)
{
    // The second entry for id 3 has another screen's Enter, so "enter5" in the log would show that
    // the later registration had won.
    MMIRegisterScreen(3, Screen<5>::Enter, nullptr, nullptr, nullptr);
    MMIScreenGoto(3);
    EXPECT_EQ(Take(), (Log_{"enter3"}));
}

TEST_F(ScreenManager, SwitchFromACallbackShowsAtTheNextPass)
{
    // Static, so that the lambda can use it without a capture and still convert to a plain
    // function pointer. It is set again below because a static keeps its value when the test is
    // repeated.
    static bool once;
    once = false;
    MMIRegisterScreen(20, nullptr, nullptr,
                      [] {
                          Log("update20");
                          if (once) {
                              once = false;
                              MMIScreenGoto(1);
                          }
                      },
                      nullptr);
    RegisterAllHooks();
    MMIScreenGoto(20);
    MMIProcess();
    Take();
    // Armed only after the creating pass, so the switch happens in a pass that does nothing but
    // update.
    once = true;
    MMIProcess();
    // screen 20 has no Exit; the rest of the pass is still screen 20's
    EXPECT_EQ(Take(), (Log_{"PRE", "PREUPDATE", "update20", "EXIT", "ENTER", "enter1", "POSTUPDATE", "POST"}));
    EXPECT_EQ(MMIGetScreenIdCurrent(), 1u);
    MMIProcess();
    EXPECT_EQ(Take(), (Log_{"PRE", "PRECREATE", "create1", "POSTCREATE", "PREUPDATE", "update1", "POSTUPDATE",
                            "POST"}));
}

TEST_F(ScreenManager, HookRows)
{
    // a hook registered twice runs once
    EXPECT_TRUE(MMIRegisterCallback(MMICALLBACKTYPE_PREPROCESS, Hook<2>));
    EXPECT_TRUE(MMIRegisterCallback(MMICALLBACKTYPE_PREPROCESS, Hook<2>));
    MMIProcess();
    EXPECT_EQ(Take(), (Log_{"PRE"}));

    // ten hooks fill a row; the eleventh is refused; hooks run in slot order
    MMIInit(100, 100, 10);
    // Static for the same reason: the hooks are lambdas without captures.
    static std::vector<int> order;
    order.clear();
    MMI_HOOK_CALLBACK_T hooks[11] = {
        [] { order.push_back(0); }, [] { order.push_back(1); }, [] { order.push_back(2); },
        [] { order.push_back(3); }, [] { order.push_back(4); }, [] { order.push_back(5); },
        [] { order.push_back(6); }, [] { order.push_back(7); }, [] { order.push_back(8); },
        [] { order.push_back(9); }, [] { order.push_back(10); },
    };
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(MMIRegisterCallback(MMICALLBACKTYPE_POSTUPDATE, hooks[i]));
    }
    EXPECT_FALSE(MMIRegisterCallback(MMICALLBACKTYPE_POSTUPDATE, hooks[10]));
    // The row is full, yet this succeeds because the hook first gives up its own slot 3. That is
    // then the first free slot, so the order below does not change.
    EXPECT_TRUE(MMIRegisterCallback(MMICALLBACKTYPE_POSTUPDATE, hooks[3])) << "already there: moves, not refused";
    MMIProcess();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // removing frees the slot, a second removal finds nothing
    EXPECT_TRUE(MMIDeregisterCallback(MMICALLBACKTYPE_POSTUPDATE, hooks[4]));
    EXPECT_FALSE(MMIDeregisterCallback(MMICALLBACKTYPE_POSTUPDATE, hooks[4]));
    EXPECT_TRUE(MMIRegisterCallback(MMICALLBACKTYPE_POSTUPDATE, hooks[10]));
    order.clear();
    MMIProcess();
    // Hook 10 takes the freed slot 4 and runs between 3 and 5. The row is not closed up after a
    // removal, so the order follows the slots and not the time of registration.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 10, 5, 6, 7, 8, 9}));

    // a type outside the table is refused
    for (int bad : {8, 9, -1, 1000}) {
        // There are eight hook types, so 8 is the first value past the end; -1 covers the lower
        // end.
        EXPECT_FALSE(MMIRegisterCallback(static_cast<MMICALLBACKTYPE_T>(bad), hooks[0])) << bad;
        EXPECT_FALSE(MMIDeregisterCallback(static_cast<MMICALLBACKTYPE_T>(bad), hooks[0])) << bad;
    }
}

TEST_F(ScreenManager, UninitialisedDoesNothing)
{
    MMIDeInit();
    EXPECT_FALSE(MMIRegisterScreen(1, Screen<1>::Enter, nullptr, nullptr, nullptr));
    EXPECT_FALSE(MMIRegisterCallback(MMICALLBACKTYPE_ENTER, Hook<0>));
    MMIScreenGoto(1);
    MMIScreenGotoPrev();
    MMIInvalidate();
    MMIProcess();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(MMIGetScreenIdCurrent(), SCREENID_INVALID);
    EXPECT_EQ(MMIGetScreenIdFromStack(1), SCREENID_INVALID);

#if !defined(__SANITIZE_ADDRESS__)  // ASan's allocator stops the process instead
    // a size that cannot be allocated leaves it uninitialised
    MMIInit(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_FALSE(MMIRegisterScreen(1, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(MMIGetScreenIdCurrent(), SCREENID_INVALID);
#endif
}

// ---- switches asked for on another thread ------------------------------------------------

TEST_F(ScreenManager, SwitchFromAnotherThreadIsMadeAtTheStartOfTheNextPass)
{
    RegisterAllHooks();
    MMIScreenGoto(0);
    MMIProcess();
    Take();

    // Written on the other thread and read here without a lock, which is sound because join()
    // orders those writes before the reads.
    U32 seen = 0, seenBack = 0;
    std::thread([&] {
        MMIScreenGoto(4);
        // The getters already count requested switches: they report 4 above 0 although neither
        // exit0 nor enter4 has run.
        seen = MMIGetScreenIdCurrent();
        seenBack = MMIGetScreenIdFromStack(1);
        MMIScreenGoto(99);  // unknown: nothing
    }).join();
    EXPECT_TRUE(Take().empty()) << "nothing ran on the other thread";
    EXPECT_EQ(seen, 4u) << "the switch asked for";
    EXPECT_EQ(seenBack, 0u);
    EXPECT_EQ(MMIGetScreenIdCurrent(), 4u);

    MMIProcess();
    // The waiting switch is made before the PRE hook, so the same pass also creates and updates
    // screen 4.
    EXPECT_EQ(Take(), (Log_{"exit0", "EXIT", "ENTER", "enter4", "PRE", "PRECREATE", "create4", "POSTCREATE",
                            "PREUPDATE", "update4", "POSTUPDATE", "POST"}));
    EXPECT_EQ(MMIGetScreenIdCurrent(), 4u);
}

TEST_F(ScreenManager, SeveralSwitchesFromAnotherThreadAreMadeInOrder)
{
    MMIScreenGoto(0);
    MMIProcess();
    Take();
    std::vector<U32> seen;
    // Screen 0 is in slot 1, and the requests put 2 in slot 2 and 5 in slot 3. Going back gives 2,
    // then 0, and the third step meets the empty slot 0 and leaves no request.
    std::thread([&] {
        MMIScreenGoto(2);
        MMIScreenGoto(5);
        seen.push_back(MMIGetScreenIdCurrent());
        MMIScreenGotoPrev();
        seen.push_back(MMIGetScreenIdCurrent());
        MMIScreenGotoPrev();
        seen.push_back(MMIGetScreenIdCurrent());
        MMIScreenGotoPrev();  // slot 0 is empty: ignored
        seen.push_back(MMIGetScreenIdCurrent());
    }).join();
    EXPECT_EQ(seen, (std::vector<U32>{5, 2, 0, 0}));

    // a switch on the main thread comes after those asked for earlier
    MMIScreenGoto(7);
    // The four waiting switches run first, to 2, 5, back to 2 and back to 0, each with its own
    // Exit and Enter. Screen 7 comes last and overwrites slot 2, with screen 0 below it.
    EXPECT_EQ(Take(), (Log_{"exit0", "enter2", "exit2", "enter5", "exit5", "enter2", "exit2", "enter0", "exit0",
                            "enter7"}));
    EXPECT_EQ(MMIGetScreenIdCurrent(), 7u);
    EXPECT_EQ(MMIGetScreenIdFromStack(1), 0u);
}

TEST_F(ScreenManager, TooManyPendingSwitchesAreRefused)
{
    std::thread([] {
        // No pass runs in this loop, so the requests pile up. Both ids are registered, so none is
        // dropped as unknown.
        for (int i = 0; i < 100; ++i) {
            MMIScreenGoto(i % 2 ? 1 : 2);
        }
    }).join();
    MMIProcess();
    std::vector<std::string> log = Take();
    int enters = 0;
    for (const auto &s : log) {
        // rfind with position 0 matches only at the start of the string, and the result adds 0 or
        // 1 to the count.
        enters += s.rfind("enter", 0) == 0;
    }
    // The limit is 32 waiting switches; the test checks how many were made, not which ones.
    EXPECT_EQ(enters, 32);
}

TEST_F(ScreenManager, SwitchesFromAnotherThreadNeverInterleaveWithAPass)
{
    // Each screen's callbacks check that they run between its own Enter
    // and Exit; the other thread keeps switching while passes run.
    m_current = -1;
    m_broken = false;
    // A fresh start is needed because the fixture has already registered ids 0 and 1. A lookup
    // finds the first entry, so the checking screens would never be called.
    MMIInit(100, 100, 10);
    MMIRegisterScreen(0, EnterChecked<0>, InsideChecked<0>, InsideChecked<0>, ExitChecked);
    MMIRegisterScreen(1, EnterChecked<1>, InsideChecked<1>, InsideChecked<1>, ExitChecked);
    // Made at once on this thread, so a screen is already entered when the first pass runs its
    // checked callbacks.
    MMIScreenGoto(0);
    std::atomic<bool> stop{false};
    std::thread other([&] {
        for (int i = 0; !stop; ++i) {
            MMIScreenGoto(i % 2);
            (void)MMIGetScreenIdCurrent();
            std::this_thread::yield();
        }
    });
    for (int pass = 0; pass < 3000; ++pass) {
        MMIProcess();
    }
    stop = true;
    other.join();
    // After the join no new request can arrive, so this pass makes the ones still waiting before
    // the flag is read.
    MMIProcess();
    EXPECT_FALSE(m_broken);
}
