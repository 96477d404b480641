// One running dialog as the dialog manager keeps it: its window, its controls' states (the view shows
// them, the fake lets tests read them) and the user's actions, which change the states as the controls
// would and send the procedure its messages. Internal to the platform layer (and the fake's tests).
#pragma once

#include "platform/DialogBackend.h"
#include "platform/Dialogs.h"
#include "res/DialogTemplates.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ControlState {
    int id = -1;
    DialogItemKind kind = DialogItemKind::Static;
    HWND handle = nullptr;
    RECT rect; // pixels in the dialog's client area
    std::string text;
    bool enabled = true;
    bool visible = true;
    bool ellipsis = false; // see kItemEllipsis
    std::string tooltip;   // in the user's language; empty: none
    UINT check = BST_UNCHECKED;
    int radioGroup = -1; // the run of radio buttons a radio button belongs to
    // Track bars and scroll bars.
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    // Drop-down lists, list boxes and tab controls: the entries, their item data and the selection (-1:
    // none).
    std::vector<std::string> items;
    std::vector<LPARAM> itemData;
    int selection = -1;
    // List views: columns and rows (the text of each row's first column), and the selection mark.
    struct Column {
        std::string title;
        int width = 0;
    };
    std::vector<Column> columns;
    std::vector<std::string> rows;
    int selectionMark = -1;
    // Bitmap buttons: the bitmap set with BM_SETIMAGE (owned by the caller).
    HBITMAP image = nullptr;
    // The pixels the control shows (0x00RRGGBB, top row first): a bitmap button's image as it was set, an
    // owner-drawn button's face as its last WM_DRAWITEM painted it.
    std::vector<std::uint32_t> pixels;
    int pixelWidth = 0;
    int pixelHeight = 0;
    HWND deviceWindow = nullptr; // see GetControlDeviceWindow
};

class Dialog {
public:
    Dialog(const DialogTemplate& source, HWND parent, DLGPROC procedure);
    ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Makes the dialog window and its controls; false when the window system refused.
    bool Create();
    // Sends WM_INITDIALOG and paints the owner-drawn buttons.
    void Initialise(LPARAM initParam);
    // Sends WM_DESTROY, destroys the windows (device windows last) and the view.
    void Destroy();

    HWND Handle() const { return handle_; }
    const DialogTemplate& Source() const { return source_; }
    HWND Parent() const { return parent_; }
    bool Ended() const { return ended_; }
    INT_PTR Result() const { return result_; }
    void End(INT_PTR result);

    std::vector<ControlState>& Controls() { return controls_; }
    ControlState* Find(int id);
    ControlState* FindHandle(HWND control);
    const ControlState& Control(int id); // aborts the test process on a wrong id: only for tests

    void SetView(std::unique_ptr<DialogView> view) { view_ = std::move(view); }
    DialogView* View() { return view_.get(); }

    // The dialog's painted image (from the procedure's WM_PAINT), 0x00RRGGBB, top row first; empty until
    // it painted.
    std::vector<std::uint32_t> background;
    int backgroundWidth = 0;
    int backgroundHeight = 0;

    // ---- the user's actions (the view's signal handlers and the fake's tests call these). Hidden or
    // disabled controls ignore them; each returns false when it was ignored.
    // A click on a button, check box or radio button.
    bool Click(int id);
    // Chooses entry `index` of a drop-down list, list box or tab control, or row `index` of a list view.
    bool Select(int id, int index);
    // A scroll action on a track bar or scroll bar: code SB_* / TB_*, position for the thumb codes.
    bool Scroll(int id, WORD code, int position = 0);
    // Enter: clicks the focused push button when `focusedId` names one, else the default push button.
    bool PressEnter(int focusedId = -1);
    // Escape: WM_COMMAND IDCANCEL.
    void PressEscape();
    // The close box: WM_CLOSE.
    void PressClose();

    // Sets the control's tooltip (SetDlgItemTooltip).
    bool SetTooltip(int id, const char* text);

    // ---- used by the window procedures
    LRESULT HandleControlMessage(ControlState& control, UINT message, WPARAM wParam, LPARAM lParam);
    void PaintOwnerDrawn(ControlState& control);
    void TakeBackground();
    HWND DeviceWindowFor(ControlState& control);
    INT_PTR CallProcedure(UINT message, WPARAM wParam, LPARAM lParam);
    bool Destroying() const { return destroying_; }

private:
    void Changed(ControlState& control);
    void Command(const ControlState& control, WORD code);
    void SetImage(ControlState& control, HBITMAP bitmap);

    const DialogTemplate& source_;
    HWND parent_;
    DLGPROC procedure_;
    HWND handle_ = nullptr;
    std::vector<ControlState> controls_;
    std::unique_ptr<DialogView> view_;
    bool ended_ = false;
    bool destroying_ = false;
    INT_PTR result_ = 0;
};

// The running dialog whose window is `dialog`, or that owns the control `dialog`; null when none.
Dialog* FindDialog(HWND window);
