// The dialog manager on the fake backend: templates become controls in pixels, the user's actions reach the
// dialog procedure as the standard messages, control messages keep the controls' states, timers and
// painting work on dialogs, and the common dialogs format their answers.
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Painter.h"
#include "platform/Window.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fakedialog/FakeDialogs.h"
#include "res/DialogTemplates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One message as it reached the dialog procedure. Where lParam is a pointer, such as the NMHDR of
// WM_NOTIFY, it is kept as a bare number: it may be compared later, but what it points to has to
// be read while the message is being handled.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Grows across all dialogs of a test, nested ones included. SetUp empties it, and tests empty it
// again just before an action whose messages they want to count.
std::vector<Received> g_received;
// When set, this replaces the default answers of RecordingProc completely, so a handler has to
// call EndDialog itself or the dialog stays open. Handlers often capture locals of a test by
// reference, which is why SetUp drops the old one.
std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> g_handler;

INT_PTR RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recorded before the handler runs, so a message counts as received whatever the handler
    // answers, and messages that the handler causes come after it in the list.
    g_received.push_back({message, wParam, lParam});
    if (g_handler) {
        return g_handler(dialog, message, wParam, lParam);
    }
    // The low word of wParam is the control's id, so a click on the button and the Enter or Escape
    // key all end up here.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    // TRUE for WM_INITDIALOG leaves the initial focus to the dialog manager; FALSE for the rest
    // means not handled, which lets the default action happen.
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Filters out initialisation, painting, timers and destruction, so a test can demand an exact
// count of what the controls sent. The result is a copy and doesn't change when more messages
// arrive.
std::vector<Received> Commands()
{
    std::vector<Received> out;
    for (const Received& r : g_received) {
        if (r.message == WM_COMMAND || r.message == WM_HSCROLL || r.message == WM_VSCROLL ||
            r.message == WM_NOTIFY) {
            out.push_back(r);
        }
    }
    return out;
}

class DialogManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new backend for each test of the fixture: scripts, queued answers and the list of
        // opened dialogs don't carry over. Tests that look at opened.size() or at the last request
        // depend on this.
        InstallDialogBackend(std::make_unique<FakeDialogBackend>());
        g_received.clear();
        g_handler = nullptr;
    }

    // Opens `id` with the recording procedure and runs `user` while it is open.
    INT_PTR Run(WORD id, FakeDialogBackend::Script user, LPARAM param = 0)
    {
        // The script has to be registered first, because DialogBoxParam is modal: it sends
        // WM_INITDIALOG, runs the script and returns after the dialog is gone. The result is the
        // value given to EndDialog, or -1 if the script left the dialog open.
        FakeDialogs().WhenOpened(id, std::move(user));
        return DialogBoxParam(nullptr, MAKEINTRESOURCE(id), nullptr, RecordingProc, param);
    }
};

TEST(DialogTemplatesTest, DialogUnitsOfTahoma8BecomePixels)
{
    struct Case {
        int x, y, cx, cy;
        RECT pixels;
    } cases[] = {
        {0, 0, 400, 369, {0, 0, 600, 600}},   // the settings dialog
        {7, 7, 252, 189, {11, 11, 389, 318}}, // the playlist's list view
        {361, 354, 31, 12, {542, 575, 589, 595}},
    };
    for (const Case& c : cases) {
        // Position and size are rounded separately and then added. With 1.5 pixels per horizontal
        // unit and 1.625 per vertical one, the list view's top is 7 * 1.625 = 11.375, so 11, and
        // its height 189 * 1.625 = 307.125, so 307, which puts the bottom at 318. Rounding the
        // bottom edge itself (196 * 1.625 = 318.5) would give 319.
        const RECT r = DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
        EXPECT_EQ(r.left, c.pixels.left) << c.x;
        EXPECT_EQ(r.top, c.pixels.top) << c.y;
        EXPECT_EQ(r.right, c.pixels.right) << c.cx;
        EXPECT_EQ(r.bottom, c.pixels.bottom) << c.cy;
    }
}

// Control messages find their target by id, so a repeated id would make one of the two controls
// unreachable. The id -1 is exempt because items that nobody addresses share it.
TEST(DialogTemplatesTest, EveryTemplateHasUniqueIdsInsideItsArea)
{
    for (WORD id : {107, 117, 200, 201}) {
        const DialogTemplate* t = FindDialogTemplate(id);
        ASSERT_NE(t, nullptr) << id;
        std::set<int> ids;
        for (const DialogItem& item : t->items) {
            if (item.id != -1) {
                EXPECT_TRUE(ids.insert(item.id).second) << id << ": id " << item.id << " twice";
            }
            // Hidden items may lie outside the dialog's area, so the bounds are checked for
            // visible ones alone.
            const bool hidden = (item.flags & kItemHidden) != 0;
            if (!hidden) {
                EXPECT_GE(item.x, 0) << id << "/" << item.id;
                EXPECT_LE(item.x + item.cx, t->cx) << id << "/" << item.id;
                // The template height of a drop-down list includes its opened list, which may hang
                // over the dialog's edge. For this kind 14 units, the closed field, are counted
                // instead of cy.
                EXPECT_LE(item.y + (item.kind == DialogItemKind::DropDownList ? 14 : item.cy), t->cy)
                    << id << "/" << item.id;
            }
        }
        EXPECT_TRUE(ids.count(IDOK) != 0) << id;
    }
    // An id without a template has to give null, not some neighbouring template.
    EXPECT_EQ(FindDialogTemplate(108), nullptr);
}

// The two id lists complement each other: the first must be missing from 200 and present in 201,
// the second present in both. A control added to one template for both cases belongs in the second
// list.
TEST(DialogTemplatesTest, SingleMonitorDialogLacksTheMultiMonitorControls)
{
    const DialogTemplate* single = FindDialogTemplate(200);
    const DialogTemplate* multi = FindDialogTemplate(201);
    auto has = [](const DialogTemplate* t, int id) {
        for (const DialogItem& item : t->items) {
            if (item.id == id) {
                return true;
            }
        }
        return false;
    };
    for (int id : {2000, 2001, 2006, 2007, 2008, 2014, 2015}) {
        EXPECT_FALSE(has(single, id)) << id;
        EXPECT_TRUE(has(multi, id)) << id;
    }
    for (int id : {2002, 2003, 2004, 2005, 2009, 2010, 2011, 2012, 2013, 2016, 1, 2}) {
        EXPECT_TRUE(has(single, id)) << id;
        EXPECT_TRUE(has(multi, id)) << id;
    }
}

// The scripts here end without closing their dialogs, so these runs count as abandoned; the result
// of Run is ignored for that reason.
TEST_F(DialogManagerTest, ControlsComeFromTheTemplate)
{
    Run(117, [](Dialog& d) {
        const ControlState& list = d.Control(1085);
        EXPECT_EQ(list.kind, DialogItemKind::ListView);
        EXPECT_EQ(list.rect.left, 11);
        EXPECT_EQ(list.rect.bottom, 318);
        EXPECT_EQ(d.Control(1088).text, "Random order");
        EXPECT_EQ(d.Control(IDOK).kind, DialogItemKind::DefPushButton);
        RECT client;
        ASSERT_TRUE(GetClientRect(d.Handle(), &client));
        EXPECT_EQ(client.right, 483);
        EXPECT_EQ(client.bottom, 379);
        char title[64];
        EXPECT_EQ(GetDlgCtrlID(GetDlgItem(d.Handle(), 1087)), 1087);
        // The returned length leaves out the terminating zero: 3 for "Add".
        EXPECT_EQ(GetDlgItemText(d.Handle(), 1087, title, sizeof(title)), 3u);
        EXPECT_STREQ(title, "Add");
        EXPECT_EQ(GetDlgItem(d.Handle(), 4242), nullptr);
    });
    // Controls disabled or hidden in the template start that way.
    Run(107, [](Dialog& d) {
        EXPECT_FALSE(d.Control(1077).enabled);
        EXPECT_TRUE(d.Control(1047).enabled);
    });
    Run(201, [](Dialog& d) { EXPECT_FALSE(d.Control(2012).visible); });
}

// Checks both ends of a dialog's life. EndDialog merely marks the dialog as ended; the windows
// live until the script has returned, so WM_DESTROY can still read the state of the controls.
TEST_F(DialogManagerTest, InitDialogComesFirstAndDestroyLastWithControlsStillThere)
{
    HWND seenInDestroy = nullptr;
    g_handler = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_DESTROY) {
            seenInDestroy = GetDlgItem(dialog, 1088);
            // The script's click on 1088 checked the box, and that state must still be readable at
            // this point.
            EXPECT_EQ(IsDlgButtonChecked(dialog, 1088), BST_CHECKED);
        }
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
            // A value that is no control id, so the result can come from EndDialog alone and not
            // from the id of the button.
            EndDialog(dialog, 7);
        }
        return message == WM_INITDIALOG;
    };
    const INT_PTR result = Run(
        117,
        [](Dialog& d) {
            d.Click(1088);
            d.Click(IDOK);
            EXPECT_TRUE(d.Ended());
            EXPECT_FALSE(d.Click(1087)) << "an ended dialog takes no more clicks";
        },
        1234);
    EXPECT_EQ(result, 7);
    ASSERT_FALSE(g_received.empty());
    EXPECT_EQ(g_received.front().message, WM_INITDIALOG);
    EXPECT_EQ(g_received.front().lParam, 1234);
    EXPECT_EQ(g_received.back().message, WM_DESTROY);
    EXPECT_NE(seenInDestroy, nullptr);
    // The handle was valid during WM_DESTROY and must be dead once DialogBoxParam has returned.
    EXPECT_FALSE(IsWindow(seenInDestroy));
}

TEST_F(DialogManagerTest, ButtonsAndKeysSendTheirCommands)
{
    // An action of the user and the one command it must cause. The field `checked` matters for the
    // check box 1088 alone.
    struct Case {
        const char* what;
        std::function<void(Dialog&)> act;
        WORD id;
        bool checked;
    } cases[] = {
        {"check box toggles itself", [](Dialog& d) { d.Click(1088); }, 1088, true},
        {"push button", [](Dialog& d) { d.Click(1087); }, 1087, false},
        {"Enter clicks the default button", [](Dialog& d) { d.PressEnter(); }, IDOK, false},
        {"Enter on a focused push button clicks it", [](Dialog& d) { d.PressEnter(1086); }, 1086, false},
        {"Escape sends IDCANCEL", [](Dialog& d) { d.PressEscape(); }, IDCANCEL, false},
        {"BM_CLICK acts as the user", [](Dialog& d) { SendDlgItemMessage(d.Handle(), 1091, BM_CLICK, 0, 0); },
         1091, false},
    };
    for (const Case& c : cases) {
        // Removes what the previous round left behind, including the command of its closing
        // Escape.
        g_received.clear();
        Run(117, [&](Dialog& d) {
            c.act(d);
            const auto commands = Commands();
            // A failed ASSERT leaves just this lambda. The dialog then ends as abandoned and the
            // loop goes on with the next case.
            ASSERT_EQ(commands.size(), 1u) << c.what;
            EXPECT_EQ(commands[0].wParam, MAKEWPARAM(c.id, BN_CLICKED)) << c.what;
            // A command from a control carries the control's window in lParam. This holds for the
            // keys too: Enter and Escape name the window of the OK or Cancel button.
            EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(GetDlgItem(d.Handle(), c.id))) << c.what;
            if (c.id == 1088) {
                EXPECT_EQ(IsDlgButtonChecked(d.Handle(), 1088), c.checked ? BST_CHECKED : BST_UNCHECKED);
            }
            // Closes the dialog in the cases that don't end it themselves; after the OK and Cancel
            // cases it has already ended. The commands were copied before, so this extra IDCANCEL
            // isn't counted.
            d.PressEscape();
        });
    }
}

// The close box takes the same way as Escape: one IDCANCEL command, which the default branch of
// RecordingProc turns into the result.
TEST_F(DialogManagerTest, CloseBoxSendsCancelUnlessTheProcedureHandlesIt)
{
    EXPECT_EQ(Run(117, [](Dialog& d) { d.PressClose(); }), IDCANCEL);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), IDCANCEL);

    // A procedure that ignores Cancel stays open: the fake then records it as abandoned.
    g_handler = [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; };
    EXPECT_EQ(Run(117, [](Dialog& d) { d.PressEscape(); }), -1);
    EXPECT_TRUE(FakeDialogs().opened.back().abandoned);
}

TEST_F(DialogManagerTest, RadioButtonsCheckOnlyOneOfTheirRun)
{
    Run(107, [](Dialog& d) {
        // Sets the starting point from the program's side: 1074 is checked and the others of the
        // range are cleared. The click on 1076 then has to move the check without any help from
        // the procedure.
        CheckRadioButton(d.Handle(), 1074, 1076, 1074);
        d.Click(1076);
        EXPECT_EQ(d.Control(1074).check, BST_UNCHECKED);
        EXPECT_EQ(d.Control(1075).check, BST_UNCHECKED);
        EXPECT_EQ(d.Control(1076).check, BST_CHECKED);
        EXPECT_EQ(d.Control(1079).check, BST_UNCHECKED) << "a check box is no member of the run";
        d.PressEscape();
    });
}

TEST_F(DialogManagerTest, DisabledAndHiddenControlsIgnoreTheUser)
{
    Run(107, [](Dialog& d) {
        EXPECT_FALSE(d.Scroll(1077, TB_LINEDOWN)) << "disabled in the template";
        // EnableWindow returns whether the window was disabled before the call, so TRUE here
        // confirms the state that came from the template.
        EXPECT_EQ(EnableWindow(GetDlgItem(d.Handle(), 1077), TRUE), TRUE);
        EXPECT_TRUE(d.Scroll(1077, TB_LINEDOWN));
        EnableWindow(GetDlgItem(d.Handle(), 1064), FALSE);
        EXPECT_FALSE(d.Click(1064));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d.Handle(), 1064)));
        d.PressEscape();
    });
    Run(201, [](Dialog& d) {
        EXPECT_FALSE(d.Click(2012)) << "hidden";
        d.PressEscape();
    });
    // Covers both dialogs above, as nothing was cleared in between. For the scroll message the low
    // word is the scroll code and for the Escapes it is IDCANCEL, so neither can be mistaken for
    // 1064.
    for (const Received& r : Commands()) {
        EXPECT_NE(LOWORD(r.wParam), 1064);
    }
}

// A track bar changes its position before the procedure hears of it, while a scroll bar merely
// reports the wish and stays put until the procedure calls SetScrollPos.
TEST_F(DialogManagerTest, TrackBarsMoveThemselvesScrollBarsLeaveItToTheProcedure)
{
    Run(107, [](Dialog& d) {
        HWND slider = GetDlgItem(d.Handle(), 1048);
        // The minimum is in the low word and the maximum in the high word. The cast keeps -100 in
        // 16 bits, which the control has to read back as a signed number.
        SendMessage(slider, TBM_SETRANGE, TRUE, MAKELONG(static_cast<WORD>(-100), 100));
        SendMessage(slider, TBM_SETPOS, TRUE, 95);
        // The steps build on each other, so their order matters. A line is 1 and a page 40, a
        // fifth of the range of 200: page down from 96 would reach 136 and stops at 100, page up
        // from -40 gives -80. TB_ENDTRACK moves nothing but is still reported. The field `thumb`
        // counts for TB_THUMBTRACK alone.
        struct Step {
            WORD code;
            int thumb;
            int expected;
        } steps[] = {
            {TB_LINEDOWN, 0, 96}, {TB_PAGEDOWN, 0, 100}, {TB_LINEDOWN, 0, 100}, {TB_THUMBTRACK, -40, -40},
            {TB_PAGEUP, 0, -80},  {TB_TOP, 0, -100},     {TB_LINEUP, 0, -100},  {TB_ENDTRACK, 0, -100},
        };
        for (const Step& s : steps) {
            g_received.clear();
            d.Scroll(1048, s.code, s.thumb);
            EXPECT_EQ(SendMessage(slider, TBM_GETPOS, 0, 0), s.expected) << s.code;
            const auto commands = Commands();
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(commands[0].message, static_cast<UINT>(WM_HSCROLL));
            EXPECT_EQ(LOWORD(commands[0].wParam), s.code);
            EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(slider));
            if (s.code == TB_THUMBTRACK) {
                // HIWORD yields an unsigned value, 65496 for -40; the cast to SHORT brings the
                // sign back.
                EXPECT_EQ(static_cast<SHORT>(HIWORD(commands[0].wParam)), -40);
            }
        }

        HWND bar = GetDlgItem(d.Handle(), 1016);
        SetScrollRange(bar, SB_CTL, 0, 2, TRUE);
        // SetScrollPos returns the previous position, 0, and not the new one.
        EXPECT_EQ(SetScrollPos(bar, SB_CTL, 5, TRUE), 0);
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 2) << "clamped into the range";
        g_received.clear();
        // The user drags the thumb to 1, yet the position stays 2 because RecordingProc doesn't
        // call SetScrollPos. The wanted position travels in the high word of wParam.
        d.Scroll(1016, SB_THUMBPOSITION, 1);
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 2);
        const auto commands = Commands();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].message, static_cast<UINT>(WM_VSCROLL));
        EXPECT_EQ(commands[0].wParam, MAKEWPARAM(SB_THUMBPOSITION, 1));
        // Starting values that differ from the expected 0 and 2, so a call that writes nothing is
        // noticed.
        int low = -1;
        int high = -1;
        GetScrollRange(bar, SB_CTL, &low, &high);
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, 2);
        d.PressEscape();
    });
}

TEST_F(DialogManagerTest, DropDownListKeepsEntriesDataAndSelection)
{
    Run(107, [](Dialog& d) {
        HWND list = GetDlgItem(d.Handle(), 1072);
        EXPECT_EQ(SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Sound1")), 0);
        EXPECT_EQ(SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Sound2")), 1);
        // Adding entries selects none of them, unlike the tab control, where the first tab is
        // selected at once.
        EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(
            SendMessage(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("sound2")),
            1)
            << "prefixes match without regard to case";
        EXPECT_EQ(SendMessage(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("x")),
                  CB_ERR);
        EXPECT_EQ(d.Control(1072).selection, 1) << "a failed search keeps the selection";
        // Stored data of -1 equals CB_ERR, so the return value of CB_GETITEMDATA alone can't tell
        // this entry from the missing index 5 below.
        SendMessage(list, CB_SETITEMDATA, 0, -1);
        EXPECT_EQ(SendMessage(list, CB_GETITEMDATA, 0, 0), -1);
        EXPECT_EQ(SendMessage(list, CB_GETITEMDATA, 5, 0), CB_ERR);
        char text[32];
        EXPECT_EQ(SendMessage(list, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text)), 6);
        EXPECT_STREQ(text, "Sound1");

        g_received.clear();
        // Select plays the user, who causes CBN_SELCHANGE. With two entries, index 2 is out of
        // range: it is refused and sends nothing, so one command remains.
        EXPECT_TRUE(d.Select(1072, 0));
        EXPECT_FALSE(d.Select(1072, 2));
        auto commands = Commands();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].wParam, MAKEWPARAM(1072, CBN_SELCHANGE));
        EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 0);

        // Emptying the list also drops the selection; otherwise an old index would point at
        // whatever is added next.
        SendMessage(list, CB_RESETCONTENT, 0, 0);
        EXPECT_EQ(SendMessage(list, CB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), CB_ERR);
        d.PressEscape();
    });
}

TEST_F(DialogManagerTest, ListViewRowsAndSelectionMark)
{
    Run(117, [](Dialog& d) {
        HWND view = GetDlgItem(d.Handle(), 1085);
        LVCOLUMN column;
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<char*>("File name");
        column.cx = 400;
        EXPECT_EQ(SendMessage(view, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column)), 0);
        // Each row is inserted at index 0 and pushes the earlier ones down, so the rows end up in
        // reverse order.
        for (const char* path : {"A.mp3", "B.mp3", "音乐.mp3"}) {
            LVITEM item;
            item.mask = LVIF_TEXT;
            item.iItem = 0;
            item.pszText = const_cast<char*>(path);
            SendMessage(view, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        }
        EXPECT_EQ(d.Control(1085).rows, (std::vector<std::string>{"音乐.mp3", "B.mp3", "A.mp3"}));
        EXPECT_EQ(d.Control(1085).columns.at(0).width, 400);
        EXPECT_EQ(SendMessage(view, LVM_GETSELECTIONMARK, 0, 0), -1);

        d.Select(1085, 1);
        EXPECT_EQ(SendMessage(view, LVM_GETSELECTIONMARK, 0, 0), 1);
        char text[8];
        LVITEM get;
        get.pszText = text;
        // The size includes the terminating zero, which leaves 4 bytes for text. The first
        // character takes 3 bytes in UTF-8 and the second would need 3 more, so the text ends
        // after the first and the length is 3.
        get.cchTextMax = 5;
        EXPECT_EQ(SendMessage(view, LVM_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(&get)), 3)
            << "a short buffer never splits a character";
        EXPECT_STREQ(text, "音");

        // The mark is on row 1, "B.mp3". Deleting row 0 moves that row up, and the mark goes from
        // 1 to 0. The next deletion hits the marked row itself, which leaves no mark.
        SendMessage(view, LVM_DELETEITEM, 0, 0);
        EXPECT_EQ(SendMessage(view, LVM_GETSELECTIONMARK, 0, 0), 0) << "the mark follows its row";
        SendMessage(view, LVM_DELETEITEM, 0, 0);
        EXPECT_EQ(SendMessage(view, LVM_GETSELECTIONMARK, 0, 0), -1) << "its row is gone";
        // One row is left at this point, so index 7 must be refused without touching it.
        EXPECT_EQ(SendMessage(view, LVM_DELETEITEM, 7, 0), FALSE);
        SendMessage(view, LVM_DELETEALLITEMS, 0, 0);
        EXPECT_EQ(SendMessage(view, LVM_GETITEMCOUNT, 0, 0), 0);
        d.PressEscape();
    });
}

TEST_F(DialogManagerTest, TabSelectionNotifiesTheProcedure)
{
    Run(201, [](Dialog& d) {
        HWND tabs = GetDlgItem(d.Handle(), 2000);
        for (const char* title : {"显示器 1", "显示器 2"}) {
            TCITEM item;
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<char*>(title);
            // The current count is used as the index, so each tab is appended behind the last one.
            SendMessage(tabs, TCM_INSERTITEM, static_cast<WPARAM>(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0)),
                        reinterpret_cast<LPARAM>(&item));
        }
        EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 0) << "the first tab is selected";
        g_received.clear();
        std::vector<UINT> codes;
        // Installed after the tabs exist, so the handler sees the user's change alone. It checks
        // the NMHDR right here because the header is not guaranteed to outlive the call.
        g_handler = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
            if (message == WM_NOTIFY) {
                const auto* header = reinterpret_cast<const NMHDR*>(lParam);
                EXPECT_EQ(wParam, 2000u);
                EXPECT_EQ(header->hwndFrom, tabs);
                codes.push_back(header->code);
                // By the time of TCN_SELCHANGE the new tab must already be current, since a
                // procedure asks the control which page it should show.
                if (header->code == TCN_SELCHANGE) {
                    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 1);
                }
            }
            // FALSE as the answer to TCN_SELCHANGING permits the change; TRUE would forbid it.
            return FALSE;
        };
        EXPECT_TRUE(d.Select(2000, 1));
        EXPECT_FALSE(d.Select(2000, 1)) << "selecting the selected tab changes nothing";
        EXPECT_EQ(codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
        // Needed before the Escape: this handler never calls EndDialog, and it refers to locals of
        // the script that are gone when WM_DESTROY arrives. RecordingProc's default branch closes
        // the dialog instead.
        g_handler = nullptr;
        d.PressEscape();
    });
}

// Time is the fake's own clock, so the test neither sleeps nor depends on the speed of the
// machine.
TEST_F(DialogManagerTest, TimersReachTheProcedureWhileMessagesArePumped)
{
    g_handler = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            SetTimer(dialog, 12341, 20, nullptr);
        }
        if (message == WM_DESTROY) {
            // KillTimer succeeds only for a timer that exists, so this shows that the dialog's
            // timers are still there during WM_DESTROY.
            EXPECT_TRUE(KillTimer(dialog, 12341));
        }
        if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return message == WM_INITDIALOG;
    };
    Run(107, [](Dialog& d) {
        int ticks = 0;
        for (int i = 0; i < 3; ++i) {
            // Moves the clock by exactly one period, which makes one tick due for each pump.
            FakeWindows().nowMs += 20;
            // Without this, ticks of earlier rounds would be counted again and the sum would
            // exceed 3.
            g_received.clear();
            PumpDialogMessages(d);
            for (const Received& r : g_received) {
                ticks += r.message == WM_TIMER && r.wParam == 12341 ? 1 : 0;
            }
        }
        EXPECT_EQ(ticks, 3);
        d.PressEscape();
    });
}

// A modal dialog has its own message loop. If that loop swallowed WM_QUIT, the program's main loop
// would never learn of it, so the message is posted again with its exit code.
TEST_F(DialogManagerTest, QuitEndsTheDialogAndIsPostedAgain)
{
    Run(117, [](Dialog& d) {
        PostQuitMessage(3);
        PumpDialogMessages(d);
        EXPECT_TRUE(d.Ended());
        EXPECT_EQ(d.Result(), 0);
    });
    MSG msg;
    // Takes the message out of the queue as well, so that it can't end a dialog of a later test.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

// A 2 x 2 24-bit bottom-up BMP: red, green on the top row, blue, white below.
std::string WriteTestBitmap()
{
    // The process id keeps test processes that run at the same time apart. The caller has to
    // delete the file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("aq_dialog_" + std::to_string(::getpid()) + ".bmp"))
            .string();
    // 54 bytes of headers and 16 of pixels make the 70 in the file header. A row of two pixels is
    // 6 bytes, padded to a multiple of four, so 8. The colour bytes are in the order blue, green,
    // red.
    const unsigned char file[] = {
        'B', 'M', 70,  0,   0,   0,   0, 0, 0, 0, 54, 0, 0, 0,                    // file header
        40,  0,   0,   0,   2,   0,   0, 0, 2, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0, // info header
        16,  0,   0,   0,   0,   0,   0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0,
        255, 0,   0,   255, 255, 255, 0, 0, // bottom row: blue, white, padding
        0,   0,   255, 0,   255, 0,   0, 0, // top row: red, green, padding
    };
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file, 1, sizeof(file), f);
    std::fclose(f);
    return path;
}

TEST_F(DialogManagerTest, PaintedBackgroundAndOwnerDrawnFacesAreKept)
{
    const std::string path = WriteTestBitmap();
    HBITMAP picture =
        static_cast<HBITMAP>(LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(LoadImage(nullptr, (path + ".missing").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    // The handler holds this by reference, so changing it later changes what the next WM_DRAWITEM
    // paints.
    COLORREF face = RGB(10, 200, 30);
    g_handler = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (message == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(dialog, &ps);
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(memory, picture);
            BitBlt(dc, 0, 0, 2, 2, memory, 0, 0, SRCCOPY);
            // The picture has to leave the memory DC before the DC is deleted: it is needed again
            // for the next painting and for BM_SETIMAGE.
            SelectObject(memory, old);
            DeleteDC(memory);
            EndPaint(dialog, &ps);
            return TRUE;
        }
        if (message == WM_DRAWITEM && wParam == 1050) {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            HBRUSH brush = CreateSolidBrush(face);
            FillRect(item->hDC, &item->rcItem, brush);
            DeleteObject(brush);
            return TRUE;
        }
        if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return message == WM_INITDIALOG;
    };
    Run(107, [&](Dialog& d) {
        const ControlState& button = d.Control(1050);
        // An ASSERT, because the next line reads the first pixel and needs a face that was really
        // painted.
        ASSERT_EQ(button.pixelWidth, 33);
        // COLORREF holds red in its lowest byte, while the stored pixels hold it in the highest:
        // RGB(10, 200, 30) becomes 0x0AC81E.
        EXPECT_EQ(button.pixels[0], 0x0AC81Eu);
        EXPECT_EQ(d.Control(1049).pixels.at(0), 0xD4D0C8u) << "unpainted faces keep the button colour";

        // The face was drawn by the time the script started, but the background comes with
        // WM_PAINT, which waits for the pump.
        PumpDialogMessages(d);
        ASSERT_EQ(d.backgroundWidth, 600);
        EXPECT_EQ(d.background[0], 0xFF0000u);
        EXPECT_EQ(d.background[1], 0x00FF00u);
        // Pixels are kept row by row from the top at 600 per row, so index 600 is the first pixel
        // of the second row: the blue one, although the file stores that row first.
        EXPECT_EQ(d.background[600], 0x0000FFu);

        face = RGB(255, 0, 255);
        // Invalidating just marks the button; the handler is asked for the new colour during the
        // following pump.
        InvalidateRect(GetDlgItem(d.Handle(), 1050), nullptr, TRUE);
        PumpDialogMessages(d);
        EXPECT_EQ(d.Control(1050).pixels[0], 0xFF00FFu);

        SendDlgItemMessage(d.Handle(), 1060, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
        EXPECT_EQ(d.Control(1060).pixelWidth, 2);
        EXPECT_EQ(d.Control(1060).pixels,
                  (std::vector<std::uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
        // The button returns the very handle it was given. The bitmap still belongs to the test,
        // which deletes it after the dialog is gone.
        EXPECT_EQ(SendDlgItemMessage(d.Handle(), 1060, BM_GETIMAGE, IMAGE_BITMAP, 0),
                  reinterpret_cast<LRESULT>(picture));
        d.PressEscape();
    });
    DeleteObject(picture);
    std::remove(path.c_str());
}

TEST(DialogBitmapTest, PictureThatIsNoRegularFileOrTooLargeIsNotRead)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("aq_dialog_pictures_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string fifo = (folder / "fish.bmp").string();
    // Asserted before the thread starts: leaving the test early with a running thread would
    // terminate the whole program.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nobody writes to the FIFO: a reader that opens it waits for a writer. The guard plays that writer
    // after a while, so a reader that waits ends the test with a failure instead of hanging it.
    std::atomic<bool> returned{false};
    std::atomic<bool> unblocked{false};
    std::thread guard([&] {
        // Gives the reader up to 300 * 10 ms, about 3 seconds, to return by itself.
        for (int i = 0; i < 300 && !returned; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        while (!returned) {
            // Opening a FIFO for writing with O_NONBLOCK fails while nobody has it open for
            // reading. Success therefore means that a reader is there, and closing the end again
            // gives it an end of file to return with.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                unblocked = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    EXPECT_EQ(LoadImage(nullptr, fifo.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    // Must come before join, as the guard loops until it sees this flag.
    returned = true;
    guard.join();
    EXPECT_FALSE(unblocked) << "the picture's reader waited for a writer";

    // A valid picture followed by 40 MB (a sparse file): larger than any image file that is read.
    const std::string large = WriteTestBitmap();
    // The headers and pixels stay valid and the file just grows to 41,943,040 bytes, so its size
    // is the one reason left for refusing it.
    std::filesystem::resize_file(large, std::uintmax_t{40} << 20);
    EXPECT_EQ(LoadImage(nullptr, large.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    std::remove(large.c_str());
    std::filesystem::remove_all(folder);
}

// A renderer bound to this window has to be released before the window goes. The window therefore
// survives WM_DESTROY and is gone when DialogBoxParam returns.
TEST_F(DialogManagerTest, DeviceWindowFillsTheFrameAndOutlivesDestroy)
{
    HWND device = nullptr;
    g_handler = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            device = GetControlDeviceWindow(dialog, 1038);
            EXPECT_EQ(GetControlDeviceWindow(dialog, 1038), device) << "made once";
            EXPECT_EQ(GetControlDeviceWindow(dialog, 4242), nullptr);
        }
        if (message == WM_DESTROY) {
            EXPECT_TRUE(IsWindow(device)) << "the device can be released in WM_DESTROY";
        }
        if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return message == WM_INITDIALOG;
    };
    Run(107, [&](Dialog&) {
        RECT client;
        ASSERT_TRUE(GetClientRect(device, &client));
        EXPECT_EQ(client.right, 360);
        EXPECT_EQ(client.bottom, 268);
    });
    EXPECT_NE(device, nullptr);
    EXPECT_FALSE(IsWindow(device));
}

TEST_F(DialogManagerTest, NestedDialogsRunInsideTheirParents)
{
    INT_PTR inner = 0;
    FakeDialogs().WhenOpened(117, [](Dialog& d) { d.PressEnter(); });
    const INT_PTR outer = Run(107, [&](Dialog& d) {
        // Runs the whole inner dialog, script included, before the outer script continues.
        // RecordingProc serves both, so their messages share one list.
        inner = DialogBoxParam(nullptr, MAKEINTRESOURCE(117), d.Handle(), RecordingProc, 0);
        d.PressEnter();
    });
    EXPECT_EQ(inner, IDOK);
    EXPECT_EQ(outer, IDOK);
    ASSERT_EQ(FakeDialogs().opened.size(), 2u);
    // The inner dialog comes first although the outer one was opened earlier: the list follows the
    // order in which dialogs finish.
    EXPECT_EQ(FakeDialogs().opened[0].templateId, 117);
    EXPECT_NE(FakeDialogs().opened[0].parent, nullptr);
}

TEST_F(DialogManagerTest, DialogThatCannotBeShownFailsWithoutItsProcedure)
{
    FakeDialogs().failViews = true;
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(117), nullptr, RecordingProc, 0), -1);
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(999), nullptr, RecordingProc, 0), -1);
    // An abandoned dialog returns -1 too; the empty list is what shows that the procedure was
    // never called, not even with WM_INITDIALOG.
    EXPECT_TRUE(g_received.empty());
}

TEST_F(DialogManagerTest, OpenFileDialogAsksAndFormatsTheAnswer)
{
    // Used in both directions: the text is offered as the initial name and then overwritten by the
    // answer.
    char file[64] = "*.mp3";
    char title[32] = {};
    OPENFILENAME request;
    // Pairs of label and pattern, each string ended by a zero. The literal's own final zero adds
    // the empty string that ends the list, so two filters result.
    request.lpstrFilter = "Plik (*.mp3)\0*.mp3\0Wszystko\0*.*\0";
    request.nFilterIndex = 1;
    request.lpstrFile = file;
    request.nMaxFile = sizeof(file);
    request.lpstrFileTitle = title;
    request.nMaxFileTitle = sizeof(title);
    request.lpstrTitle = "Select miusic";
    request.Flags = OFN_FILEMUSTEXIST;

    FakeDialogs().fileAnswers.push_back(std::vector<std::string>{"/music/a song.mp3"});
    ASSERT_TRUE(GetOpenFileName(&request));
    EXPECT_STREQ(file, "/music/a song.mp3");
    EXPECT_STREQ(title, "a song.mp3");
    // "/music/" has 7 characters, so the name starts at 7; the extension starts behind the dot at
    // 13, so at 14.
    EXPECT_EQ(request.nFileOffset, 7);
    EXPECT_EQ(request.nFileExtension, 14);
    const FileRequest& asked = FakeDialogs().fileRequests.back();
    EXPECT_EQ(asked.title, "Select miusic");
    EXPECT_EQ(asked.initialName, "*.mp3");
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[0], (std::pair<std::string, std::string>{"Plik (*.mp3)", "*.mp3"}));
    EXPECT_TRUE(asked.mustExist);
    EXPECT_FALSE(asked.multiple);

    request.Flags |= OFN_ALLOWMULTISELECT | OFN_EXPLORER;
    FakeDialogs().fileAnswers.push_back(std::vector<std::string>{"/m/x.mp3", "/m/y.mp3"});
    ASSERT_TRUE(GetOpenFileName(&request));
    // Several files come as the folder, then the bare names, each ended by a zero, and one more
    // zero at the end: 3 + 6 + 6 + 1 = 16 bytes. The length is given explicitly because a plain C
    // string would stop after "/m".
    EXPECT_EQ(std::string(file, 16), std::string("/m\0x.mp3\0y.mp3\0\0", 16));
    EXPECT_EQ(request.nFileOffset, 3);

    // 81 characters and the terminating zero don't fit into the 64 bytes of `file`, so the call
    // fails instead of handing back a shortened path.
    FakeDialogs().fileAnswers.push_back(std::vector<std::string>{"/" + std::string(80, 'a')});
    EXPECT_FALSE(GetOpenFileName(&request)) << "an answer that does not fit";
    // An empty answer stands for the user cancelling the dialog.
    FakeDialogs().fileAnswers.push_back(std::nullopt);
    EXPECT_FALSE(GetOpenFileName(&request));
}

TEST_F(DialogManagerTest, ColourChooserStartsAtTheGivenColour)
{
    COLORREF custom[16] = {};
    CHOOSECOLOR request;
    request.rgbResult = RGB(1, 2, 3);
    request.lpCustColors = custom;
    // CC_RGBINIT makes rgbResult an input as well: the chooser starts at that colour, and the same
    // field later receives the choice.
    request.Flags = CC_FULLOPEN | CC_RGBINIT;
    FakeDialogs().colourAnswers.push_back(RGB(200, 100, 50));
    ASSERT_TRUE(ChooseColor(&request));
    EXPECT_EQ(request.rgbResult, RGB(200, 100, 50));
    EXPECT_EQ(FakeDialogs().colourRequests.back().initial, RGB(1, 2, 3));
    EXPECT_TRUE(FakeDialogs().colourRequests.back().fullOpen);
    FakeDialogs().colourAnswers.push_back(std::nullopt);
    EXPECT_FALSE(ChooseColor(&request));
    EXPECT_EQ(request.rgbResult, RGB(200, 100, 50)) << "a cancelled choice leaves the colour";
}

} // namespace
