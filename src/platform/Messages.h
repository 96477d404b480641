// The window message queue: standard WM_* numbers with their wParam/lParam packing, posting, peeking,
// waiting, dispatching to window procedures, timers and paint requests. One thread (the saver's) pumps it;
// PostMessage may also be called from other threads.
#pragma once

#include "platform/WinTypes.h"

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSELAST = 0x020A;
inline constexpr UINT WM_POWERBROADCAST = 0x0218;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// wParam of WM_SYSCOMMAND (the low four bits are used by the system and must be masked off).
inline constexpr WPARAM SC_SIZE = 0xF000;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_NEXTWINDOW = 0xF040;
inline constexpr WPARAM SC_PREVWINDOW = 0xF050;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_SCREENSAVE = 0xF140;
inline constexpr WPARAM SC_MONITORPOWER = 0xF170;

// wParam of WM_POWERBROADCAST.
inline constexpr WPARAM PBT_APMQUERYSUSPEND = 0;
inline constexpr WPARAM PBT_APMSUSPEND = 4;

// wParam of WM_SIZE.
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

// Flags of PeekMessage.
inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

// wParam of the mouse messages: the buttons and modifier keys held.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// Low word of lParam of WM_SETCURSOR.
inline constexpr WORD HTCLIENT = 1;

// Virtual-key codes (wParam of WM_KEYDOWN / WM_KEYUP). Letters and digits are their upper-case ASCII codes.
inline constexpr WPARAM VK_LBUTTON = 0x01;
inline constexpr WPARAM VK_RBUTTON = 0x02;
inline constexpr WPARAM VK_MBUTTON = 0x04;
inline constexpr WPARAM VK_BACK = 0x08;
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_SHIFT = 0x10;
inline constexpr WPARAM VK_CONTROL = 0x11;
inline constexpr WPARAM VK_MENU = 0x12;
inline constexpr WPARAM VK_PAUSE = 0x13;
inline constexpr WPARAM VK_CAPITAL = 0x14;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_SPACE = 0x20;
inline constexpr WPARAM VK_PRIOR = 0x21;
inline constexpr WPARAM VK_NEXT = 0x22;
inline constexpr WPARAM VK_END = 0x23;
inline constexpr WPARAM VK_HOME = 0x24;
inline constexpr WPARAM VK_LEFT = 0x25;
inline constexpr WPARAM VK_UP = 0x26;
inline constexpr WPARAM VK_RIGHT = 0x27;
inline constexpr WPARAM VK_DOWN = 0x28;
inline constexpr WPARAM VK_SNAPSHOT = 0x2C;
inline constexpr WPARAM VK_INSERT = 0x2D;
inline constexpr WPARAM VK_DELETE = 0x2E;
inline constexpr WPARAM VK_LWIN = 0x5B;
inline constexpr WPARAM VK_RWIN = 0x5C;
inline constexpr WPARAM VK_NUMPAD0 = 0x60;
inline constexpr WPARAM VK_MULTIPLY = 0x6A;
inline constexpr WPARAM VK_ADD = 0x6B;
inline constexpr WPARAM VK_SUBTRACT = 0x6D;
inline constexpr WPARAM VK_DECIMAL = 0x6E;
inline constexpr WPARAM VK_DIVIDE = 0x6F;
inline constexpr WPARAM VK_F1 = 0x70;
inline constexpr WPARAM VK_F12 = 0x7B;
inline constexpr WPARAM VK_NUMLOCK = 0x90;
inline constexpr WPARAM VK_SCROLL = 0x91;
inline constexpr WPARAM VK_LSHIFT = 0xA0;
inline constexpr WPARAM VK_RSHIFT = 0xA1;
inline constexpr WPARAM VK_LCONTROL = 0xA2;
inline constexpr WPARAM VK_RCONTROL = 0xA3;
inline constexpr WPARAM VK_LMENU = 0xA4;
inline constexpr WPARAM VK_RMENU = 0xA5;
inline constexpr WPARAM VK_OEM_1 = 0xBA;
inline constexpr WPARAM VK_OEM_PLUS = 0xBB;
inline constexpr WPARAM VK_OEM_COMMA = 0xBC;
inline constexpr WPARAM VK_OEM_MINUS = 0xBD;
inline constexpr WPARAM VK_OEM_PERIOD = 0xBE;
inline constexpr WPARAM VK_OEM_2 = 0xBF;
inline constexpr WPARAM VK_OEM_3 = 0xC0;
inline constexpr WPARAM VK_OEM_4 = 0xDB;
inline constexpr WPARAM VK_OEM_5 = 0xDC;
inline constexpr WPARAM VK_OEM_6 = 0xDD;
inline constexpr WPARAM VK_OEM_7 = 0xDE;

// Puts a message at the end of the queue. A null window posts a thread message (seen by PeekMessage and
// GetMessage with a null window filter). Returns FALSE for a window that does not exist.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Calls the window's procedure at once and returns its result; 0 for a window that does not exist.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Takes (PM_REMOVE) or looks at (PM_NOREMOVE) the next message for `window` (null: any window and thread
// messages) whose number lies in [first, last] (both 0: any). Native window events are collected first.
// Posted and input messages come first, then WM_PAINT for invalidated windows, then due WM_TIMER.
// Returns TRUE when a message was stored in *msg.
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT removeFlags);

// Waits for the next message as PeekMessage(PM_REMOVE) would take it. Returns 0 for WM_QUIT, -1 when no
// message can ever arrive (no window, no timer and nothing that could post), TRUE otherwise.
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last);

// Key translation into WM_CHAR is done by the window backend as the keys arrive; always TRUE for key
// messages.
BOOL TranslateMessage(const MSG* msg);

// Calls the procedure of msg->hwnd (or the timer callback of a WM_TIMER with one) and returns its result.
LRESULT DispatchMessage(const MSG* msg);

// Posts WM_QUIT with the exit code; GetMessage then returns 0.
void PostQuitMessage(int exitCode);

// The default processing: WM_CLOSE destroys the window, WM_PAINT validates it, WM_ERASEBKGND fills it with
// its class background, WM_SETCURSOR shows the class cursor; everything else returns 0.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Starts (or restarts) the timer `id` of `window`: every `elapseMs` milliseconds a WM_TIMER with wParam = id
// (lParam = the callback) becomes due. Returns id, or a new id when window is null; 0 on failure.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC callback);

// Stops the timer; FALSE when it does not exist.
BOOL KillTimer(HWND window, UINT_PTR id);

// Adds a rectangle (null: the whole client area) to the window's update region; WM_PAINT follows.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

// Removes a rectangle (null: all) from the update region.
BOOL ValidateRect(HWND window, const RECT* rect);

// Sends WM_PAINT at once when the update region is not empty.
BOOL UpdateWindow(HWND window);

// The update region's bounding box; FALSE when it is empty.
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);

// The time (milliseconds, timeGetTime's clock) of the last message taken.
DWORD GetMessageTime();
