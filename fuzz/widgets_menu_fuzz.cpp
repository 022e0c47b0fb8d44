// Drives the menus through the key bar and the screen manager with an
// arbitrary sequence of pages, keys, selections and texts. The sanitizers
// stop it on any index past a page, a row or the stack.
//
// At most 64 steps an input (the stack and the longest page need far fewer);
// one byte per step, low three bits the step, some steps take the next byte:
//   0 push a page of (next % 26) rows   1 up   2 down   3 select   4 back
//   5 select row (next)                 6 open the menu screen again
//   7 left text of row (next % 24)
#include <cstdlib>
#include <ftw.h>
#include <string>

#include "buttonbar.h"
#include "dirtyrect.h"
#include "host/layer/unit_root_layout.h"
#include "lcdc_drv.h"
#include "menu.h"
#include "mmi.h"

namespace {

constexpr U32 kHome = 1;
constexpr U32 kMenu = 5;
constexpr size_t kMaxSteps = 64;

char m_root[] = "/tmp/fuzz-widgets-XXXXXX";
U32 m_rows = 3;
U32 m_now = 0;

void Fill()
{
    MenuSetTitle("Fuzz");
    for (U32 r = 0; r < m_rows; ++r)
        MenuSetItem(r, "left", "right", r % 3 == 0 ? Fill : nullptr);
}

void OnSelect(U32 row)
{
    if (row >= MENU_MAX_ROWS)
        abort();  // a row no page can have
}

void Enter()
{
    MenuCreateNew(m_rows, Fill);
    MenuSetSelectionCallback(OnSelect);
}

// A key pressed in one pass and released in the next, as a person does.
void Tap(U32 key)
{
    ButtonBarProcessCode(1u << key, m_now += 10);
    MMIProcess();  // its own pass samples the released keys
}

int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

void RemoveRoot()
{
    nftw(m_root, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool initialised = false;
    if (!initialised) {
        // a unit root with the keys released, for the key bar's own sampling
        char err[256];
        if (mkdtemp(m_root) == nullptr || !UnitRootLayout(m_root, err, sizeof err))
            abort();
        atexit(RemoveRoot);
        setenv("UNIT_ROOT", m_root, 1);
        // a small screen: the pixels do not matter here, the indexes do
        gScreenWidth = 80;
        gScreenHeight = 60;
        DirtyRectInit();
        MMIInit(100, 100, 10);
        ButtonBarInit();
        MMIRegisterScreen(kHome, nullptr, nullptr, nullptr, nullptr);
        MMIRegisterScreen(kMenu, Enter, MenuScreenCreate, nullptr, MenuScreenExit);
        initialised = true;
    }
    MMIScreenGoto(kHome);
    m_rows = 3;
    MMIScreenGoto(kMenu);
    MMIProcess();
    size_t steps = 0;
    for (size_t i = 0; i < size && steps++ < kMaxSteps; ++i) {
        const U8 step = data[i] & 7;
        const U8 next = i + 1 < size ? data[i + 1] : 0;
        switch (step) {
        case 0:
            m_rows = next % 26;
            MenuCreateNew(m_rows, Fill);
            ++i;
            break;
        case 1:
        case 2:
            Tap(step - 1);
            break;
        case 3:
            Tap(3);
            break;
        case 4:
            Tap(4);
            break;
        case 5:
            MenuSetSelectionItem(next);
            ++i;
            break;
        case 6:
            m_rows = next % 26;
            MMIScreenGoto(kMenu);
            ++i;
            break;
        case 7:
            MenuSetLeftText(next % 24, std::string(next, 'x').c_str());
            ++i;
            break;
        }
        MMIProcess();
    }
    return 0;
}
