// Real GTK dialogs under an X server: the playlist dialog opens at its template's size with readable texts
// and is driven with synthetic keys (Tab, Enter, Space, Escape); the settings dialog's frame carries a
// graphics device whose frames show inside it, its owner-drawn buttons show their painted faces and its
// sliders answer the arrow keys; the display-settings dialogs keep their templates' sizes and switch tabs
// from the keyboard. Screenshots land beside the test as PNG files.
#include "platform/D3D9.h"
#include "platform/Dialogs.h"
#include "platform/HeadlessDevice.h"
#include "platform/Monitors.h"
#include "platform/Painter.h"
#include "platform/Translation.h"
#include "platform/Window.h"
#include "platform/gtk/GtkDialogs.h"
#include "platform/x11/XTestInput.h"
#include "res/DialogTemplates.h"
#include "res/StringTable.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// X keysym values, the form SynthesizeKeyPress takes its keys in. kSpace equals the ASCII code
// because X keysyms for Latin-1 characters do.
constexpr unsigned long kTab = 0xff09;
constexpr unsigned long kReturn = 0xff0d;
constexpr unsigned long kEscape = 0xff1b;
constexpr unsigned long kRight = 0xff53;
constexpr unsigned long kSpace = 0x20;
// The id that tells the script's own timer from others. The `extra` hooks that act on ticks
// compare against it too, so both sides have to use this constant.
constexpr UINT_PTR kStepTimer = 77;
constexpr int kMaxTicks = 100; // 15 s at most unless a script says, then the dialog ends with -2

// A step runs once per tick until it answers true; then the next one runs.
using Step = std::function<bool(HWND)>;

// What one run of a dialog does and what it saw. `next`, `ticks` and the recorded messages carry
// over from run to run, so a test that runs a second dialog with new steps first assigns a fresh
// Script{}.
struct Script {
    std::vector<Step> steps;
    // Index of the step to run on the next tick. Once it equals steps.size() nothing more runs,
    // but ticks are still counted.
    std::size_t next = 0;
    int ticks = 0;
    int maxTicks = kMaxTicks;
    // Runs inside WM_INITDIALOG, before the step timer is started, so contents set here are in
    // place for the first step.
    std::function<void(HWND)> init;
    // Whole wParams, with the notification code in the high word. Compare them with MAKEWPARAM(id,
    // code), not with a bare id.
    std::vector<WPARAM> commands;
    std::vector<WPARAM> hscrolls;
    // Sees each message before ScriptProc does. A nonzero answer ends the handling there: nothing
    // is recorded and no step runs. Zero passes the message on, so a hook can act on a timer tick
    // and still let the step run.
    std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> extra;
};

// The way from the plain function ScriptProc to the running test's script. ScriptProc dereferences
// it unchecked, so it has to be set for as long as a dialog is open.
Script* g_script = nullptr;

// The procedure shared by the dialogs under test. Steps run from its timer because DialogBoxParam
// blocks the test body until the dialog ends, so the checks on an open dialog have to happen in
// here.
INT_PTR ScriptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    Script& s = *g_script;
    if (s.extra) {
        if (INT_PTR handled = s.extra(dialog, message, wParam, lParam)) {
            return handled;
        }
    }
    switch (message) {
    case WM_INITDIALOG:
        if (s.init) {
            s.init(dialog);
        }
        // One tick each 150 ms. Whatever a step synthesizes or changes has until the next tick to
        // be delivered and drawn, which is why many checks sit in a step of their own.
        SetTimer(dialog, kStepTimer, 150, nullptr);
        return TRUE;
    case WM_TIMER:
        if (wParam != kStepTimer) {
            return FALSE;
        }
        // With maxTicks at 100, ticks 1 to 100 may run steps and tick 101 gives up. A dialog that
        // stays open after its last step ends this way too. The result -2 is neither IDOK nor
        // IDCANCEL, so the caller's check on Run fails as well.
        if (++s.ticks > s.maxTicks) {
            ADD_FAILURE() << "the script did not finish (step " << s.next << ")";
            EndDialog(dialog, -2);
        } else if (s.next < s.steps.size() && s.steps[s.next](dialog)) {
            // Reached only when the step answered true, so at most one step completes per tick and
            // an unfinished one is called again on the next.
            ++s.next;
        }
        return TRUE;
    case WM_COMMAND:
        s.commands.push_back(wParam);
        // OK and Cancel end the dialog with their own id, which Run then returns. Other commands
        // are only recorded.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
        }
        return TRUE;
    case WM_HSCROLL:
        s.hscrolls.push_back(wParam);
        return TRUE;
    case WM_DESTROY:
        KillTimer(dialog, kStepTimer);
        return TRUE;
    default:
        return FALSE;
    }
}

// Compares the whole wParam, so a command from the right control with another notification code
// does not count.
bool Received(const Script& s, WPARAM command)
{
    for (WPARAM c : s.commands) {
        if (c == command) {
            return true;
        }
    }
    return false;
}

// Presses Tab until the control `id` has the focus, then presses `key`.
Step FocusThenPress(int id, unsigned long key)
{
    // `tabs` lives in the closure and keeps its count from tick to tick, which is why the lambda
    // is mutable.
    return [id, key, tabs = 0](HWND dialog) mutable {
        // The focus is looked at before Tab is pressed, and only one Tab goes out per tick, so the
        // previous one has had time to move the focus.
        if (FocusedDialogControl(dialog) == id) {
            SynthesizeKeyPress(key);
            return true;
        }
        // Nineteen Tabs pass. From the twentieth on each tick records a failure, and the step
        // keeps trying until the tick limit ends the dialog.
        EXPECT_LT(++tabs, 20) << "Tab never reached control " << id;
        SynthesizeKeyPress(kTab);
        return false;
    };
}

// Runs `then` from the third tick on, when the dialog's first frames have reached the screen.
Step OnceShown(Step then)
{
    // The first two ticks stop at the comparison, so `then` is not called before the third. If
    // `then` answers false it is called again on later ticks, since the count stays above 3.
    return [then = std::move(then), ticks = 0](HWND dialog) mutable { return ++ticks >= 3 && then(dialog); };
}

Step WaitFor(std::function<bool()> condition)
{
    // Does not fail by itself: a condition that stays false is reported by the tick limit in
    // ScriptProc.
    return [condition](HWND) { return condition(); };
}

// A capture in device pixels, stored row after row. Empty `pixels` means there is nothing to look
// at, and callers test for that before they use At.
struct Shot {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    // Unchecked: x has to be below width and y below height. In a shot 100 wide, (3, 2) is element
    // 2 * 100 + 3 = 203.
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Takes the dialog's pixels and writes them out as a PNG for looking at afterwards. A failed
// capture is recorded as a test failure here.
Shot Capture(HWND dialog, const std::string& name)
{
    Shot shot;
    EXPECT_TRUE(CaptureDialogPixels(dialog, shot.pixels, &shot.width, &shot.height));
    if (!shot.pixels.empty()) {
        std::vector<DWORD> png(shot.pixels.begin(), shot.pixels.end());
        for (DWORD& p : png) {
            // Only the copy for the PNG is made opaque. The returned pixels stay as captured,
            // because tests compare them with plain colours such as 0xFF0000, whose top byte is
            // zero.
            p |= 0xFF000000u;
        }
        WritePng(name, png, static_cast<UINT>(shot.width), static_cast<UINT>(shot.height));
    }
    return shot;
}

int Brightness(std::uint32_t p)
{
    // The plain mean of red, green and blue, from 0 to 255; the top byte is ignored. 0x2080C0
    // gives (32 + 128 + 192) / 3 = 117.
    return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
}

// Pixels of the rectangle (device pixels, within the shot) much darker than its brightest pixel: text.
int DarkPixels(const Shot& shot, RECT r)
{
    // Cut to the shot so that At stays within the pixels. A rectangle wholly outside becomes empty
    // and the result is 0.
    r = RECT{std::max(0, r.left), std::max(0, r.top), std::min(shot.width, r.right),
             std::min(shot.height, r.bottom)};
    // The first pass finds the background as the brightest pixel, so the count works on whatever
    // light colour the theme gives a control.
    int brightest = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            brightest = std::max(brightest, Brightness(shot.At(x, y)));
        }
    }
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            // With a brightest pixel of 240, those below 140 count. An area of one even colour
            // yields 0, and so does one whose brightest pixel is 100 or less.
            dark += Brightness(shot.At(x, y)) < brightest - 100 ? 1 : 0;
        }
    }
    return dark;
}

int TestScale()
{
    const char* scaleText = std::getenv("GDK_SCALE");
    // atoi gives 0 for text that is no number, and max turns that and negative values into 1, so
    // the result can be multiplied and divided by.
    return scaleText != nullptr ? std::max(1, std::atoi(scaleText)) : 1;
}

// Scrolls control `id` into view, and on the next tick finds its text drawn there.
std::vector<std::function<bool(HWND)>> TextShows(int id, const std::string& shotName)
{
    // Shared because the two steps are separate closures: the first stores the control's place
    // here, and the second reads it one tick later.
    auto place = std::make_shared<RECT>();
    return {
        [id, place](HWND dialog) {
            RECT screen{};
            EXPECT_TRUE(ShowDialogControl(dialog, id, place.get(), &screen)) << id;
            return true;
        },
        [id, place, shotName](HWND dialog) {
            // Captured a tick after the scrolling, so that the dialog has been redrawn with the
            // control in view.
            const Shot shot = Capture(dialog, shotName);
            if (!shot.pixels.empty()) {
                EXPECT_GE(place->left, 0) << id;
                EXPECT_GE(place->top, 0) << id;
                EXPECT_LE(place->right, shot.width) << id;
                EXPECT_LE(place->bottom, shot.height) << id;
                const int scale = TestScale();
                // The least number of dark pixels grows with the area of the glyphs: 15 at scale
                // 1, 60 at scale 2.
                EXPECT_GT(DarkPixels(shot, *place), 15 * scale * scale) << "the text of " << id;
            }
            return true;
        },
    };
}

class GtkDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AQ_REQUIRE_X_SERVER();
        // Points at the member, not at a copy, so the pointer stays good when a test assigns a
        // fresh Script{} to `script`.
        g_script = &script;
    }
    void TearDown() override { g_script = nullptr; }

    // Blocks until the dialog ends and returns what EndDialog was given: IDOK, IDCANCEL, or -2
    // from the tick limit.
    INT_PTR Run(WORD id) { return DialogBoxParam(nullptr, MAKEINTRESOURCE(id), nullptr, ScriptProc, 0); }

    Script script;
};

// Two runs of dialog 117. The first checks sizes and texts, then presses a button with Enter and a
// check box with Space and leaves with Escape; the second leaves with Enter from the list.
TEST_F(GtkDialogTest, PlaylistDialogOpensReadableAndAnswersTheKeyboard)
{
    const int scale = TestScale();
    script.init = [](HWND dialog) {
        LVCOLUMN column;
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<char*>("File name");
        column.cx = 400;
        SendDlgItemMessage(dialog, 1085, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
        for (const char* path : {"/music/A.mp3", "/music/B.mp3"}) {
            LVITEM item;
            item.mask = LVIF_TEXT;
            item.pszText = const_cast<char*>(path);
            SendDlgItemMessage(dialog, 1085, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        }
    };
    script.steps = {
        OnceShown([&](HWND dialog) {
            const Shot shot = Capture(dialog, "playlist_dialog_" + std::to_string(scale) + "x.png");
            // The content at least the template's size, grown where the English texts need more; the window
            // as large, unless the screen leaves less room (1024 x 768 at twice the scale): then it scrolls.
            SIZE window{};
            SIZE content{};
            int screenWidth = 0;
            int screenHeight = 0;
            EXPECT_TRUE(DialogSizes(dialog, &window, &content));
            EXPECT_TRUE(TestScreenSize(&screenWidth, &screenHeight));
            // DialogSizes answers in the dialog's own pixels and the shot is in device pixels: a
            // window 483 wide gives a shot 966 wide at scale 2.
            EXPECT_EQ(shot.width, window.cx * scale);
            EXPECT_EQ(shot.height, window.cy * scale);
            EXPECT_GE(content.cx, 483);
            EXPECT_GE(content.cy, 379);
            // Either the window shows all its content, or the content is too large for the screen
            // less a margin. At scale 2 on a screen 1024 wide, content 483 wide needs 966 where
            // 1024 - 64 = 960 are left, so a narrower window is accepted.
            EXPECT_TRUE(window.cx == content.cx || content.cx * scale > screenWidth - 32 * scale)
                << window.cx << " wide for " << content.cx;
            EXPECT_TRUE(window.cy == content.cy || content.cy * scale > screenHeight - 64 * scale)
                << window.cy << " high for " << content.cy;
            return true;
        }),
    };
    // Each control adds its scroll step and its look step as a pair, after the size check and
    // before the keys, so no synthetic key has changed the dialog when the texts are captured.
    for (int id : {1087, 1088}) {
        for (Step& step :
             TextShows(id, "playlist_" + std::to_string(id) + "_" + std::to_string(scale) + "x.png")) {
            script.steps.push_back(std::move(step));
        }
    }
    // Each key press is followed by a wait for its click, so the next round of Tabs does not start
    // before the control has answered.
    script.steps.insert(script.steps.end(),
                        {
                            FocusThenPress(1087, kReturn),
                            WaitFor([&] { return Received(script, MAKEWPARAM(1087, BN_CLICKED)); }),
                            FocusThenPress(1088, kSpace),
                            WaitFor([&] { return Received(script, MAKEWPARAM(1088, BN_CLICKED)); }),
                            [](HWND dialog) {
                                EXPECT_EQ(IsDlgButtonChecked(dialog, 1088), BST_CHECKED)
                                    << "Space toggled the check box";
                                SynthesizeKeyPress(kEscape);
                                return true;
                            },
                        });
    EXPECT_EQ(Run(117), IDCANCEL);
    // Enter on the focused push button 1087 clicked that button and not the dialog's default one.
    EXPECT_FALSE(Received(script, MAKEWPARAM(IDOK, BN_CLICKED)));

    // Enter where the focus is on no push button clicks the default button.
    script = Script{};
    // The fresh script has no init, so the list is empty here; it still takes the focus.
    script.steps = {FocusThenPress(1085, kReturn)};
    EXPECT_EQ(Run(117), IDOK);
}

TEST_F(GtkDialogTest, ClosedDialogsLeaveNoListRowsBehind)
{
    // Later counts are compared with this one, so row stores that exist before the test starts do
    // not matter.
    const int before = CountListRowStores();
    script.init = [before](HWND dialog) {
        // Also a check on the runs before: if the first dialog kept its rows, the second would see
        // before + 2 here.
        EXPECT_EQ(CountListRowStores(), before + 1) << "the playlist's list view";
        LVITEM item;
        item.mask = LVIF_TEXT;
        item.pszText = const_cast<char*>("/music/A.mp3");
        SendDlgItemMessage(dialog, 1085, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        // Ends the dialog from within its own initialization, so the run needs no steps.
        EndDialog(dialog, IDOK);
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Run(117), IDOK);
    }
    EXPECT_EQ(CountListRowStores(), before) << "a closed dialog kept its list's rows";
}

// Init creates the device on a frame inside the dialog, `extra` presents a red frame on each step
// tick and releases the device on WM_DESTROY, and the steps look at the pixels and then move a
// slider by key.
TEST_F(GtkDialogTest, SettingsFrameCarriesADeviceAndPaintedButtonsShow)
{
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    IDirect3DDevice9* device = nullptr;
    script.init = [&](HWND dialog) {
        HWND window = GetControlDeviceWindow(dialog, 1038);
        // Returns from this lambda only, not from the test. The script then goes on with `device`
        // still null, which the hook below checks for.
        ASSERT_NE(window, nullptr);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_COPY;
        p.hDeviceWindow = window;
        p.Windowed = TRUE;
        D3DCAPS9 caps{};
        // Hardware where the adapter offers it, otherwise the software device type, so the test
        // also runs on machines without 3D hardware.
        const D3DDEVTYPE type =
            SUCCEEDED(direct3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps)) ? D3DDEVTYPE_HAL : D3DDEVTYPE_SW;
        ASSERT_EQ(direct3d->CreateDevice(0, type, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device),
                  D3D_OK);
        SendDlgItemMessage(dialog, 1047, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
        // Starts in the middle of the range, so that one step either way shows as 49 or 51.
        SendDlgItemMessage(dialog, 1047, TBM_SETPOS, TRUE, 50);
    };
    // Paints the owner-drawn button, keeps the device's frame filled and lets the device go. Only
    // the painting answers TRUE; the tick and the destruction pass on to ScriptProc, which still
    // has to run the step and stop its timer.
    script.extra = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (message == WM_DRAWITEM && wParam == 1049) {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
            FillRect(item->hDC, &item->rcItem, blue);
            DeleteObject(blue);
            return TRUE;
        }
        if (message == WM_TIMER && wParam == kStepTimer && device != nullptr) {
            // Runs before the step of the same tick, so by the time OnceShown lets the capture
            // through on the third tick three red frames have been presented.
            device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0);
            device->Present(nullptr, nullptr, nullptr, nullptr);
        }
        if (message == WM_DESTROY && device != nullptr) {
            device->Release();
            // Cleared so that the check after Run can tell that WM_DESTROY arrived, and so that no
            // later tick draws with a released device.
            device = nullptr;
        }
        return FALSE;
    };
    script.steps = {
        OnceShown([&](HWND dialog) {
            const Shot shot = Capture(dialog, "settings_dialog.png");
            // Without pixels the checks of this step are passed over, and the keyboard steps still
            // run.
            if (shot.pixels.empty()) {
                return true;
            }
            SIZE window{};
            SIZE content{};
            EXPECT_TRUE(DialogSizes(dialog, &window, &content));
            EXPECT_EQ(shot.width, window.cx);
            EXPECT_GE(shot.width, 600);
            RECT frame{};
            EXPECT_TRUE(DialogControlPlace(dialog, 1038, &frame));
            EXPECT_EQ(frame.right - frame.left, 360) << "the device's frame keeps its template size";
            // The middle pixel has the red the device was cleared to. The dialog's own drawing
            // over the frame would show here as another colour.
            EXPECT_EQ(shot.At((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2), 0xFF0000u)
                << "the device's frame shows inside frame 1038";
            RECT colour{};
            EXPECT_TRUE(DialogControlPlace(dialog, 1049, &colour));
            EXPECT_EQ(shot.At((colour.left + colour.right) / 2, (colour.top + colour.bottom) / 2), 0x0000FFu)
                << "the owner-drawn face";
            return true;
        }),
        FocusThenPress(1047, kRight),
        WaitFor([&] { return !script.hscrolls.empty(); }),
        [&](HWND dialog) {
            // The first recorded scroll is looked at, as the slider may send more than one for a
            // single key press.
            EXPECT_EQ(LOWORD(script.hscrolls.front()), TB_LINEDOWN);
            EXPECT_EQ(SendDlgItemMessage(dialog, 1047, TBM_GETPOS, 0, 0), 51);
            SynthesizeKeyPress(kEscape);
            return true;
        },
    };
    EXPECT_EQ(Run(107), IDCANCEL);
    EXPECT_EQ(device, nullptr);
    // Released after the dialog has returned, when the device made from it is gone.
    direct3d->Release();
    // Gone from the screen as soon as the dialog returns, even when no GTK loop runs after it (the program
    // goes on into the full-screen saver).
    const RECT client = DialogUnitsToPixels(0, 0, 400, 369);
    for (const TestWindowInfo& w : ListProcessWindows(::getpid())) {
        EXPECT_FALSE(w.mapped && w.width == client.right && w.height == client.bottom)
            << "the dialog's window is still on the screen";
    }
}

// The display-settings dialogs at their templates' sizes, and the tab control as a GTK notebook under the
// controls placed over its page: the controls stay visible over it, and the keyboard switches the tab with
// the notifications the procedure answers, whose new texts show.
TEST_F(GtkDialogTest, DisplayTabsSwitchFromTheKeyboardUnderControlsThatStayVisible)
{
    std::vector<UINT> notifications;
    // Stays -1 until TCN_SELCHANGE arrives. The wait step relies on that, since real tab indexes
    // start at 0.
    int selectedAtChange = -1;
    script.init = [](HWND dialog) {
        for (const char* title : {"显示器 1", "显示器 2"}) {
            TCITEM item;
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<char*>(title);
            // Inserting at the current item count appends: the first title goes to index 0, the
            // second to index 1.
            SendDlgItemMessage(dialog, 2000, TCM_INSERTITEM,
                               SendDlgItemMessage(dialog, 2000, TCM_GETITEMCOUNT, 0, 0),
                               reinterpret_cast<LPARAM>(&item));
        }
        SetDlgItemText(dialog, 2002, "Adapter One");
        for (const char* mode : {"自动", "1024 ×768, 32 位色"}) {
            SendDlgItemMessage(dialog, 2011, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mode));
        }
        SendDlgItemMessage(dialog, 2011, CB_SETCURSEL, 0, 0);
        CheckRadioButton(dialog, 2007, 2008, 2007);
    };
    script.extra = [&](HWND dialog, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
        if (message != WM_NOTIFY) {
            return FALSE;
        }
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        notifications.push_back(header->code);
        if (header->code == TCN_SELCHANGE) {
            // Asked from within the notification: the tab control has to report the new tab
            // already while TCN_SELCHANGE is being handled.
            selectedAtChange = static_cast<int>(SendDlgItemMessage(dialog, 2000, TCM_GETCURSEL, 0, 0));
            SetDlgItemText(dialog, 2002, "Adapter Two, a much longer name");
            CheckRadioButton(dialog, 2007, 2008, 2008);
        }
        // TRUE is the answer to both codes, and the test expects the tab to change all the same.
        return TRUE;
    };
    // The arguments are a position and a size in dialog units, not two corners. The result is a
    // rectangle in pixels, so a call with the origin gives the size in `right` and `bottom`.
    const RECT name = DialogUnitsToPixels(64, 40, 185, 8);
    int before = 0;
    script.steps = {
        OnceShown([&](HWND dialog) {
            const Shot shot = Capture(dialog, "display_dialog_1.png");
            if (!shot.pixels.empty()) {
                const RECT client = DialogUnitsToPixels(0, 0, 270, 281);
                EXPECT_EQ(shot.width, client.right) << "the long hint wraps within its template width";
                EXPECT_EQ(shot.height, client.bottom);
                // Kept for the last step, where the longer name has to give more dark pixels in
                // the same rectangle.
                before = DarkPixels(shot, name);
                EXPECT_GT(before, 20) << "the adapter's name shows over the tab's page";
                const RECT modes = DialogUnitsToPixels(21, 161, 160, 12);
                EXPECT_GT(DarkPixels(shot, modes), 20) << "the chosen mode shows in its list";
            }
            return true;
        }),
        FocusThenPress(2000, kRight),
        WaitFor([&] { return selectedAtChange >= 0; }),
        [&](HWND dialog) {
            EXPECT_EQ(selectedAtChange, 1);
            // Each code exactly once and in this order. A single key press that switched twice or
            // left out TCN_SELCHANGING would fail here.
            EXPECT_EQ(notifications, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
            EXPECT_EQ(IsDlgButtonChecked(dialog, 2008), BST_CHECKED);
            EXPECT_EQ(IsDlgButtonChecked(dialog, 2007), BST_UNCHECKED);
            return true;
        },
        [&](HWND dialog) {
            // Done one tick after the notification was seen, so the texts set while handling it
            // are on the screen.
            const Shot shot = Capture(dialog, "display_dialog_2.png");
            if (!shot.pixels.empty()) {
                EXPECT_GT(DarkPixels(shot, name), before) << "the second tab's longer name shows";
            }
            SynthesizeKeyPress(kEscape);
            return true;
        },
    };
    EXPECT_EQ(Run(201), IDCANCEL);

    // The single-monitor dialog, with the same hint, keeps its template's size too.
    script = Script{};
    script.steps = {OnceShown([&](HWND dialog) {
        const Shot shot = Capture(dialog, "display_dialog_single.png");
        const RECT client = DialogUnitsToPixels(0, 0, 255, 170);
        EXPECT_EQ(shot.width, client.right);
        EXPECT_EQ(shot.height, client.bottom);
        SynthesizeKeyPress(kEscape);
        return true;
    })};
    EXPECT_EQ(Run(200), IDCANCEL);
}

TEST_F(GtkDialogTest, PlacedDialogKeepsItsCentreAtEveryScale)
{
    const int scale = TestScale();
    // Where the window system says the dialog is, read back right after the move. The step
    // compares it with where the X server really shows the window.
    RECT placed{};
    script.init = [&](HWND dialog) {
        // As the settings dialog places itself: a little left of and above the screen's middle.
        SetWindowPos(dialog, nullptr, GetSystemMetrics(SM_CXSCREEN) / 2 - 305,
                     GetSystemMetrics(SM_CYSCREEN) / 2 - 310, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        GetWindowRect(dialog, &placed);
    };
    script.steps = {
        OnceShown([&](HWND dialog) {
            int screenWidth = 0;
            int screenHeight = 0;
            EXPECT_TRUE(TestScreenSize(&screenWidth, &screenHeight));
            SIZE client{};
            SIZE content{};
            EXPECT_TRUE(DialogSizes(dialog, &client, &content));
            bool found = false;
            for (const TestWindowInfo& w : ListProcessWindows(::getpid())) {
                // The dialog is recognized among the process's windows by its size in device
                // pixels, as the list gives no dialog handle to compare.
                if (!w.mapped || w.width != client.cx * scale || w.height != client.cy * scale) {
                    continue;
                }
                found = true;
                // Drawn `scale` times the size the window system gives it, the dialog has its middle where
                // the window system has it, as far as it stays whole on the screen.
                const int middle = (placed.left + placed.right) / 2;
                // The window is centred on `middle` and then kept on the screen. On a screen 1024
                // wide with the middle at 512, a window 600 wide belongs at 212, and one 1200 wide
                // at 0. The inner max keeps the upper bound from falling below the lower one,
                // which std::clamp does not allow.
                const int expected = std::clamp(middle - w.width / 2, 0, std::max(0, screenWidth - w.width));
                EXPECT_NEAR(w.x, expected, 4 * scale);
            }
            EXPECT_TRUE(found) << "the dialog's window is not on the screen";
            SynthesizeKeyPress(kEscape);
            return true;
        }),
    };
    EXPECT_EQ(Run(107), IDCANCEL);
}

TEST_F(GtkDialogTest, MouseWheelStepsASliderByALine)
{
    script.init = [](HWND dialog) {
        SendDlgItemMessage(dialog, 1070, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
        SendDlgItemMessage(dialog, 1070, TBM_SETPOS, TRUE, 50);
    };
    script.steps = {
        OnceShown([&](HWND dialog) {
            SIZE client{};
            SIZE content{};
            RECT slider{};
            EXPECT_TRUE(DialogSizes(dialog, &client, &content));
            EXPECT_TRUE(DialogControlPlace(dialog, 1070, &slider));
            for (const TestWindowInfo& w : ListProcessWindows(::getpid())) {
                if (w.mapped && w.width == client.cx && w.height == client.cy) {
                    // The server sends wheel events to the window under the pointer, so the
                    // pointer goes to the slider's middle first. The slider's place is relative to
                    // the dialog and needs the window's position added.
                    SynthesizePointerMove(w.x + (slider.left + slider.right) / 2,
                                          w.y + (slider.top + slider.bottom) / 2);
                    // X reports the wheel as buttons; 5 is one notch down, made of a press and a
                    // release.
                    SynthesizeButton(5, true);
                    SynthesizeButton(5, false);
                    return true;
                }
            }
            ADD_FAILURE() << "the dialog's window is not on the screen";
            // Answers true even though nothing was sent, so this failure is recorded once. The
            // wait that follows then runs into the tick limit.
            return true;
        }),
        WaitFor([&] { return !script.hscrolls.empty(); }),
        [&](HWND dialog) {
            const WORD code = LOWORD(script.hscrolls.front());
            // Either direction is accepted, but it has to be a line step, and the position has to
            // agree with it: 51 after TB_LINEDOWN, 49 after TB_LINEUP.
            EXPECT_TRUE(code == TB_LINEUP || code == TB_LINEDOWN)
                << "not tracking that nothing ends: " << code;
            EXPECT_EQ(SendDlgItemMessage(dialog, 1070, TBM_GETPOS, 0, 0), code == TB_LINEDOWN ? 51 : 49);
            SynthesizeKeyPress(kEscape);
            return true;
        },
    };
    EXPECT_EQ(Run(107), IDCANCEL);
}

TEST_F(GtkDialogTest, FrameTextShowsAndMessageBoxesKeepTheTimersRunning)
{
    script.init = [](HWND dialog) { SetDlgItemText(dialog, 1038, "无可用预览"); };
    // True while the step that opened the message box is still inside the MessageBox call. The
    // hook uses it to take over the ticks.
    bool inBox = false;
    int ticksInBox = 0;
    script.extra = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_TIMER && wParam == kStepTimer && inBox) {
            // Equality makes the key go out once only. By then the timer has run three times with
            // the box open, which the step checks afterwards.
            if (++ticksInBox == 3) {
                SynthesizeKeyPress(kReturn);
            }
            // Keeps the tick from ScriptProc. `next` has not moved on while MessageBox is still
            // running, so the same step would be entered again and open a second box. These ticks
            // also do not count against the limit.
            return TRUE;
        }
        return FALSE;
    };
    script.steps = {
        OnceShown([&](HWND dialog) {
            const Shot shot = Capture(dialog, "settings_dialog_no_device.png");
            if (!shot.pixels.empty()) {
                const RECT frame = DialogUnitsToPixels(7, 177, 240, 165);
                const int middle = (frame.top + frame.bottom) / 2;
                // A strip 24 pixels high across the frame's middle, 4 pixels in from each side so
                // that the frame's own border is not counted as text.
                EXPECT_GT(DarkPixels(shot, RECT{frame.left + 4, middle - 12, frame.right - 4, middle + 12}),
                          20)
                    << "the frame's text";
            }
            return true;
        }),
        [&](HWND dialog) {
            inBox = true;
            EXPECT_EQ(MessageBox(dialog, "此屏保在此显示器上能够使用硬件 3D 渲染功能。", "Adapter",
                                 MB_ICONINFORMATION),
                      IDOK);
            // Hands the ticks back to the script. Without it the closing step would not run.
            inBox = false;
            EXPECT_GE(ticksInBox, 3) << "the dialog's timer ran while the box was open";
            return true;
        },
        [](HWND) {
            SynthesizeKeyPress(kEscape);
            return true;
        },
    };
    EXPECT_EQ(Run(107), IDCANCEL);
}

// Whether the template itself lets controls `a` and `b` of dialog `id` overlap (the bubble modes' radio
// buttons do, by a dialog unit).
bool TemplateOverlaps(WORD id, int a, int b)
{
    const DialogItem* first = nullptr;
    const DialogItem* second = nullptr;
    // The lookup result is used unchecked, so `id` has to be a dialog that has a template.
    for (const DialogItem& item : FindDialogTemplate(id)->items) {
        // Controls with the id -1 are left out, because several static controls can share it and
        // it names none of them.
        first = item.id == a && a != -1 ? &item : first;
        second = item.id == b && b != -1 ? &item : second;
    }
    // False unless both were found. The comparisons are strict, so controls that merely touch do
    // not overlap: one at x = 10 with cx = 20 ends at 30, where the next may begin.
    return first != nullptr && second != nullptr && first->x < second->x + second->cx &&
           second->x < first->x + first->cx && first->y < second->y + second->cy &&
           second->y < first->y + first->cy;
}

// Every control of every dialog shows its whole text in English and in Chinese, at the scale the test runs
// at: the text's width within the control's (its height for labels that wrap), and no two controls with
// texts on top of each other. The display-settings verdict is given its longest text after the dialog opened.
TEST_F(GtkDialogTest, EveryTextIsWholeInEnglishAndInChinese)
{
    const int scale = TestScale();
    // Tries the locale before any dialog opens, so a machine without it skips the test instead of
    // failing on texts that stayed English.
    if (std::setlocale(LC_MESSAGES, "zh_CN.UTF-8") == nullptr) {
        AQ_SKIP_WITHOUT("needs the locale zh_CN.UTF-8 (scripts/setup.sh makes it)");
    }
    for (const char* language : {"en_US.UTF-8", "zh_CN.UTF-8"}) {
        ::setenv("LC_ALL", language, 1);
        // Loaded again for each language, after LC_ALL is set and before the dialogs of that
        // language are created.
        SetUpTranslations(AQ_CATALOG_DIR);
        for (WORD id : {WORD{107}, WORD{117}, WORD{200}, WORD{201}}) {
            SCOPED_TRACE(std::string(language) + ", dialog " + std::to_string(id));
            script = Script{};
            script.init = [](HWND dialog) {
                SetDlgItemText(dialog, 2002, "llvmpipe (LLVM 15.0.6, 256 bits)");
                SetDlgItemText(dialog, 2003, FindResourceString(2202));
            };
            script.steps = {OnceShown([&](HWND dialog) {
                // The first five characters of the locale name go into the file name, as in
                // text_fit_107_en_US_1x.png, so the runs do not overwrite each other's shots.
                Capture(dialog, "text_fit_" + std::to_string(id) + "_" + std::string(language, 5) + "_" +
                                    std::to_string(scale) + "x.png");
                const std::vector<DialogTextFit> fits = MeasureDialogTextFits(dialog);
                // Without any measured texts the loops below would check nothing and pass.
                EXPECT_FALSE(fits.empty());
                for (const DialogTextFit& f : fits) {
                    const RECT& a = f.allocation;
                    EXPECT_LE(f.neededWidth, a.right - a.left) << f.id << " \"" << f.text << "\" is cut";
                    EXPECT_LE(f.neededHeight, a.bottom - a.top) << f.id << " \"" << f.text << "\" is cut";
                }
                for (std::size_t i = 0; i < fits.size(); ++i) {
                    // Starts after i, so each pair is looked at once and no control is compared
                    // with itself.
                    for (std::size_t k = i + 1; k < fits.size(); ++k) {
                        const RECT& a = fits[i].allocation;
                        const RECT& b = fits[k].allocation;
                        const bool apart =
                            a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
                        // A group box's caption sits on its frame, around the controls it holds.
                        const bool holds = (a.left <= b.left && a.top <= b.top && a.right >= b.right &&
                                            a.bottom >= b.bottom) ||
                                           (b.left <= a.left && b.top <= a.top && b.right >= a.right &&
                                            b.bottom >= a.bottom);
                        // Three ways to pass: the rectangles are apart, one lies wholly within the
                        // other, or the template itself already has the two overlapping.
                        EXPECT_TRUE(apart || holds || TemplateOverlaps(id, fits[i].id, fits[k].id))
                            << "\"" << fits[i].text << "\" and \"" << fits[k].text << "\" overlap";
                    }
                }
                SynthesizeKeyPress(kEscape);
                return true;
            })};
            EXPECT_EQ(Run(id), IDCANCEL);
        }
    }
    ::unsetenv("LC_ALL");
    // Loaded once more with LC_ALL gone, so that the last language of the loop does not stay in
    // force for tests that follow in the same process.
    SetUpTranslations(AQ_CATALOG_DIR);
}

// The settings dialog, the largest, stays within the screen at any scale and scrolls where it is larger:
// every control, the bottom row's buttons included, lies within what can be scrolled to.
TEST_F(GtkDialogTest, SettingsDialogFitsTheScreen)
{
    script.steps = {OnceShown([&](HWND dialog) {
        int screenWidth = 0;
        int screenHeight = 0;
        EXPECT_TRUE(TestScreenSize(&screenWidth, &screenHeight));
        const int scale = TestScale();
        SIZE window{};
        SIZE content{};
        EXPECT_TRUE(DialogSizes(dialog, &window, &content));
        // The window's size is in the dialog's pixels and the screen's in device pixels, hence the
        // factor.
        EXPECT_LE(window.cx * scale, screenWidth);
        EXPECT_LE(window.cy * scale, screenHeight);
        for (const DialogTextFit& f : MeasureDialogTextFits(dialog)) {
            // Measured against the content and not the window: a control may lie outside the
            // visible part as long as scrolling reaches it.
            EXPECT_LE(f.allocation.right, content.cx) << f.text;
            EXPECT_LE(f.allocation.bottom, content.cy) << f.text;
        }
        for (const TestWindowInfo& w : ListProcessWindows(::getpid())) {
            // Passes over the small windows the process also owns, which are not the dialog.
            if (w.mapped && w.width > 100) {
                EXPECT_GE(w.x, 0);
                EXPECT_GE(w.y, 0);
                EXPECT_LE(w.x + w.width, screenWidth);
                EXPECT_LE(w.y + w.height, screenHeight);
            }
        }
        SynthesizeKeyPress(kEscape);
        return true;
    })};
    EXPECT_EQ(Run(107), IDCANCEL);
}

// Every button of the settings dialog can be clicked with the pointer at the scale the test runs at: scrolled
// into view where the dialog scrolls, it lies whole within the dialog's window and the screen, and a click
// in its middle reaches the procedure. OK goes last and ends the dialog; Cancel is kept from ending it.
TEST_F(GtkDialogTest, EverySettingsButtonIsReachableWithThePointer)
{
    std::vector<int> buttons;
    for (const DialogItem& item : FindDialogTemplate(107)->items) {
        switch (item.kind) {
        case DialogItemKind::PushButton:
        case DialogItemKind::CheckBox:
        case DialogItemKind::RadioButton:
        case DialogItemKind::BitmapButton:
        case DialogItemKind::OwnerDrawButton:
            buttons.push_back(item.id);
            break;
        default:
            break;
        }
    }
    // Put at the end because its click ends the dialog, after which no further button could be
    // tried.
    buttons.push_back(IDOK);
    script.extra = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
            // Recorded here because answering TRUE keeps the message from ScriptProc, which would
            // record it but also end the dialog. The wait for Cancel's click needs the entry.
            script.commands.push_back(wParam);
            return TRUE;
        }
        return FALSE;
    };
    // Three ticks until the dialog is shown, then four for each button: one to scroll, one to
    // click and two for the click to arrive. Twenty buttons get 83 ticks; the default limit could
    // be too short for a long list.
    script.maxTicks = 3 + 4 * static_cast<int>(buttons.size());
    script.steps = {OnceShown([](HWND) { return true; })};
    for (int id : buttons) {
        // Scrolls only. The place is read again on the next tick, when the scrolling has taken
        // effect.
        script.steps.push_back([id](HWND dialog) {
            RECT inWindow{};
            RECT onScreen{};
            EXPECT_TRUE(ShowDialogControl(dialog, id, &inWindow, &onScreen)) << id;
            return true;
        });
        script.steps.push_back([id](HWND dialog) {
            const int scale = TestScale();
            RECT inWindow{};
            RECT onScreen{};
            SIZE window{};
            SIZE content{};
            int screenWidth = 0;
            int screenHeight = 0;
            // The control is already in view, so this call serves to get its current place, within
            // the window for the first check and on the screen for the pointer.
            EXPECT_TRUE(ShowDialogControl(dialog, id, &inWindow, &onScreen)) << id;
            EXPECT_TRUE(DialogSizes(dialog, &window, &content));
            EXPECT_TRUE(TestScreenSize(&screenWidth, &screenHeight));
            EXPECT_TRUE(inWindow.left >= 0 && inWindow.top >= 0 && inWindow.right <= window.cx * scale &&
                        inWindow.bottom <= window.cy * scale)
                << id << " is not whole in the dialog's window";
            EXPECT_TRUE(onScreen.left >= 0 && onScreen.top >= 0 && onScreen.right <= screenWidth &&
                        onScreen.bottom <= screenHeight)
                << id << " is not whole on the screen";
            // Uses the screen rectangle, as the pointer is moved in screen coordinates.
            SynthesizePointerMove((onScreen.left + onScreen.right) / 2, (onScreen.top + onScreen.bottom) / 2);
            SynthesizeButton(1, true);
            SynthesizeButton(1, false);
            return true;
        });
        // `id` is captured by value because the loop variable is gone when the step runs; the
        // script is reached by reference to see commands that arrive later.
        script.steps.push_back(WaitFor([&, id] { return Received(script, MAKEWPARAM(id, BN_CLICKED)); }));
    }
    EXPECT_EQ(Run(107), IDOK);
}

// The settings dialog's look where its English texts grew the layout past the template: the background its
// procedure paints for the template covers the whole dialog (no bare strip beside or below it), the controls
// show their tooltips, and a long scene name ends in an ellipsis instead of moving the controls apart.
TEST_F(GtkDialogTest, GrownSettingsDialogKeepsItsBackgroundTooltipsAndLayout)
{
    constexpr COLORREF kPaint = RGB(0x20, 0x80, 0xC0);
    // Paints whatever GetClientRect reports, as a procedure written for the template's size would.
    // Covering the grown part is left to the dialog backend, which is what the test looks at.
    script.extra = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message != WM_PAINT) {
            return FALSE;
        }
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        RECT client{};
        GetClientRect(dialog, &client);
        HBRUSH brush = CreateSolidBrush(kPaint);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(dialog, &paint);
        return TRUE;
    };
    script.init = [](HWND dialog) { SetDlgItemTooltip(dialog, 1023, "Add one Clownfish"); };
    // The content's size before the long name is set. The second step compares against it to see
    // that the layout did not move.
    SIZE before{};
    script.steps = {
        OnceShown([&](HWND dialog) {
            SIZE window{};
            EXPECT_TRUE(DialogSizes(dialog, &window, &before));
            const RECT client = DialogUnitsToPixels(0, 0, 400, 369);
            EXPECT_GT(before.cx, client.right) << "the English texts grow the layout";
            const Shot shot = Capture(dialog, "settings_background.png");
            if (!shot.pixels.empty()) {
                // The same colour as kPaint in another byte order: a COLORREF holds blue above
                // green above red, while the captured pixels hold red above green above blue.
                const std::uint32_t expected = 0x2080C0;
                // Three pixels in from the grown right edge, past what the template's width alone
                // would cover.
                EXPECT_EQ(shot.At(before.cx - 3, 8), expected) << "beside the template's width";
                EXPECT_EQ(shot.At(3, before.cy - 3), expected) << "at the bottom";
                EXPECT_EQ(shot.At(before.cx - 3, before.cy - 3), expected) << "in the far corner";
            }
            EXPECT_EQ(DialogControlTooltip(dialog, 1071), "Volume of the ambient sound");
            EXPECT_EQ(DialogControlTooltip(dialog, 1023), "Add one Clownfish");
            EXPECT_EQ(DialogControlTooltip(dialog, 1065), "") << "a control with a text of its own";
            // Set at the end of this step and looked at in the next, so the dialog has had a tick
            // to lay itself out again.
            SetDlgItemText(dialog, 1061,
                           "A scene whose folder name is far longer than its label could ever hold");
            return true;
        }),
        [&](HWND dialog) {
            SIZE window{};
            SIZE content{};
            RECT name{};
            EXPECT_TRUE(DialogSizes(dialog, &window, &content));
            EXPECT_TRUE(DialogControlPlace(dialog, 1061, &name));
            EXPECT_EQ(content.cx, before.cx);
            EXPECT_EQ(content.cy, before.cy);
            // The label still has the 70 dialog units of its template, so the long text was
            // shortened rather than given room.
            EXPECT_EQ(name.right - name.left, DialogUnitsToPixels(0, 0, 70, 8).right);
            SynthesizeKeyPress(kEscape);
            return true;
        },
    };
    EXPECT_EQ(Run(107), IDCANCEL);
}

TEST_F(GtkDialogTest, DialogWorkKeepsTheDialogDrawnAndHoldsItsInput)
{
    // The place in the dialog where the check mark set further down is expected to appear.
    const RECT random = DialogUnitsToPixels(205, 206, 33, 10);
    // Counts the pixels that differ within `random`. Both shots have to be of the same size and
    // contain the rectangle, since At does not check.
    const auto changed = [&](const Shot& a, const Shot& b) {
        int n = 0;
        for (int y = random.top; y < random.bottom; ++y) {
            for (int x = random.left; x < random.right; ++x) {
                n += a.At(x, y) != b.At(x, y) ? 1 : 0;
            }
        }
        return n;
    };
    script.steps = {
        OnceShown([&](HWND dialog) {
            const Shot before = Capture(dialog, "dialog_work_before.png");
            {
                // The block bounds the work: it lasts until `work` is destroyed at the closing
                // brace, so the second capture has to be taken inside.
                DialogWork work;
                CheckDlgButton(dialog, 1088, BST_CHECKED);
                // Sent while the work is on. Were it let through, Escape would show up as a Cancel
                // command and end the dialog.
                SynthesizeKeyPress(kEscape);
                // At least half a second in steps of 5 ms, which leaves time for the key to arrive
                // and for the check mark to be drawn while the step itself does not return.
                for (int i = 0; i < 100; ++i) {
                    work.Serve();
                    usleep(5000);
                }
                const Shot during = Capture(dialog, "dialog_work_during.png");
                if (!before.pixels.empty() && !during.pixels.empty()) {
                    EXPECT_GT(changed(before, during), 10) << "the check mark is drawn during the work";
                }
            }
            // Looked at before the step returns to the dialog's loop, so it speaks only of what
            // came through during the work.
            EXPECT_TRUE(script.commands.empty()) << "Escape did not reach the dialog during the work";
            return true;
        }),
        [](HWND) {
            // A new Escape, sent after the work has ended, so the dialog closes with IDCANCEL in
            // the ordinary way.
            SynthesizeKeyPress(kEscape);
            return true;
        },
    };
    EXPECT_EQ(Run(117), IDCANCEL);
}

} // namespace
