// The system calls behind Win32DialogSystem.h. Like Win32Gui.cpp, the only kind of file here that includes
// the system headers.
#include "platform/win32dlg/Win32DialogSystem.h"

#include "platform/win32/WindowsHeaders.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cwchar>

#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Gui.h"

namespace win32dlg {

namespace {

// Our dialog windows, whose keyboard goes through IsDialogMessage.
std::vector<HWND>& OpenDialogs()
{
    // The order is that of opening: CreateDialogWindow appends and DestroyDialogWindow erases, so
    // the last entry is the innermost dialog, which FilterDialogMessage relies on.
    static std::vector<HWND> dialogs;
    return dialogs;
}

// Above zero while the backend itself changes a control: the notifications that causes are not the user's.
int updating = 0;

// Held on the stack for the length of one change. It counts instead of setting a flag, so when
// guards nest, the end of the inner one (2 back to 1) still leaves the outer one in force. It
// covers notifications sent during the guarded calls; one that is posted arrives after the guard
// has gone.
struct Updating {
    Updating() { ++updating; }
    ~Updating() { --updating; }
    Updating(const Updating&) = delete;
    Updating& operator=(const Updating&) = delete;
};

// A Window is the handle kept as an integer, which keeps the system's types out of the header; 0
// becomes the null handle.
HWND Handle(Window window)
{
    return reinterpret_cast<HWND>(window);
}

// Null until WM_INITDIALOG has stored the pointer, and again once DestroyDialogWindow has cleared
// it, so callers must test it.
DialogEvents* EventsOf(HWND dialog)
{
    return reinterpret_cast<DialogEvents*>(::GetWindowLongPtrW(dialog, DWLP_USER));
}

// Appends the text as UTF-16 units and a terminator: "OK" becomes 0x004F, 0x004B, 0. An empty text
// is the single word 0, which a dialog template reads as an empty string.
void PutWide(std::vector<std::uint16_t>& out, const std::string& text)
{
    for (wchar_t c : win32::Widen(text)) {
        out.push_back(static_cast<std::uint16_t>(c));
    }
    out.push_back(0);
}

// Low word first, as a little-endian DWORD lies in memory: 0x80C80000 goes out as 0x0000, 0x80C8.
void PutDword(std::vector<std::uint16_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint16_t>(value & 0xFFFF));
    out.push_back(static_cast<std::uint16_t>(value >> 16));
}

// Each control entry of a dialog template must start on a four-byte boundary. The vector counts
// two-byte words, so an odd size means two bytes of padding are due; a size of 27 grows to 28.
void AlignDword(std::vector<std::uint16_t>& out)
{
    if (out.size() % 2 != 0) {
        out.push_back(0);
    }
}

// The predefined classes by their atoms, the common controls by their names.
void PutClass(std::vector<std::uint16_t>& out, ControlClass windowClass)
{
    // The word 0xFFFF tells the system that an atom follows where a class name would otherwise
    // stand.
    auto atom = [&](std::uint16_t value) {
        out.push_back(0xFFFF);
        out.push_back(value);
    };
    // Each case must write exactly one class entry, because the control's text is read from the
    // word right after it. A new ControlClass needs a case here, or the rest of the template
    // shifts.
    switch (windowClass) {
    case ControlClass::Button:
        atom(0x0080);
        break;
    case ControlClass::Static:
        atom(0x0082);
        break;
    case ControlClass::ListBox:
        atom(0x0083);
        break;
    case ControlClass::ScrollBar:
        atom(0x0084);
        break;
    case ControlClass::ComboBox:
        atom(0x0085);
        break;
    case ControlClass::TrackBar:
        PutWide(out, "msctls_trackbar32");
        break;
    case ControlClass::ListView:
        PutWide(out, "SysListView32");
        break;
    case ControlClass::Tab:
        PutWide(out, "SysTabControl32");
        break;
    }
}

// Draws a top-down 0x00RRGGBB image of width x height at (x, y).
void DrawPixels(HDC dc, const std::uint32_t* pixels, int width, int height, int x, int y)
{
    const BITMAPINFO info = win32::TopDownDibInfo(width, height);
    ::SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                        static_cast<UINT>(height), pixels, &info, DIB_RGB_COLORS);
}

// Draws a top-down 0x00RRGGBB image of width x height stretched over (0, 0, shownWidth, shownHeight).
void StretchPixels(HDC dc, const std::uint32_t* pixels, int width, int height, int shownWidth,
                   int shownHeight)
{
    // HALFTONE averages the source pixels instead of dropping or repeating them. Setting that mode
    // calls for the brush origin to be set again afterwards, so the order of these calls matters.
    const BITMAPINFO info = win32::TopDownDibInfo(width, height);
    ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    ::StretchDIBits(dc, 0, 0, shownWidth, shownHeight, 0, 0, width, height, pixels, &info, DIB_RGB_COLORS,
                    SRCCOPY);
}

// Paints one owner-drawn button. A face of exactly the button's size replaces the whole button;
// another size is centred on a standard push button; without a face only the standard button is
// drawn.
void DrawFace(DialogEvents* events, const DRAWITEMSTRUCT& item)
{
    RECT r = item.rcItem;
    int width = 0;
    int height = 0;
    const std::uint32_t* face =
        events != nullptr ? events->Face(static_cast<int>(item.CtlID), width, height) : nullptr;
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    // The pressed look of a full-size face is a shift of one pixel right and down. This path
    // returns early, so neither the system's frame nor a focus rectangle is laid over the picture.
    if (face != nullptr && width == r.right - r.left && height == r.bottom - r.top) {
        // An owner-drawn face is the whole button, as the procedure painted it.
        DrawPixels(item.hDC, face, width, height, r.left + (pushed ? 1 : 0), r.top + (pushed ? 1 : 0));
        return;
    }
    ::DrawFrameControl(item.hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0u));
    if (face != nullptr) {
        // The clip keeps a face larger than the button off its two-pixel edge, and the saved state
        // takes that clip away again. Centring happens in the shrunken rectangle: a 40 pixel face
        // on a 100 pixel button starts at 2 + (96 - 40) / 2 = 30.
        const int saved = ::SaveDC(item.hDC);
        ::InflateRect(&r, -2, -2);
        ::IntersectClipRect(item.hDC, r.left, r.top, r.right, r.bottom);
        DrawPixels(item.hDC, face, width, height, r.left + (r.right - r.left - width) / 2,
                   r.top + (r.bottom - r.top - height) / 2);
        ::RestoreDC(item.hDC, saved);
    }
    if ((item.itemState & ODS_FOCUS) != 0) {
        ::InflateRect(&r, -1, -1);
        ::DrawFocusRect(item.hDC, &r);
    }
}

// The dialog paints under its controls (a group box has no background of its own), but not over a control
// with a window inside it: the graphics device draws there, and a paint of the dialog would cover its frame.
void ExcludeDeviceWindows(HWND dialog, HDC dc)
{
    // Walks the direct children only. The clipping stays in the device context, so the caller must
    // save and restore its state around this call.
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        // A control counts as a device window when it has a child of its own; a hidden one covers
        // nothing and needs no hole in the paint.
        if (::GetWindow(child, GW_CHILD) == nullptr || ::IsWindowVisible(child) == FALSE) {
            continue;
        }
        // The window rectangle comes in screen coordinates, while clipping wants the dialog's
        // client ones. The rectangle is mapped as two points, its top left and bottom right
        // corners.
        RECT r;
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
        ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
}

// Turns the system's messages into calls on the dialog's DialogEvents. TRUE means the message was
// handled here; FALSE leaves it to the system's default dialog handling.
INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The pointer given to CreateDialogWindow arrives as lParam and is kept in the window. TRUE
    // lets the system give the focus to the first suitable control.
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        return TRUE;
    }
    // The system sends some messages before WM_INITDIALOG, and others while DestroyDialogWindow
    // takes the window down; both find no events and get the default handling.
    DialogEvents* events = EventsOf(dialog);
    if (events == nullptr) {
        return FALSE;
    }
    switch (message) {
    case WM_COMMAND:
        // The low word is the control's id, the high word its notification code. While the backend
        // is changing a control the message is still reported as handled, just not passed on.
        if (updating == 0) {
            events->Command(LOWORD(wParam), HIWORD(wParam));
        }
        return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        HWND control = reinterpret_cast<HWND>(lParam);
        // A null control means the message comes from a scroll bar belonging to the window itself,
        // not from a scroll bar or track bar control.
        if (control == nullptr || updating > 0) {
            return FALSE;
        }
        wchar_t name[32] = {};
        ::GetClassNameW(control, name, 32);
        // For a scroll bar the high word holds a position only with the thumb codes, so the
        // receiver must look at the code before using it. A track bar has already moved by now and
        // is asked for its position, which is then good for every code.
        int position = HIWORD(wParam);
        if (std::wcscmp(name, TRACKBAR_CLASSW) == 0) {
            position = static_cast<int>(::SendMessageW(control, TBM_GETPOS, 0, 0));
        }
        events->Scrolled(::GetDlgCtrlID(control), LOWORD(wParam), position);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header == nullptr || updating > 0) {
            return FALSE;
        }
        const int id = static_cast<int>(header->idFrom);
        // This notification comes after the tab has changed, so the current selection read here is
        // the new one.
        if (header->code == TCN_SELCHANGE) {
            events->Selected(id, static_cast<int>(::SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
        } else if (header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // A list view reports each change of an item's state. Moving from row 2 to row 5 gives
            // one notification where row 2 loses the selected bit and one where row 5 gains it;
            // only the gain passes, so Selected is called for row 5 alone.
            if ((change->uChanged & LVIF_STATE) != 0 && (change->uNewState & LVIS_SELECTED) != 0 &&
                (change->uOldState & LVIS_SELECTED) == 0) {
                events->Selected(id, change->iItem);
            }
        }
        return FALSE;
    }
    case WM_CLOSE:
        // The window stays open here; returning TRUE keeps the default handling from turning the
        // close into a cancel command. Whoever implements Closed decides when DestroyDialogWindow
        // runs.
        events->Closed();
        return TRUE;
    case WM_DRAWITEM:
        DrawFace(events, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // Saved because ExcludeDeviceWindows narrows the clip region of a context that belongs to
        // the caller of this message.
        const int saved = ::SaveDC(dc);
        ExcludeDeviceWindows(dialog, dc);
        RECT client;
        ::GetClientRect(dialog, &client);
        ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
        int width = 0;
        int height = 0;
        if (const std::uint32_t* background = events->Background(width, height)) {
            // The procedure paints for the template's client area; where the texts grew the dialog, the
            // picture grows with it, so no part of the dialog is left unpainted beside or below it.
            const int shownWidth = std::max<int>(width, client.right);
            const int shownHeight = std::max<int>(height, client.bottom);
            if (shownWidth == width && shownHeight == height) {
                DrawPixels(dc, background, width, height, 0, 0);
            } else {
                StretchPixels(dc, background, width, height, shownWidth, shownHeight);
            }
        }
        ::RestoreDC(dc, saved);
        ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
        // The return value of a dialog procedure only says that the message was handled. The real
        // answer is the message result set just before, where 1 tells the system the background is
        // already erased.
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Gives the dialog's one tooltip window, creating it at first use and keeping it as a window
// property. DestroyDialogWindow looks the property up by the same name, so the two strings must
// stay equal. Null when the window can't be created.
HWND TooltipOf(HWND dialog)
{
    static constexpr wchar_t kProperty[] = L"AquariumTooltip";
    auto tip = static_cast<HWND>(::GetPropW(dialog, kProperty));
    if (tip == nullptr) {
        tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
        // Setting a maximum width is what makes a tooltip wrap; without it a long text is one
        // line. A failed creation stores nothing, so the next call tries again.
        if (tip != nullptr) {
            ::SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 400);
            ::SetPropW(dialog, kProperty, tip);
        }
    }
    return tip;
}

// Paths leave this file as narrow strings with forward slashes; Backslashed does the reverse for
// paths handed to the system's file dialog.
std::string Slashed(std::wstring_view path)
{
    std::string out = win32::Narrow(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::wstring Backslashed(const std::string& path)
{
    std::wstring out = win32::Widen(path);
    std::replace(out.begin(), out.end(), L'/', L'\\');
    return out;
}

// The keyboard of a message for one of our dialogs or its controls, through IsDialogMessage; false when the
// message is for no dialog of ours or the system left it alone.
bool FilterDialogMessage(void* raw)
{
    auto* message = static_cast<MSG*>(raw);
    // The innermost dialog (the last opened) is the one the user works in.
    const std::vector<HWND> open = OpenDialogs();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (message->hwnd == *it || ::IsChild(*it, message->hwnd) != FALSE) {
            // The system's call translates and dispatches the message itself when it takes it, so
            // a caller that gets true must not dispatch it again.
            return ::IsDialogMessageW(*it, message) != FALSE;
        }
    }
    return false;
}

} // namespace

// Runs the registration once, on the first call, and remembers the answer: a failure is remembered
// too, and CreateDialogWindow then returns 0 each time.
bool InitialiseControls()
{
    static const bool done = [] {
        INITCOMMONCONTROLSEX controls{};
        controls.dwSize = sizeof(controls);
        controls.dwICC = ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES;
        return ::InitCommonControlsEx(&controls) != FALSE;
    }();
    return done;
}

// Writes the in-memory dialog template as 16-bit words in the order the system reads them: styles,
// control count, place, menu, class, title, font, then the controls. The entries have no names or
// offsets, so a field left out or moved spoils all that follow.
std::vector<std::uint16_t> BuildTemplate(const DialogSpec& spec)
{
    std::vector<std::uint16_t> out;
    // DS_SETFONT promises the point size and font name written after the title; the flag and those
    // two fields go together. WS_VISIBLE is absent, so the dialog starts hidden and can be filled
    // and placed before ShowWindowNow shows it.
    const DWORD dialogStyle =
        WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME | DS_CENTER | (spec.closeBox ? WS_SYSMENU : 0u);
    PutDword(out, dialogStyle);
    PutDword(out, 0);
    // The count is a 16-bit field. The loop below uses the same capped number, so the entries
    // written match the count announced.
    const std::size_t count = std::min<std::size_t>(spec.controls.size(), 0xFFFF);
    out.push_back(static_cast<std::uint16_t>(count));
    out.push_back(0); // x and y: the backend places the window itself
    out.push_back(0);
    // Sizes here and in the control entries are dialog units, which the system scales by the
    // dialog's font; the placing functions further down work in pixels.
    out.push_back(static_cast<std::uint16_t>(spec.cx));
    out.push_back(static_cast<std::uint16_t>(spec.cy));
    out.push_back(0); // no menu
    out.push_back(0); // the dialog class
    PutWide(out, spec.title);
    out.push_back(static_cast<std::uint16_t>(spec.pointSize));
    PutWide(out, spec.font);
    for (std::size_t i = 0; i < count; ++i) {
        const ControlSpec& c = spec.controls[i];
        // The padding goes before each entry, since the texts of the previous one can end on an
        // odd word.
        AlignDword(out);
        PutDword(out, WS_CHILD | c.style);
        PutDword(out, 0);
        out.push_back(static_cast<std::uint16_t>(c.x));
        out.push_back(static_cast<std::uint16_t>(c.y));
        out.push_back(static_cast<std::uint16_t>(c.cx));
        out.push_back(static_cast<std::uint16_t>(c.cy));
        out.push_back(static_cast<std::uint16_t>(c.id));
        PutClass(out, c.windowClass);
        PutWide(out, c.text);
        out.push_back(0); // no creation data
    }
    return out;
}

// Creates a modeless, hidden dialog and returns 0 on failure. Only the pointer to events is kept,
// so the object must live until DestroyDialogWindow. WM_INITDIALOG runs inside this call, before
// the dialog is in the open list.
Window CreateDialogWindow(const DialogSpec& spec, Window owner, DialogEvents* events)
{
    if (!InitialiseControls()) {
        return 0;
    }
    const std::vector<std::uint16_t> data = BuildTemplate(spec);
    HWND dialog = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr),
                                               reinterpret_cast<LPCDLGTEMPLATEW>(data.data()), Handle(owner),
                                               DialogProcedure, reinterpret_cast<LPARAM>(events));
    if (dialog != nullptr) {
        // The window system's own pumping, which runs while a dialog's procedure works, hands our dialogs'
        // keyboard to the system's dialog handling too.
        win32::SetMessageFilter(FilterDialogMessage);
        OpenDialogs().push_back(dialog);
    }
    return reinterpret_cast<Window>(dialog);
}

// The order matters: the dialog first leaves the list, so the keyboard filter no longer finds it,
// then its tooltip goes while the property can still be read, then the events pointer is cleared
// so that the messages sent during destruction reach no DialogEvents.
void DestroyDialogWindow(Window dialog)
{
    auto& open = OpenDialogs();
    open.erase(std::remove(open.begin(), open.end(), Handle(dialog)), open.end());
    if (HWND tip = static_cast<HWND>(::RemovePropW(Handle(dialog), L"AquariumTooltip"))) {
        ::DestroyWindow(tip);
    }
    ::SetWindowLongPtrW(Handle(dialog), DWLP_USER, 0);
    ::DestroyWindow(Handle(dialog));
}

Window ControlWindow(Window dialog, int id)
{
    return reinterpret_cast<Window>(::GetDlgItem(Handle(dialog), id));
}

void ShowWindowNow(Window window, bool visible)
{
    const Updating guard;
    ::ShowWindow(Handle(window), visible ? SW_SHOW : SW_HIDE);
}

void EnableNow(Window window, bool enabled)
{
    const Updating guard;
    ::EnableWindow(Handle(window), enabled ? TRUE : FALSE);
}

// Gives the control's edges in pixels of the dialog's client area, the same coordinates
// PlaceControl takes. On failure place is left as it was.
bool ControlPlace(Window dialog, Window control, Rect& place)
{
    RECT r;
    if (::GetWindowRect(Handle(control), &r) == FALSE) {
        return false;
    }
    ::MapWindowPoints(HWND_DESKTOP, Handle(dialog), reinterpret_cast<POINT*>(&r), 2);
    place = {r.left, r.top, r.right, r.bottom};
    return true;
}

void PlaceControl(Window control, const Rect& place)
{
    const Updating guard;
    // Starts as an empty rectangle, so if the query fails, a place with any size still counts as a
    // new size.
    RECT now{};
    ::GetWindowRect(Handle(control), &now);
    // A combo box's window height is that of its open list: one only moved keeps it.
    const bool sized =
        now.right - now.left != place.right - place.left || now.bottom - now.top != place.bottom - place.top;
    ::SetWindowPos(Handle(control), nullptr, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE | (sized ? 0u : SWP_NOSIZE));
    // A group box and a static paint only what they were told changed.
    ::InvalidateRect(Handle(control), nullptr, TRUE);
}

// Unlike ControlPlace, this gives screen coordinates.
bool WindowPlace(Window window, Rect& place)
{
    RECT r;
    if (::GetWindowRect(Handle(window), &r) == FALSE) {
        return false;
    }
    place = {r.left, r.top, r.right, r.bottom};
    return true;
}

// Width and height are those of the client area; the frame and caption are added from the window's
// own styles. The centre is in screen coordinates.
void PlaceDialog(Window dialog, int width, int height, int centreX, int centreY)
{
    HWND window = Handle(dialog);
    RECT outer{0, 0, width, height};
    ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongW(window, GWL_EXSTYLE)));
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = outer.bottom - outer.top;
    // With a client of 300 x 200 and a frame making it 306 x 228, a centre of (500, 400) puts the
    // corner at (347, 286).
    int x = centreX - outerWidth / 2;
    int y = centreY - outerHeight / 2;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (::GetMonitorInfoW(::MonitorFromPoint(POINT{centreX, centreY}, MONITOR_DEFAULTTONEAREST), &monitor) !=
        FALSE) {
        const RECT& work = monitor.rcWork;
        // The right and bottom limits are applied first and the left and top last, so a dialog
        // larger than the work area keeps its top left corner in sight: a 1200 wide dialog on a
        // 1000 wide area gives min(x, -200), then 0.
        x = std::max<int>(work.left, std::min<int>(x, work.right - outerWidth));
        y = std::max<int>(work.top, std::min<int>(y, work.bottom - outerHeight));
    }
    ::SetWindowPos(window, nullptr, x, y, outerWidth, outerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Measures the text in the control's own font. False means no device context was available, and
// width and height are then unwritten.
bool MeasureText(Window control, const std::string& text, int wrapWidth, int& width, int& height)
{
    HWND window = Handle(control);
    HDC dc = ::GetDC(window);
    if (dc == nullptr) {
        return false;
    }
    HGDIOBJ old = nullptr;
    // A fresh device context carries the system's default font, not the control's, so the
    // control's font has to be selected; a control that reports none is measured with the default.
    if (auto font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0))) {
        old = ::SelectObject(dc, font);
    }
    std::wstring shown;
    const std::wstring wide = win32::Widen(text);
    // Drops the mnemonic marks, which the plain measuring call would count as characters: "&Save
    // && go" is measured as "Save & go". A lone mark at the very end is kept.
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == L'&' && i + 1 < wide.size()) {
            ++i;
        }
        shown.push_back(wide[i]);
    }
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
    width = extent.cx;
    height = extent.cy;
    // Wrapping changes only the height; width stays that of the text on one line. The original
    // text is passed here because this call interprets the mnemonic marks itself.
    if (wrapWidth > 0) {
        // As a static control wraps its text.
        RECT r{0, 0, wrapWidth, 0};
        ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r,
                    DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP);
        height = r.bottom - r.top;
    }
    // The font belongs to the control, so it is taken out of the context before the context is
    // given back.
    if (old != nullptr) {
        ::SelectObject(dc, old);
    }
    ::ReleaseDC(window, dc);
    return true;
}

// The pixels a control needs beside its text, to be added to the width from MeasureText. With an
// edge of 2, a focus border of 1 and an average character of 6, a push button needs 4 + 2 + 6 = 12
// and a group caption 12 + 2 = 14.
int TextFrameWidth(Window control, TextFrame frame)
{
    HWND window = Handle(control);
    HDC dc = ::GetDC(window);
    // Zeroed so that without a device context the character width counts as 0 and only the
    // system's fixed widths remain.
    TEXTMETRICW metrics{};
    if (dc != nullptr) {
        HGDIOBJ old = nullptr;
        if (auto font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0))) {
            old = ::SelectObject(dc, font);
        }
        ::GetTextMetricsW(dc, &metrics);
        if (old != nullptr) {
            ::SelectObject(dc, old);
        }
        ::ReleaseDC(window, dc);
    }
    const int character = static_cast<int>(metrics.tmAveCharWidth);
    const int focus = 2 * ::GetSystemMetrics(SM_CXFOCUSBORDER);
    switch (frame) {
    case TextFrame::Label:
        return 0;
    case TextFrame::PushButton:
        // The raised edge on both sides and half a character of air inside it.
        return 2 * ::GetSystemMetrics(SM_CXEDGE) + focus + character;
    case TextFrame::CheckMark:
        // The box or circle is as wide as a menu's check mark; the text follows it half a character on and
        // keeps as much clear at its end.
        return ::GetSystemMetrics(SM_CXMENUCHECK) + character + focus;
    case TextFrame::GroupCaption:
        // The caption starts a character in from the frame's line and keeps as much clear at its end.
        return 2 * character + focus;
    }
    return 0;
}

// The height of a line depends on the font and not on the letters, so one character is enough.
// Returns 0 when measuring fails.
int LineHeight(Window control)
{
    int width = 0;
    int height = 0;
    return MeasureText(control, "X", 0, width, height) ? height : 0;
}

void SetText(Window window, const std::string& text)
{
    const Updating guard;
    ::SetWindowTextW(Handle(window), win32::Widen(text).c_str());
}

// The value goes to the button as it is: 0 clears it, 1 checks it and 2 is the undetermined state
// of a three-state button.
void SetCheck(Window button, unsigned check)
{
    const Updating guard;
    ::SendMessageW(Handle(button), BM_SETCHECK, check, 0);
}

// The range goes first because the control limits the position to the range in force: moving from
// 0..100 to 0..500 with position 300 would otherwise stop at 100. Only the last message asks for a
// redraw.
void SetTrackBar(Window control, int minimum, int maximum, int position)
{
    const Updating guard;
    ::SendMessageW(Handle(control), TBM_SETRANGEMIN, FALSE, minimum);
    ::SendMessageW(Handle(control), TBM_SETRANGEMAX, FALSE, maximum);
    ::SendMessageW(Handle(control), TBM_SETPOS, TRUE, position);
}

// Range before position and one redraw at the end, for the same reason as in SetTrackBar.
void SetScrollBar(Window control, int minimum, int maximum, int position)
{
    const Updating guard;
    ::SetScrollRange(Handle(control), SB_CTL, minimum, maximum, FALSE);
    ::SetScrollPos(Handle(control), SB_CTL, position, TRUE);
}

// Replaces the whole list. Emptying it also drops the selection, so the selection is set last; -1
// leaves nothing selected.
void SetComboItems(Window control, const std::vector<std::string>& items, int selection)
{
    const Updating guard;
    HWND combo = Handle(control);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) {
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::Widen(item).c_str()));
    }
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

void SetListBoxItems(Window control, const std::vector<std::string>& items, int selection)
{
    const Updating guard;
    HWND list = Handle(control);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) {
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::Widen(item).c_str()));
    }
    ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

// With an unchanged number of tabs the texts are replaced in place, which avoids tearing down and
// rebuilding the tabs; only another number rebuilds them.
void SetTabItems(Window control, const std::vector<std::string>& items, int selection)
{
    const Updating guard;
    HWND tabs = Handle(control);
    if (static_cast<std::size_t>(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) != items.size()) {
        ::SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0);
        for (std::size_t i = 0; i < items.size(); ++i) {
            // A named, writable string, because the item structure takes a non-const pointer that
            // must stay valid until the message returns.
            std::wstring text = win32::Widen(items[i]);
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text.data();
            ::SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        }
    } else {
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::wstring text = win32::Widen(items[i]);
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text.data();
            ::SendMessageW(tabs, TCM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
        }
    }
    ::SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

// Refills the rows at each call, but rebuilds the columns only when their number differs;
// otherwise the headings and the widths, including those the user has dragged, stay. The guard
// keeps the resulting item changes from reaching Selected.
void SetListView(Window control, const std::vector<std::pair<std::string, int>>& columns,
                 const std::vector<std::string>& rows, int selection)
{
    const Updating guard;
    HWND list = Handle(control);
    HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int shown =
        header != nullptr ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    if (shown != static_cast<int>(columns.size())) {
        // From the last to the first, so that deleting one column does not renumber those still to
        // go.
        for (int i = shown - 1; i >= 0; --i) {
            ::SendMessageW(list, LVM_DELETECOLUMN, static_cast<WPARAM>(i), 0);
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            std::wstring text = win32::Widen(columns[i].first);
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
            column.cx = columns[i].second;
            column.pszText = text.data();
            column.iSubItem = static_cast<int>(i);
            ::SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
        }
    }
    ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::wstring text = win32::Widen(rows[i]);
        LVITEMW item{};
        // Each row supplies the text of the first column only; the insert message takes its place
        // from iItem.
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = text.data();
        ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // The check is more than a bounds test: an index of -1 in this message means all items, so
    // passing "no selection" through would address every row.
    if (selection >= 0 && selection < static_cast<int>(rows.size())) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(selection),
                       reinterpret_cast<LPARAM>(&state));
    }
}

// Gives -1 when nothing is selected, as ListBoxSelection does.
int ComboSelection(Window control)
{
    return static_cast<int>(::SendMessageW(Handle(control), CB_GETCURSEL, 0, 0));
}

int ListBoxSelection(Window control)
{
    return static_cast<int>(::SendMessageW(Handle(control), LB_GETCURSEL, 0, 0));
}

void SetTooltip(Window dialog, Window control, const std::string& text)
{
    HWND tip = TooltipOf(Handle(dialog));
    if (tip == nullptr) {
        return;
    }
    // Must outlive the add message below, which is handed a pointer into it.
    std::wstring wide = win32::Widen(text);
    TTTOOLINFOW info{};
    // The size of the structure without its newest field, which older versions of the common
    // controls accept as well; they refuse a size they don't know.
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    // The tool is named by the control's window handle instead of a number, and the tooltip
    // watches the control's mouse messages itself, so nothing has to be relayed. The tool is
    // deleted before it is added, so a second call replaces the text, and an empty text just
    // removes the tip.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = Handle(dialog);
    info.uId = control;
    ::SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    if (!wide.empty()) {
        info.lpszText = wide.data();
        ::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }
}

// Only marks the window as needing paint; the drawing comes when messages are next dispatched. For
// a dialog the erase asks DialogEvents for its Background again.
void Repaint(Window window)
{
    ::InvalidateRect(Handle(window), nullptr, TRUE);
}

bool ClientSize(Window window, int& width, int& height)
{
    RECT r;
    if (::GetClientRect(Handle(window), &r) == FALSE) {
        return false;
    }
    width = r.right - r.left;
    height = r.bottom - r.top;
    return true;
}

// Empties the queue without waiting. It takes the messages of all windows of this thread, not just
// the dialogs, so the others are translated and dispatched here too.
void DispatchDialogMessages()
{
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
        if (message.message == WM_QUIT) {
            continue; // the layer has its own WM_QUIT
        }
        if (!FilterDialogMessage(&message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

// Returns at the first input or after the timeout; -1 becomes the system's infinite wait.
// MWMO_INPUTAVAILABLE makes it return for input already seen but still queued, where a plain wait
// would sleep on.
void WaitForInput(int timeoutMs)
{
    ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(timeoutMs), QS_ALLINPUT,
                                  MWMO_INPUTAVAILABLE);
}

// Blocks until the user answers. False covers both a cancelled and a failed dialog, and picked
// then keeps its old content.
bool OpenFiles(const OpenRequest& request, std::vector<std::string>& picked)
{
    // The system wants description and pattern pairs, each ended by a terminator, and one more at
    // the end of the list: "Text" with "*.txt" becomes Text\0*.txt\0\0.
    std::wstring filter;
    for (const auto& [description, patterns] : request.filters) {
        filter += win32::Widen(description);
        filter.push_back(L'\0');
        filter += win32::Widen(patterns);
        filter.push_back(L'\0');
    }
    filter.push_back(L'\0');
    // One buffer serves both ways: it carries the suggested name in and the answer out. With
    // several files it must hold the folder and all names, and the dialog fails when they don't
    // fit.
    std::vector<wchar_t> file(32768, L'\0');
    const std::wstring initialName = Backslashed(request.initialName);
    // Cut one short of the buffer, so that at least one terminator remains.
    std::copy_n(initialName.begin(), std::min(initialName.size(), file.size() - 1), file.begin());
    const std::wstring folder = Backslashed(request.initialFolder);
    const std::wstring title = win32::Widen(request.title);
    OPENFILENAMEW ask{};
    ask.lStructSize = sizeof(ask);
    ask.hwndOwner = Handle(request.owner);
    ask.lpstrFilter = request.filters.empty() ? nullptr : filter.c_str();
    // The request counts filters from 0, the system from 1.
    ask.nFilterIndex = static_cast<DWORD>(request.filterIndex + 1);
    ask.lpstrFile = file.data();
    ask.nMaxFile = static_cast<DWORD>(file.size());
    ask.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ask.lpstrTitle = title.empty() ? nullptr : title.c_str();
    // OFN_EXPLORER matters with several files: it is what makes the names come back separated by
    // terminators, as the loop below reads them.
    ask.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                (request.mustExist ? OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST : 0u) |
                (request.multiple ? OFN_ALLOWMULTISELECT : 0u);
    if (::GetOpenFileNameW(&ask) == FALSE) {
        return false;
    }
    picked.clear();
    const std::wstring first(file.data());
    // One file comes back as a full path, so the name's offset lies inside it: 8 of 13 characters
    // in C:\pics\a.png. Several come back as the folder and then the names, so the offset lies
    // past the folder's end: 8 against the 7 of C:\pics.
    if (request.multiple && ask.nFileOffset > first.size()) {
        // The folder, then each name, each ended by a terminator.
        for (const wchar_t* name = file.data() + first.size() + 1; *name != L'\0';
             name += std::wcslen(name) + 1) {
            picked.push_back(Slashed(first + L"\\" + name));
        }
    } else {
        picked.push_back(Slashed(first));
    }
    return !picked.empty();
}

// The colours pass through unconverted in the system's COLORREF order, 0x00BBGGRR, so pure red is
// 0x000000FF. The images drawn in this file use 0x00RRGGBB instead.
bool PickColour(Window owner, std::uint32_t initial, bool fullOpen, std::array<std::uint32_t, 16>& custom,
                std::uint32_t& chosen)
{
    COLORREF colours[16];
    std::copy(custom.begin(), custom.end(), colours);
    CHOOSECOLORW ask{};
    ask.lStructSize = sizeof(ask);
    ask.hwndOwner = Handle(owner);
    ask.rgbResult = initial;
    ask.lpCustColors = colours;
    ask.Flags = CC_RGBINIT | CC_ANYCOLOR | (fullOpen ? CC_FULLOPEN : 0u);
    const bool ok = ::ChooseColorW(&ask) != FALSE;
    // Copied back even after a cancel, so custom colours the user defined are kept; chosen changes
    // only on OK.
    std::copy(colours, colours + 16, custom.begin());
    if (ok) {
        chosen = ask.rgbResult;
    }
    return ok;
}

void ShowBox(Window owner, const std::string& text, const std::string& caption, int icon)
{
    static constexpr UINT kIcons[] = {0, MB_ICONERROR, MB_ICONWARNING, MB_ICONINFORMATION, MB_ICONQUESTION};
    // The icon is an index into the table and is clamped to it: -2 shows no icon, 7 the question
    // mark.
    const UINT flags = MB_OK | kIcons[std::clamp(icon, 0, 4)];
    ::MessageBoxW(Handle(owner), win32::Widen(text).c_str(), win32::Widen(caption).c_str(), flags);
}

} // namespace win32dlg
