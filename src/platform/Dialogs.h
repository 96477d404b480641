// Dialogs and their controls, the common dialogs (open file, choose colour) and bitmaps from files. A dialog
// is built from a template of the program's resources (src/res/DialogTemplates.h: ids, kinds, texts and
// positions in dialog units of Tahoma 8, turned into pixels here) and driven by a dialog procedure that gets
// the standard messages: WM_INITDIALOG, WM_COMMAND (BN_CLICKED, CBN_SELCHANGE), WM_HSCROLL / WM_VSCROLL
// (SB_* / TB_* codes, lParam = the control), WM_NOTIFY (TCN_SELCHANGE), WM_DRAWITEM for owner-drawn
// buttons, WM_TIMER, WM_PAINT, WM_CLOSE and WM_DESTROY. The dialog and its controls are windows of the
// window system (Window.h, Messages.h): SetTimer, KillTimer, InvalidateRect, PostMessage, SendMessage,
// SetWindowPos and BeginPaint work on them as on any window; control messages (TBM_*, SBM_*, CB_*, LB_*,
// LVM_*, TCM_*, BM_*, WM_SETTEXT, WM_GETTEXT) reach the control through SendMessage or SendDlgItemMessage.
// Controls keep the place and visibility their template gives (ShowWindow and MoveWindow on a control are
// not shown); EnableWindow, the texts and the control messages are. The GTK 3 backend shows real dialogs; the
// fake backend (platform/fakedialog) records every control's state and lets tests act as the user. Texts are
// UTF-8; '&' marks a mnemonic, "&&" is one '&'.
#pragma once

#include "platform/MessageBox.h" // IDOK, IDCANCEL
#include "platform/Messages.h"
#include "platform/WinTypes.h"

#include <string>
#include <vector>

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;

// Notification codes in the high word of WM_COMMAND's wParam (the low word is the control id).
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD LBN_SELCHANGE = 1;

// Codes in the low word of WM_HSCROLL / WM_VSCROLL (the high word carries the position for the thumb codes).
inline constexpr WORD SB_LINEUP = 0;
inline constexpr WORD SB_LINELEFT = 0;
inline constexpr WORD SB_LINEDOWN = 1;
inline constexpr WORD SB_LINERIGHT = 1;
inline constexpr WORD SB_PAGEUP = 2;
inline constexpr WORD SB_PAGELEFT = 2;
inline constexpr WORD SB_PAGEDOWN = 3;
inline constexpr WORD SB_PAGERIGHT = 3;
inline constexpr WORD SB_THUMBPOSITION = 4;
inline constexpr WORD SB_THUMBTRACK = 5;
inline constexpr WORD SB_TOP = 6;
inline constexpr WORD SB_BOTTOM = 7;
inline constexpr WORD SB_ENDSCROLL = 8;
inline constexpr WORD TB_LINEUP = 0;
inline constexpr WORD TB_LINEDOWN = 1;
inline constexpr WORD TB_PAGEUP = 2;
inline constexpr WORD TB_PAGEDOWN = 3;
inline constexpr WORD TB_THUMBPOSITION = 4;
inline constexpr WORD TB_THUMBTRACK = 5;
inline constexpr WORD TB_TOP = 6;
inline constexpr WORD TB_BOTTOM = 7;
inline constexpr WORD TB_ENDTRACK = 8;

// Which bar SetScrollPos and its relatives address: SB_CTL is a scroll bar control itself.
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;

// Button states and messages.
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BM_GETIMAGE = 0x00F6;
inline constexpr UINT BM_SETIMAGE = 0x00F7;
inline constexpr WPARAM IMAGE_BITMAP = 0;

// Scroll bar control messages.
inline constexpr UINT SBM_SETPOS = 0x00E0;
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;
inline constexpr UINT SBM_GETRANGE = 0x00E3;

// Track bar messages.
inline constexpr UINT TBM_GETPOS = WM_USER;
inline constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;
inline constexpr UINT TBM_SETRANGE = WM_USER + 6; // lParam = MAKELONG(min, max)
inline constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
inline constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;

// Combo box (drop-down list) messages; CB_ERR for a missing entry.
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr LRESULT CB_ERR = -1;

// List box messages; LB_ERR for a missing entry.
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr LRESULT LB_ERR = -1;

// List view (report style) messages and records.
inline constexpr UINT LVM_FIRST = 0x1000;
inline constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
inline constexpr UINT LVM_INSERTITEM = LVM_FIRST + 7;
inline constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
inline constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
inline constexpr UINT LVM_INSERTCOLUMN = LVM_FIRST + 27;
inline constexpr UINT LVM_SETITEMTEXT = LVM_FIRST + 46;
inline constexpr UINT LVM_GETITEMTEXT = LVM_FIRST + 45;
inline constexpr UINT LVM_GETSELECTIONMARK = LVM_FIRST + 66;
inline constexpr UINT LVM_SETSELECTIONMARK = LVM_FIRST + 67;
inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVCF_FMT = 0x0001;
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVCF_SUBITEM = 0x0008;
inline constexpr int LVCFMT_LEFT = 0;

struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    LPSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
};

struct LVCOLUMN {
    UINT mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    LPSTR pszText = nullptr;
    int cchTextMax = 0;
    int iSubItem = 0;
};

// Tab control messages, records and notifications.
inline constexpr UINT TCM_FIRST = 0x1300;
inline constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
inline constexpr UINT TCM_INSERTITEM = TCM_FIRST + 7;
inline constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
inline constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
inline constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
inline constexpr UINT TCIF_TEXT = 0x0001;
inline constexpr UINT TCIF_IMAGE = 0x0002;

struct TCITEM {
    UINT mask = 0;
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    LPSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = -1;
    LPARAM lParam = 0;
};

// lParam of WM_NOTIFY points to this (wParam is the control id).
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
inline constexpr UINT TCN_FIRST = static_cast<UINT>(-550);
inline constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
inline constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;

// lParam of WM_DRAWITEM (wParam is the control id) for an owner-drawn button: hDC paints the button's face,
// an image of rcItem's size that starts in the button face colour and is shown when the procedure returns.
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_FOCUS = 0x0010;

struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
    ULONG_PTR itemData = 0;
};

// Runs the dialog of resource `templateName` (MAKEINTRESOURCE(id)) modally over `parent` (may be null) and
// returns the value given to EndDialog; -1 when the template is unknown or no dialog can be shown. The
// procedure gets WM_INITDIALOG (wParam: the first control that can take the focus, lParam: `initParam`)
// before the dialog is shown, and WM_DESTROY after EndDialog, before this returns. Meanwhile the messages
// of every window of the thread are dispatched (timers, the saver windows); a WM_QUIT ends the dialog with
// result 0 and is posted again. Dialogs nest: a procedure may run another one.
//
// Default handling where the procedure answers FALSE: WM_CLOSE (the close box) sends WM_COMMAND IDCANCEL;
// WM_PAINT validates. The keyboard: Tab and Shift+Tab move the focus, Enter clicks the focused push button or
// else the default push button, Escape sends WM_COMMAND IDCANCEL, Space clicks the focused button. An
// auto check box toggles and an auto radio button checks itself (and unchecks its group: the run of radio
// buttons it belongs to) before its BN_CLICKED is sent; a track bar moves its own position before it
// reports, a scroll bar leaves its position to the procedure.
INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure,
                       LPARAM initParam);
INT_PTR DialogBox(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure);
// Long work that a dialog procedure does in one go (an archive's installation) keeps the dialogs from looking
// frozen: while a DialogWork lives, the open dialogs take no input (a busy pointer shows over them), and
// Serve, called between the work's steps, lets them draw themselves again (it returns at once when it was
// called within the last few tens of milliseconds). Nothing of the window system runs meanwhile: no timer,
// no paint of the window system's windows, no message of any procedure. Works nest.
class DialogWork {
public:
    DialogWork();
    ~DialogWork();
    DialogWork(const DialogWork&) = delete;
    DialogWork& operator=(const DialogWork&) = delete;
    void Serve();
};

// Marks the dialog to end with `result` once the current message is handled. FALSE for a window that is no
// running dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);

// The control `id` of the dialog; null when it has none.
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
// The text shown while the pointer rests on control `id` (UTF-8, already in the user's language; null or
// empty: none), replacing the template's. FALSE when the dialog has no such control.
BOOL SetDlgItemTooltip(HWND dialog, int id, LPCSTR text);
// Copies at most size - 1 bytes (never splitting a UTF-8 character) and returns the bytes copied.
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and unchecks the other buttons of first ... last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

// Enabling applies to controls (a disabled control ignores the user); returns whether it was disabled.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

// Scroll bar controls (bar SB_CTL). SetScrollPos clamps into the range and returns the previous position.
BOOL SetScrollRange(HWND control, int bar, int minimum, int maximum, BOOL redraw);
BOOL GetScrollRange(HWND control, int bar, int* minimum, int* maximum);
int SetScrollPos(HWND control, int bar, int position, BOOL redraw);
int GetScrollPos(HWND control, int bar);

// Bitmaps from files: LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE) reads the image
// (BMP, TGA, JPEG, PNG; the path goes through the file layer) at its own size into a 32-bit top-down DIB
// section of the painter (Painter.h: select it into a memory context, BitBlt it, DeleteObject it). A
// width and height other than 0 resample it. Null when the file is missing or no image.
inline constexpr UINT LR_LOADFROMFILE = 0x0010;
inline constexpr UINT LR_CREATEDIBSECTION = 0x2000;
HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags);

// A window the graphics device can be created on (CreateDevice with it as the focus / device window),
// filling the control `id` (a frame) and following its size; made on the first call, destroyed after the
// dialog's WM_DESTROY (so a device released there goes first). Null when the dialog has no such control or
// the backend cannot make a native window there (the reason is known to the backend's caller: no display).
HWND GetControlDeviceWindow(HWND dialog, int id);

// The open-file dialog.
inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

struct OPENFILENAME {
    DWORD lStructSize = sizeof(OPENFILENAME);
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    // Pairs of description and pattern ("Plik (*.mp3)\0*.mp3\0"), ended by an empty description; patterns
    // may list several, separated by ';'.
    LPCSTR lpstrFilter = nullptr;
    LPSTR lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 1; // 1-based
    // In: the initial file name (a pattern such as "*.mp3" selects nothing); out: the picked path. With
    // OFN_ALLOWMULTISELECT | OFN_EXPLORER and several files: the folder, then each file name, each ended by
    // '\0', and one more '\0' at the end.
    LPSTR lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    LPSTR lpstrFileTitle = nullptr; // out: the name and extension of the (first) picked file
    DWORD nMaxFileTitle = 0;
    LPCSTR lpstrInitialDir = nullptr; // null or empty: the current folder
    LPCSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;    // out: where the file name begins in lpstrFile
    WORD nFileExtension = 0; // out: where the extension begins in lpstrFile (0 when none)
    LPCSTR lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
};

// Shows the open-file dialog modally. TRUE when the user picked a file (and it fits lpstrFile); FALSE when
// cancelled or the answer did not fit. OFN_FILEMUSTEXIST offers only existing files.
BOOL GetOpenFileName(OPENFILENAME* request);

// The colour chooser.
inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002;
inline constexpr DWORD CC_ANYCOLOR = 0x00000100;

struct CHOOSECOLOR {
    DWORD lStructSize = sizeof(CHOOSECOLOR);
    HWND hwndOwner = nullptr;
    HWND hInstance = nullptr;
    COLORREF rgbResult = 0;           // in with CC_RGBINIT: the starting colour; out: the chosen one
    COLORREF* lpCustColors = nullptr; // 16 custom colours, kept in the caller's array
    DWORD Flags = 0;
    LPARAM lCustData = 0;
};

// Shows the colour chooser modally. TRUE when the user chose a colour (in rgbResult).
BOOL ChooseColor(CHOOSECOLOR* request);
