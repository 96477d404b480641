// Window classes and windows: registration, creation of the saver's window kinds (a top-most borderless
// pop-up over a monitor rectangle, a captioned window, a child of a foreign parent window), geometry,
// visibility and the system cursor. Every window can host an OpenGL context (see sdl2/SdlWindows.h).
#pragma once

#include "platform/Messages.h"
#include "platform/WinTypes.h"

inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;

inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<std::intptr_t>(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));

inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;

// Cursor resource id for LoadCursor(nullptr, IDC_ARROW).
inline const LPCSTR IDC_ARROW = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32512));

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    LPCSTR lpszMenuName = nullptr;
    LPCSTR lpszClassName = nullptr;
};

// lParam of WM_CREATE / WM_NCCREATE points to this; lpCreateParams is CreateWindowEx's last argument.
struct CREATESTRUCT {
    LPVOID lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    LPCSTR lpszName = nullptr;
    LPCSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

// Registers a class by name (case-insensitive). Returns 0 when the name is already registered or the
// class has no name or procedure, else a non-zero atom.
ATOM RegisterClass(const WNDCLASS* windowClass);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);

// Creates a window of a registered class and sends it WM_NCCREATE and WM_CREATE (a -1 answer to WM_CREATE
// destroys it again and returns null). (x, y, width, height) is the outer rectangle in virtual-screen
// coordinates; with WS_CAPTION or WS_THICKFRAME the client area is that rectangle less the frame of
// AdjustWindowRect. The native window is made by the window backend:
// - WS_POPUP: a borderless window exactly over the rectangle, kept above others with WS_EX_TOPMOST;
// - WS_CHILD with a parent that is not one of our windows: `parent` is a foreign native window id (an X11
//   window id); the child fills the parent's client area and follows the parent's size (WM_SIZE is sent
//   when it changes); the rectangle is relative to the parent's client area;
// - otherwise a captioned top-level window (a WS_CHILD of one of our windows becomes a child of it).
// With WS_VISIBLE the window is shown at once. `parent` of a non-child window is its owner. Returns null
// when the class is unknown or the backend cannot make the window.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);

// Sends WM_DESTROY and WM_NCDESTROY, destroys owned windows first, drops its timers and queued messages.
BOOL DestroyWindow(HWND window);

// TRUE for a live window made by CreateWindowEx (foreign parent ids are not windows of ours).
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
// TRUE while nothing of the window can be seen: hidden, minimised, unmapped by the window system or fully
// covered by other windows (as far as the window system reports it; under a compositing manager a covered
// window still counts as seen). FALSE for an unknown window.
BOOL IsWindowUnseen(HWND window);

// The client rectangle (0, 0, width, height). A foreign native window id is answered too, from the
// native system. FALSE for an unknown window.
BOOL GetClientRect(HWND window, RECT* rect);
// The outer rectangle in virtual-screen coordinates.
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);

// Grows a client rectangle to the outer rectangle for the style: a nominal frame of 3 pixels on every side
// and a caption of 23 pixels for WS_CAPTION; nothing for pop-ups and children.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);

// Moves and sizes (outer rectangle) and changes the stacking: HWND_TOPMOST keeps the window above others.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Returns whether the window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL SetWindowText(HWND window, LPCSTR text);
BOOL SetForegroundWindow(HWND window);
HWND GetParent(HWND window);

LONG_PTR GetWindowLongPtr(HWND window, int index);
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value);

// The arrow cursor for (nullptr, IDC_ARROW); null for any other resource.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
// The icon resource `name` (MAKEINTRESOURCE of its id, see res/SaverIcon.h) for a window class; null when
// there is no such icon. Icons live for the whole process and are never destroyed.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
// SetCursor(nullptr) hides the system cursor over our windows, a cursor handle shows it again. Returns the
// previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
// Win32's display counter: the cursor is shown while the counter is >= 0. Returns the new counter.
int ShowCursor(BOOL show);
BOOL GetCursorPos(POINT* point);
