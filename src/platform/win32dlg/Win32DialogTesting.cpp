// The system calls behind Win32DialogTesting.h. The measures are the system's own, taken independently of
// the backend's layout: DrawText of each control's window text in its font, the check mark's and borders'
// system metrics, MapDialogRect for the template's places.
#include "platform/win32dlg/Win32DialogTesting.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "platform/win32/Win32Api.h"

namespace {

HWND Handle(std::uintptr_t window)
{
    return reinterpret_cast<HWND>(window);
}

// The buffer holds 63 characters and a terminator. It starts zeroed, so a failed call gives an
// empty name.
std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

// The buffer gets one extra place because GetWindowTextW writes a terminator. The call returns the
// characters copied without it, and the resize cuts the string to that: for "OK" the buffer is 3
// long and the result 2.
std::wstring TextOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The text as the control draws it: one line, or wrapped at `wrapWidth` when it is above 0.
SIZE DrawnTextSize(HWND control, const std::wstring& text, int wrapWidth)
{
    // A window's common DC comes with the system's default font, so the control's own font must be
    // selected for the measure to match what it draws. The old font goes back in before the DC is
    // released.
    HDC dc = ::GetDC(control);
    const HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    // With DT_CALCRECT nothing is drawn; DrawText only adjusts the rectangle. When wrapping, its
    // right edge is the width to break at.
    RECT r{0, 0, wrapWidth, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                DT_CALCRECT | (wrapWidth > 0 ? DT_WORDBREAK | DT_EXPANDTABS : DT_SINGLELINE));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return SIZE{r.right - r.left, std::max<LONG>(r.bottom - r.top, metrics.tmHeight)};
}

// GetWindowRect answers in screen coordinates. MapWindowPoints treats the RECT as two points, its
// corners, and moves both into the dialog's client area.
TestRect PlaceIn(HWND dialog, HWND control)
{
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
    return TestRect{r.left, r.top, r.right, r.bottom};
}

// A tooltip is a popup owned by the dialog, not a child of it, so the walk over child windows
// can't find it. This searches the top-level windows of the dialog's thread instead; the result is
// null when none matches.
HWND TooltipOf(HWND dialog)
{
    struct Search {
        HWND owner;
        HWND found;
    } search{dialog, nullptr};
    ::EnumThreadWindows(
        ::GetWindowThreadProcessId(dialog, nullptr),
        [](HWND window, LPARAM data) -> BOOL {
            // The lambda captures nothing, as a system callback must, so the search state travels
            // through the LPARAM.
            auto* s = reinterpret_cast<Search*>(data);
            if (::GetWindow(window, GW_OWNER) == s->owner && ClassOf(window) == TOOLTIPS_CLASSW) {
                s->found = window;
                // FALSE ends the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The tooltip control knows a tool by the pair of window and id, so both must match how it was
// added. For an unknown tool the zeroed buffer stays empty, and so does the result.
std::string ToolText(HWND tip, HWND dialog, UINT_PTR tool)
{
    wchar_t buffer[512] = {};
    TTTOOLINFOW info{};
    // This size ends before the structure's last member, which comctl32 versions below 6 don't
    // accept.
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = dialog;
    info.uId = tool;
    info.lpszText = buffer;
    ::SendMessageW(tip, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&info));
    return win32::Narrow(buffer);
}

} // namespace

std::vector<SystemControl> MeasureSystemControls(std::uintptr_t dialog)
{
    std::vector<SystemControl> controls;
    HWND window = Handle(dialog);
    const int edge = ::GetSystemMetrics(SM_CXEDGE);
    const int focus = ::GetSystemMetrics(SM_CXFOCUSBORDER);
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        SystemControl c;
        c.id = ::GetDlgCtrlID(child);
        const std::wstring className = ClassOf(child);
        c.className = win32::Narrow(className);
        // IsWindowVisible also looks at the parents, so in a hidden dialog every control counts as
        // not visible.
        c.visible = ::IsWindowVisible(child) != FALSE;
        const std::wstring text = TextOf(child);
        c.text = win32::Narrow(text);
        c.place = PlaceIn(window, child);
        RECT client{};
        ::GetClientRect(child, &client);
        c.client = TestRect{client.left, client.top, client.right, client.bottom};
        const auto style = static_cast<DWORD>(::GetWindowLongW(child, GWL_STYLE));
        const bool button = ::lstrcmpiW(className.c_str(), L"Button") == 0;
        const bool label = ::lstrcmpiW(className.c_str(), L"Static") == 0;
        // The type bits form one number, not separate flags, so they are masked out and compared
        // whole: BS_OWNERDRAW (0xB) contains the bits of BS_AUTOCHECKBOX (0x3).
        const DWORD buttonType = style & BS_TYPEMASK;
        const DWORD staticType = style & SS_TYPEMASK;
        c.holds = (button && buttonType == BS_GROUPBOX) || (label && staticType == SS_ETCHEDFRAME) ||
                  className == WC_TABCONTROLW;
        const bool textButton = button && buttonType != BS_OWNERDRAW;
        const bool textLabel = label && staticType == SS_LEFT && (style & SS_ENDELLIPSIS) == 0;
        c.showsText = (textButton || textLabel) && !text.empty();
        if (c.showsText) {
            const SIZE line = DrawnTextSize(child, text, 0);
            // A label at least two lines high wraps its text at its width; every other control keeps it on
            // one line.
            const bool wraps = textLabel && c.client.Height() >= 2 * line.cy;
            c.neededWidth = wraps ? 0 : line.cx;
            c.neededHeight = wraps ? DrawnTextSize(child, text, c.client.Width()).cy : line.cy;
            if (textButton) {
                switch (buttonType) {
                case BS_CHECKBOX:
                case BS_AUTOCHECKBOX:
                case BS_RADIOBUTTON:
                case BS_AUTORADIOBUTTON:
                    // The box or circle, then the text inside its focus rectangle.
                    c.neededWidth += ::GetSystemMetrics(SM_CXMENUCHECK) + 2 * focus;
                    break;
                case BS_GROUPBOX:
                    // The caption breaks the frame's top line, which shows on both sides of it.
                    c.neededWidth += 2 * edge;
                    break;
                default:
                    // A border and a focus rectangle on both sides: with an edge of 2 and a focus
                    // border of 1, a 40 pixel text needs 46.
                    c.neededWidth += 2 * edge + 2 * focus;
                    break;
                }
            }
        }
        controls.push_back(c);
    }
    return controls;
}

// Rounding makes this differ from mapping the far edge. With a base unit 6 pixels wide, x = 1 and
// cx = 1 each map to 2 (1.5 rounded), so the right edge is 4, while mapping 2 units at once gives
// 3.
TestRect MapTemplateRect(std::uintptr_t dialog, int x, int y, int cx, int cy)
{
    // As the system makes a template's control: its place and its size mapped each on its own.
    RECT place{x, y, cx, cy};
    ::MapDialogRect(Handle(dialog), &place);
    return TestRect{place.left, place.top, place.left + place.right, place.top + place.bottom};
}

// On false the outputs may be partly filled: the window and client size are set before the monitor
// is asked.
bool SystemDialogPlace(std::uintptr_t dialog, TestRect& window, int& clientWidth, int& clientHeight,
                       TestRect& workArea)
{
    RECT outer{};
    RECT client{};
    if (::GetWindowRect(Handle(dialog), &outer) == FALSE ||
        ::GetClientRect(Handle(dialog), &client) == FALSE) {
        return false;
    }
    window = TestRect{outer.left, outer.top, outer.right, outer.bottom};
    // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
    clientWidth = client.right;
    clientHeight = client.bottom;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (::GetMonitorInfoW(::MonitorFromWindow(Handle(dialog), MONITOR_DEFAULTTONEAREST), &monitor) == FALSE) {
        return false;
    }
    workArea = TestRect{monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right, monitor.rcWork.bottom};
    return true;
}

std::string SystemTooltipText(std::uintptr_t dialog, int id)
{
    HWND tip = TooltipOf(Handle(dialog));
    HWND control = ::GetDlgItem(Handle(dialog), id);
    if (tip == nullptr || control == nullptr) {
        return {};
    }
    // The tool's id is the control's window handle, not its dialog id. The tooltip need not be
    // showing for this.
    return ToolText(tip, Handle(dialog), reinterpret_cast<UINT_PTR>(control));
}

std::string ShownTooltipText(std::uintptr_t dialog)
{
    HWND tip = TooltipOf(Handle(dialog));
    if (tip == nullptr || ::IsWindowVisible(tip) == FALSE) {
        return {};
    }
    // This first query only identifies the current tool, as no text buffer is given; ToolText then
    // fetches the text by that window and id.
    TTTOOLINFOW current{};
    current.cbSize = TTTOOLINFOW_V2_SIZE;
    if (::SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&current)) == 0) {
        return {};
    }
    return ToolText(tip, current.hwnd, current.uId);
}

bool MovePointerOverControl(std::uintptr_t dialog, int id)
{
    RECT r{};
    HWND control = ::GetDlgItem(Handle(dialog), id);
    if (control == nullptr || ::GetWindowRect(control, &r) == FALSE) {
        return false;
    }
    // Absolute input runs from 0 to 65535 over the primary screen.
    INPUT move{};
    move.type = INPUT_MOUSE;
    // Dividing by the last pixel's index makes that pixel map to 65535: on a screen 1920 wide, x =
    // 1919 gives 65535 and x = 960 gives 32785.
    move.mi.dx = MulDiv((r.left + r.right) / 2, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
    move.mi.dy = MulDiv((r.top + r.bottom) / 2, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    // True means the system accepted the event. The move arrives through the input queue, so a
    // tooltip can only react once the dialog's thread dispatches its messages.
    return ::SendInput(1, &move, sizeof(move)) == 1;
}
