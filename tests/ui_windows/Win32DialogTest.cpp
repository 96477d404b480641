// Real system dialogs under Wine, made from the program's templates by the Windows dialog backend and
// driven by a script procedure on the window system's timer: in English and in Chinese every control shows
// its whole text in the dialog's font, nothing overlaps what it did not overlap in the template, nothing
// shrinks below the template and the grown dialog stays on the screen; the system's tooltip control holds the
// hints the procedure gives the controls and shows them under the pointer.
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/Translation.h"
#include "platform/win32dlg/Win32DialogTesting.h"
#include "res/DialogTemplates.h"
#include "res/StringTable.h"
#include "support/SystemFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr UINT_PTR kStepTimer = 77;
constexpr UINT kStepMs = 100;
// A minute at most, for a loaded machine, unless a script says; then the dialog ends with -2.
constexpr int kMaxTicks = 600;

// A step runs once per tick until it answers true; then the next one runs.
using Step = std::function<bool(HWND)>;

struct Script {
    std::function<void(HWND)> init;
    std::vector<Step> steps;
    std::size_t next = 0;
    int ticks = 0;
};

Script* g_script = nullptr;

INT_PTR ScriptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    Script& s = *g_script;
    switch (message) {
    case WM_INITDIALOG:
        if (s.init) {
            s.init(dialog);
        }
        SetTimer(dialog, kStepTimer, kStepMs, nullptr);
        return TRUE;
    case WM_TIMER:
        if (wParam != kStepTimer) {
            return FALSE;
        }
        if (++s.ticks > kMaxTicks) {
            ADD_FAILURE() << "the script did not finish (step " << s.next << ")";
            EndDialog(dialog, -2);
        } else if (s.next < s.steps.size() && s.steps[s.next](dialog)) {
            ++s.next;
        }
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
        }
        return TRUE;
    case WM_DESTROY:
        KillTimer(dialog, kStepTimer);
        return TRUE;
    default:
        return FALSE;
    }
}

// Runs `then` with the dialog's system window once the dialog has been shown for a few ticks.
Step OnceShown(std::function<bool(std::uintptr_t)> then)
{
    return [then = std::move(then), ticks = 0](HWND dialog) mutable {
        const std::uintptr_t window = SystemDialogWindow(dialog);
        EXPECT_NE(window, 0u) << "the dialog has no system window";
        return window == 0 || (++ticks >= 3 && then(window));
    };
}

Step Close()
{
    return [](HWND dialog) { return EndDialog(dialog, IDCANCEL) != FALSE; };
}

// The build tree's catalogs as Windows names them (a Unix path is Wine's drive Z:).
std::string CatalogFolder()
{
    std::string folder = AQ_CATALOG_DIR;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return folder.front() == '\\' ? "Z:" + folder : folder;
}

bool Overlap(const TestRect& a, const TestRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Contains(const TestRect& outer, const TestRect& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

std::string Describe(const SystemControl& c)
{
    return c.className + " " + std::to_string(c.id) + " \"" + c.text + "\"";
}

// What a laid-out system dialog must keep of its template: every control at least its template's size and
// showing its whole text, no two controls on top of each other unless one holds the other or the template
// put them so, and a window within its monitor's work area at least as large as the template.
void ExpectWholeTexts(std::uintptr_t window, const DialogTemplate& t)
{
    const std::vector<SystemControl> controls = MeasureSystemControls(window);
    ASSERT_EQ(controls.size(), t.items.size()) << "one system control for each of the template's items";
    std::vector<TestRect> templated;
    int texts = 0;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const SystemControl& c = controls[i];
        const DialogItem& item = t.items[i];
        templated.push_back(MapTemplateRect(window, item.x, item.y, item.cx, item.cy));
        if (!c.visible) {
            continue;
        }
        EXPECT_GE(c.place.Width(), templated[i].Width()) << Describe(c) << " shrank";
        // A closed drop-down list is lower than the template's height, which holds its open list.
        if (c.className != "ComboBox") {
            EXPECT_GE(c.place.Height(), templated[i].Height()) << Describe(c) << " shrank";
        }
        if (c.showsText) {
            ++texts;
            EXPECT_LE(c.neededWidth, c.client.Width()) << Describe(c) << " is cut";
            EXPECT_LE(c.neededHeight, c.client.Height()) << Describe(c) << " is cut";
        }
    }
    EXPECT_GT(texts, 0);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t k = i + 1; k < controls.size(); ++k) {
            const SystemControl& a = controls[i];
            const SystemControl& b = controls[k];
            if (!a.visible || !b.visible || !Overlap(a.place, b.place)) {
                continue;
            }
            const bool holds =
                (a.holds && Contains(a.place, b.place)) || (b.holds && Contains(b.place, a.place));
            EXPECT_TRUE(holds || Overlap(templated[i], templated[k]))
                << Describe(a) << " and " << Describe(b) << " overlap";
        }
    }
    TestRect outer;
    TestRect work;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(SystemDialogPlace(window, outer, width, height, work));
    const TestRect client = MapTemplateRect(window, 0, 0, t.cx, t.cy);
    EXPECT_GE(width, client.Width());
    EXPECT_GE(height, client.Height());
    if (outer.Width() <= work.Width() && outer.Height() <= work.Height()) {
        EXPECT_TRUE(Contains(work, outer)) << "the dialog is not within the work area";
    } else {
        // Larger than the screen: its top left corner, the title bar with it, stays on the screen.
        EXPECT_TRUE(Contains(work, TestRect{outer.left, outer.top, outer.left + 1, outer.top + 1}))
            << "the dialog's corner is off the work area";
    }
}

class Win32DialogTest : public ::testing::Test {
protected:
    void SetUp() override { g_script = &script; }
    void TearDown() override
    {
        g_script = nullptr;
        UseLanguage(nullptr);
    }

    // Chooses the interface language of a locale (null: the user's) from the build tree's catalogs.
    static void UseLanguage(const char* locale)
    {
        aq_test::SetEnvironment("LC_ALL", locale);
        SetUpTranslations(CatalogFolder());
    }

    INT_PTR Run(WORD id) { return DialogBoxParam(nullptr, MAKEINTRESOURCE(id), nullptr, ScriptProc, 0); }

    Script script;
};

// The templates were laid out for shorter texts than the English and Chinese ones; the adapter's name and
// the rendering verdict are the longest the display settings show.
TEST_F(Win32DialogTest, EveryTextIsWholeAndNothingOverlapsInEnglishAndInChinese)
{
    for (const char* language : {"en_US.UTF-8", "zh_CN.UTF-8"}) {
        UseLanguage(language);
        if (std::string(language) != "en_US.UTF-8") {
            ASSERT_STRNE(Translate("OK"), "OK") << "no " << language << " catalog in " << CatalogFolder();
        }
        for (WORD id : {WORD{107}, WORD{117}, WORD{200}, WORD{201}}) {
            SCOPED_TRACE(std::string(language) + ", dialog " + std::to_string(id));
            const DialogTemplate* t = FindDialogTemplate(id);
            ASSERT_NE(t, nullptr);
            script = Script{};
            script.init = [](HWND dialog) {
                SetDlgItemText(dialog, 2002, "llvmpipe (LLVM 15.0.6, 256 bits)");
                SetDlgItemText(dialog, 2003, FindResourceString(2202));
            };
            script.steps = {OnceShown([&](std::uintptr_t window) {
                                ExpectWholeTexts(window, *t);
                                return true;
                            }),
                            Close()};
            EXPECT_EQ(Run(id), IDCANCEL);
        }
    }
}

// The fish pictures and counts carry no names of their own: the procedure gives each a tooltip, which the
// system's tooltip control holds, shows under the pointer and lets go again, beside the template's own.
TEST_F(Win32DialogTest, TooltipsHoldTheProcedureHintsAndShowUnderThePointer)
{
    constexpr int kFirstPicture = 1023;
    constexpr int kFirstCount = 1022;
    constexpr int kSceneBrowser = 1059;
    script.init = [](HWND dialog) {
        SetDlgItemTooltip(dialog, kFirstPicture, "Add one Clownfish");
        SetDlgItemTooltip(dialog, kFirstCount, "Remove one Clownfish");
    };
    std::uintptr_t window = 0;
    script.steps = {OnceShown([&](std::uintptr_t shown) {
                        window = shown;
                        EXPECT_EQ(SystemTooltipText(window, kFirstPicture), "Add one Clownfish");
                        EXPECT_EQ(SystemTooltipText(window, kFirstCount), "Remove one Clownfish");
                        EXPECT_EQ(SystemTooltipText(window, kSceneBrowser), "Browse the scenes");
                        EXPECT_TRUE(MovePointerOverControl(window, kFirstPicture));
                        return true;
                    }),
                    [&](HWND) { return ShownTooltipText(window) == "Add one Clownfish"; },
                    [&](HWND dialog) {
                        SetDlgItemTooltip(dialog, kFirstPicture, "Add one Angelfish");
                        SetDlgItemTooltip(dialog, kFirstCount, nullptr);
                        EXPECT_EQ(SystemTooltipText(window, kFirstPicture), "Add one Angelfish");
                        EXPECT_EQ(SystemTooltipText(window, kFirstCount), "");
                        return true;
                    },
                    Close()};
    EXPECT_EQ(Run(107), IDCANCEL) << "the tooltip never showed under the pointer";
}

} // namespace
