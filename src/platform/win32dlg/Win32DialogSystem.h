// The user32, comctl32 and comdlg32 calls of the Windows dialog backend, behind plain C++ types as in
// Win32Gui.h: a dialog window made from an in-memory dialog template with the system's controls, the state
// pushed into those controls, the user's actions handed back, the open-file dialog, the colour chooser and
// message boxes over a dialog, the controls' measures of their texts and the dialog's size and place. Only
// Win32DialogSystem.cpp and the tests' Win32DialogTesting.cpp include the system headers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace win32dlg {

using Window = std::uintptr_t;

// The system's window class a control is made of.
enum class ControlClass { Button, Static, ScrollBar, TrackBar, ComboBox, ListBox, ListView, Tab };

struct ControlSpec {
    int id = 0; // 1 ... 0xFFFF, unique in the dialog
    ControlClass windowClass = ControlClass::Static;
    std::uint32_t style = 0;            // WS_* and the class's own style bits, as the system takes them
    std::string text;                   // UTF-8
    short x = 0, y = 0, cx = 0, cy = 0; // dialog units of the dialog's font
};

struct DialogSpec {
    std::string title; // UTF-8
    short cx = 0, cy = 0;
    bool closeBox = true;
    std::string font; // the face of the dialog's font and its size in points
    int pointSize = 8;
    std::vector<ControlSpec> controls;
};

// The window styles the backend gives controls (the system's values).
namespace style {
inline constexpr std::uint32_t kVisible = 0x10000000;
inline constexpr std::uint32_t kDisabled = 0x08000000;
inline constexpr std::uint32_t kTabStop = 0x00010000;
inline constexpr std::uint32_t kClipSiblings = 0x04000000;
inline constexpr std::uint32_t kClipChildren = 0x02000000;
inline constexpr std::uint32_t kBorder = 0x00800000;
inline constexpr std::uint32_t kVScroll = 0x00200000;
inline constexpr std::uint32_t kPushButton = 0x0;
inline constexpr std::uint32_t kDefPushButton = 0x1;
inline constexpr std::uint32_t kCheckBox = 0x2;
inline constexpr std::uint32_t kRadioButton = 0x4;
inline constexpr std::uint32_t kGroupBox = 0x7;
inline constexpr std::uint32_t kOwnerDraw = 0xB;
inline constexpr std::uint32_t kStaticLeft = 0x0;
inline constexpr std::uint32_t kStaticEtchedFrame = 0x12;
inline constexpr std::uint32_t kStaticEndEllipsis = 0x4000;
inline constexpr std::uint32_t kScrollVertical = 0x1;
inline constexpr std::uint32_t kDropDownList = 0x3;
inline constexpr std::uint32_t kListBoxNotify = 0x1;
inline constexpr std::uint32_t kListViewReport = 0x1;
inline constexpr std::uint32_t kListViewSingleSelection = 0x4;
inline constexpr std::uint32_t kListViewShowSelection = 0x8;
} // namespace style

// What the user did to a dialog window; called from inside the system's message dispatch.
class DialogEvents {
public:
    virtual ~DialogEvents() = default;
    // WM_COMMAND: the control (or IDOK / IDCANCEL from the keyboard) and its notification code.
    virtual void Command(int id, int code) = 0;
    // WM_HSCROLL / WM_VSCROLL of a track bar or scroll bar: the SB_* / TB_* code and the thumb's position.
    virtual void Scrolled(int id, int code, int position) = 0;
    // A tab control's new selection, or a list view's newly selected row.
    virtual void Selected(int id, int index) = 0;
    // The close box.
    virtual void Closed() = 0;
    // The face of an owner-drawn control (0x00RRGGBB, top row first; null when there is none).
    virtual const std::uint32_t* Face(int id, int& width, int& height) = 0;
    // The dialog's painted background, as Face.
    virtual const std::uint32_t* Background(int& width, int& height) = 0;
};

// Registers the common control classes (once); false when the system has none.
bool InitialiseControls();
// Makes the dialog window, hidden, with its controls; 0 when the system refused the template. `events`
// must outlive the window.
Window CreateDialogWindow(const DialogSpec& spec, Window owner, DialogEvents* events);
void DestroyDialogWindow(Window dialog);
// The dialog's control `id`; 0 when none.
Window ControlWindow(Window dialog, int id);
// The in-memory template the dialog is made of (DLGTEMPLATE and its DLGITEMTEMPLATEs), as 16-bit words.
std::vector<std::uint16_t> BuildTemplate(const DialogSpec& spec);

void ShowWindowNow(Window window, bool visible);
void EnableNow(Window window, bool enabled);
// A rectangle in pixels: a control's within its dialog's client area, a window's on the screen.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// Where the control lies in its dialog's client area; false for a window that is gone.
bool ControlPlace(Window dialog, Window control, Rect& place);
void PlaceControl(Window control, const Rect& place);
// The dialog's window on the screen; false for a window that is gone.
bool WindowPlace(Window window, Rect& place);
// Gives the dialog a client area of width x height, its window centred on (centreX, centreY) and moved
// into the work area of the monitor there as far as it fits; one larger than the work area keeps its top
// left corner, with the title bar, on the screen.
void PlaceDialog(Window dialog, int width, int height, int centreX, int centreY);

// How a kind of control frames its text on one line.
enum class TextFrame { Label, PushButton, CheckMark, GroupCaption };
// The pixels the control needs for its text in its own font (WM_GETFONT): on one line, and, when
// wrapWidth > 0, the height of the text wrapped at that width. An '&' marks the next character's
// underline and takes no room ("&&" is one '&'). False when the control has no DC.
bool MeasureText(Window control, const std::string& text, int wrapWidth, int& width, int& height);
// The room a control of this kind needs beside its one-line text: the button's borders, the check mark
// or radio circle and its gap, a group box's frame and the caption's inset, and the focus rectangle.
int TextFrameWidth(Window control, TextFrame frame);
// The height of one line of the control's font.
int LineHeight(Window control);
void SetText(Window window, const std::string& text);
void SetCheck(Window button, unsigned check);
void SetTrackBar(Window control, int minimum, int maximum, int position);
void SetScrollBar(Window control, int minimum, int maximum, int position);
void SetComboItems(Window control, const std::vector<std::string>& items, int selection);
void SetListBoxItems(Window control, const std::vector<std::string>& items, int selection);
void SetTabItems(Window control, const std::vector<std::string>& items, int selection);
void SetListView(Window control, const std::vector<std::pair<std::string, int>>& columns,
                 const std::vector<std::string>& rows, int selection);
// The selection the user made in a combo box or list box; -1 when none.
int ComboSelection(Window control);
int ListBoxSelection(Window control);
void SetTooltip(Window dialog, Window control, const std::string& text);
void Repaint(Window window);
// The client area's size; false for a window that is gone.
bool ClientSize(Window window, int& width, int& height);

// Dispatches the thread's waiting messages, the keyboard of each dialog of ours through IsDialogMessage
// (Tab, Enter, Escape); a WM_QUIT of the system's queue is left to the layer, which has its own.
void DispatchDialogMessages();
// Waits until input arrives for the thread or timeoutMs passes.
void WaitForInput(int timeoutMs);

// GetOpenFileNameW: the picked paths ("/" separators) or false when cancelled.
struct OpenRequest {
    Window owner = 0;
    std::string title;
    std::string initialFolder;
    std::string initialName;
    std::vector<std::pair<std::string, std::string>> filters;
    int filterIndex = 0;
    bool mustExist = false;
    bool multiple = false;
};
bool OpenFiles(const OpenRequest& request, std::vector<std::string>& picked);
// ChooseColorW: true with the chosen colour (0x00BBGGRR) and the custom colours as the user left them.
bool PickColour(Window owner, std::uint32_t initial, bool fullOpen, std::array<std::uint32_t, 16>& custom,
                std::uint32_t& chosen);
// MessageBoxW over `owner`, OK only; icon: 0 none, 1 error, 2 warning, 3 information, 4 question.
void ShowBox(Window owner, const std::string& text, const std::string& caption, int icon);

} // namespace win32dlg
