// Compile-time proof that the layer's Windows values are the system's: the layer's headers are read inside
// a namespace of their own, then the system headers, and every constant that both define is compared, with
// the sizes of the structures both lay out. A mismatch stops the Windows build. Nothing here runs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace layer {
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/Monitors.h"
#include "platform/Registry.h"
#include "platform/System.h"
#include "platform/WinTypes.h"
#include "platform/Window.h"
} // namespace layer

// Every constant of the layer that the system headers define too, but WM_MOUSELAST, which the system's
// headers move with the Windows version they target (the layer's is the described one).
#define AQ_SHARED_VALUES(X)                                                                                  \
    X(CS_DBLCLKS)                                                                                            \
    X(CS_HREDRAW)                                                                                            \
    X(CS_VREDRAW)                                                                                            \
    X(CW_USEDEFAULT)                                                                                         \
    X(DISPLAY_DEVICE_ACTIVE)                                                                                 \
    X(DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)                                                                    \
    X(DISPLAY_DEVICE_MIRRORING_DRIVER)                                                                       \
    X(DISPLAY_DEVICE_MULTI_DRIVER)                                                                           \
    X(DISPLAY_DEVICE_PRIMARY_DEVICE)                                                                         \
    X(DM_BITSPERPEL)                                                                                         \
    X(DM_DISPLAYFREQUENCY)                                                                                   \
    X(DM_PELSHEIGHT)                                                                                         \
    X(DM_PELSWIDTH)                                                                                          \
    X(DM_POSITION)                                                                                           \
    X(ENUM_CURRENT_SETTINGS)                                                                                 \
    X(ENUM_REGISTRY_SETTINGS)                                                                                \
    X(ERROR_ACCESS_DENIED)                                                                                   \
    X(ERROR_ALREADY_EXISTS)                                                                                  \
    X(ERROR_FILE_NOT_FOUND)                                                                                  \
    X(ERROR_INVALID_HANDLE)                                                                                  \
    X(ERROR_INVALID_PARAMETER)                                                                               \
    X(ERROR_MORE_DATA)                                                                                       \
    X(ERROR_NOT_ENOUGH_MEMORY)                                                                               \
    X(ERROR_NO_MORE_FILES)                                                                                   \
    X(ERROR_NO_MORE_ITEMS)                                                                                   \
    X(ERROR_PATH_NOT_FOUND)                                                                                  \
    X(ERROR_SUCCESS)                                                                                         \
    X(ERROR_WRITE_FAULT)                                                                                     \
    X(E_FAIL)                                                                                                \
    X(E_INVALIDARG)                                                                                          \
    X(E_NOINTERFACE)                                                                                         \
    X(E_NOTIMPL)                                                                                             \
    X(E_OUTOFMEMORY)                                                                                         \
    X(E_POINTER)                                                                                             \
    X(FALSE)                                                                                                 \
    X(FILE_ATTRIBUTE_ARCHIVE)                                                                                \
    X(FILE_ATTRIBUTE_DIRECTORY)                                                                              \
    X(FILE_ATTRIBUTE_HIDDEN)                                                                                 \
    X(FILE_ATTRIBUTE_NORMAL)                                                                                 \
    X(FILE_ATTRIBUTE_READONLY)                                                                               \
    X(GWLP_HINSTANCE)                                                                                        \
    X(GWLP_USERDATA)                                                                                         \
    X(GWLP_WNDPROC)                                                                                          \
    X(GWL_EXSTYLE)                                                                                           \
    X(GWL_STYLE)                                                                                             \
    X(HTCLIENT)                                                                                              \
    X(IDCANCEL)                                                                                              \
    X(IDOK)                                                                                                  \
    X(INVALID_FILE_ATTRIBUTES)                                                                               \
    X(KEY_ALL_ACCESS)                                                                                        \
    X(KEY_CREATE_SUB_KEY)                                                                                    \
    X(KEY_QUERY_VALUE)                                                                                       \
    X(KEY_READ)                                                                                              \
    X(KEY_SET_VALUE)                                                                                         \
    X(KEY_WRITE)                                                                                             \
    X(MAX_PATH)                                                                                              \
    X(MB_ICONERROR)                                                                                          \
    X(MB_ICONEXCLAMATION)                                                                                    \
    X(MB_ICONINFORMATION)                                                                                    \
    X(MB_ICONQUESTION)                                                                                       \
    X(MB_ICONSTOP)                                                                                           \
    X(MB_ICONWARNING)                                                                                        \
    X(MB_OK)                                                                                                 \
    X(MB_OKCANCEL)                                                                                           \
    X(MB_TASKMODAL)                                                                                          \
    X(MB_TOPMOST)                                                                                            \
    X(MK_CONTROL)                                                                                            \
    X(MK_LBUTTON)                                                                                            \
    X(MK_MBUTTON)                                                                                            \
    X(MK_RBUTTON)                                                                                            \
    X(MK_SHIFT)                                                                                              \
    X(MONITORINFOF_PRIMARY)                                                                                  \
    X(MONITOR_DEFAULTTONEAREST)                                                                              \
    X(MONITOR_DEFAULTTONULL)                                                                                 \
    X(MONITOR_DEFAULTTOPRIMARY)                                                                              \
    X(MOVEFILE_REPLACE_EXISTING)                                                                             \
    X(MOVEFILE_WRITE_THROUGH)                                                                                \
    X(PBT_APMQUERYSUSPEND)                                                                                   \
    X(PBT_APMSUSPEND)                                                                                        \
    X(PM_NOREMOVE)                                                                                           \
    X(PM_REMOVE)                                                                                             \
    X(REG_BINARY)                                                                                            \
    X(REG_CREATED_NEW_KEY)                                                                                   \
    X(REG_DWORD)                                                                                             \
    X(REG_EXPAND_SZ)                                                                                         \
    X(REG_MULTI_SZ)                                                                                          \
    X(REG_NONE)                                                                                              \
    X(REG_OPENED_EXISTING_KEY)                                                                               \
    X(REG_OPTION_NON_VOLATILE)                                                                               \
    X(REG_SZ)                                                                                                \
    X(SC_CLOSE)                                                                                              \
    X(SC_MAXIMIZE)                                                                                           \
    X(SC_MINIMIZE)                                                                                           \
    X(SC_MONITORPOWER)                                                                                       \
    X(SC_NEXTWINDOW)                                                                                         \
    X(SC_PREVWINDOW)                                                                                         \
    X(SC_SCREENSAVE)                                                                                         \
    X(SC_SIZE)                                                                                               \
    X(SIZE_MAXIMIZED)                                                                                        \
    X(SIZE_MINIMIZED)                                                                                        \
    X(SIZE_RESTORED)                                                                                         \
    X(SM_CMONITORS)                                                                                          \
    X(SM_CXCURSOR)                                                                                           \
    X(SM_CXSCREEN)                                                                                           \
    X(SM_CXVIRTUALSCREEN)                                                                                    \
    X(SM_CYCURSOR)                                                                                           \
    X(SM_CYSCREEN)                                                                                           \
    X(SM_CYVIRTUALSCREEN)                                                                                    \
    X(SM_XVIRTUALSCREEN)                                                                                     \
    X(SM_YVIRTUALSCREEN)                                                                                     \
    X(SPI_GETSCREENSAVERRUNNING)                                                                             \
    X(SPI_GETWORKAREA)                                                                                       \
    X(SPI_SCREENSAVERRUNNING)                                                                                \
    X(SWP_HIDEWINDOW)                                                                                        \
    X(SWP_NOACTIVATE)                                                                                        \
    X(SWP_NOMOVE)                                                                                            \
    X(SWP_NOSIZE)                                                                                            \
    X(SWP_NOZORDER)                                                                                          \
    X(SWP_SHOWWINDOW)                                                                                        \
    X(SW_HIDE)                                                                                               \
    X(SW_MINIMIZE)                                                                                           \
    X(SW_RESTORE)                                                                                            \
    X(SW_SHOW)                                                                                               \
    X(SW_SHOWMAXIMIZED)                                                                                      \
    X(SW_SHOWMINIMIZED)                                                                                      \
    X(SW_SHOWNOACTIVATE)                                                                                     \
    X(SW_SHOWNORMAL)                                                                                         \
    X(S_FALSE)                                                                                               \
    X(S_OK)                                                                                                  \
    X(THREAD_PRIORITY_IDLE)                                                                                  \
    X(THREAD_PRIORITY_LOWEST)                                                                                \
    X(THREAD_PRIORITY_NORMAL)                                                                                \
    X(TRUE)                                                                                                  \
    X(VER_PLATFORM_WIN32_NT)                                                                                 \
    X(VER_PLATFORM_WIN32_WINDOWS)                                                                            \
    X(VK_ADD)                                                                                                \
    X(VK_BACK)                                                                                               \
    X(VK_CAPITAL)                                                                                            \
    X(VK_CONTROL)                                                                                            \
    X(VK_DECIMAL)                                                                                            \
    X(VK_DELETE)                                                                                             \
    X(VK_DIVIDE)                                                                                             \
    X(VK_DOWN)                                                                                               \
    X(VK_END)                                                                                                \
    X(VK_ESCAPE)                                                                                             \
    X(VK_F1)                                                                                                 \
    X(VK_F12)                                                                                                \
    X(VK_HOME)                                                                                               \
    X(VK_INSERT)                                                                                             \
    X(VK_LBUTTON)                                                                                            \
    X(VK_LCONTROL)                                                                                           \
    X(VK_LEFT)                                                                                               \
    X(VK_LMENU)                                                                                              \
    X(VK_LSHIFT)                                                                                             \
    X(VK_LWIN)                                                                                               \
    X(VK_MBUTTON)                                                                                            \
    X(VK_MENU)                                                                                               \
    X(VK_MULTIPLY)                                                                                           \
    X(VK_NEXT)                                                                                               \
    X(VK_NUMLOCK)                                                                                            \
    X(VK_NUMPAD0)                                                                                            \
    X(VK_OEM_1)                                                                                              \
    X(VK_OEM_2)                                                                                              \
    X(VK_OEM_3)                                                                                              \
    X(VK_OEM_4)                                                                                              \
    X(VK_OEM_5)                                                                                              \
    X(VK_OEM_6)                                                                                              \
    X(VK_OEM_7)                                                                                              \
    X(VK_OEM_COMMA)                                                                                          \
    X(VK_OEM_MINUS)                                                                                          \
    X(VK_OEM_PERIOD)                                                                                         \
    X(VK_OEM_PLUS)                                                                                           \
    X(VK_PAUSE)                                                                                              \
    X(VK_PRIOR)                                                                                              \
    X(VK_RBUTTON)                                                                                            \
    X(VK_RCONTROL)                                                                                           \
    X(VK_RETURN)                                                                                             \
    X(VK_RIGHT)                                                                                              \
    X(VK_RMENU)                                                                                              \
    X(VK_RSHIFT)                                                                                             \
    X(VK_RWIN)                                                                                               \
    X(VK_SCROLL)                                                                                             \
    X(VK_SHIFT)                                                                                              \
    X(VK_SNAPSHOT)                                                                                           \
    X(VK_SPACE)                                                                                              \
    X(VK_SUBTRACT)                                                                                           \
    X(VK_TAB)                                                                                                \
    X(VK_UP)                                                                                                 \
    X(WM_ACTIVATE)                                                                                           \
    X(WM_ACTIVATEAPP)                                                                                        \
    X(WM_APP)                                                                                                \
    X(WM_CHAR)                                                                                               \
    X(WM_CLOSE)                                                                                              \
    X(WM_COMMAND)                                                                                            \
    X(WM_CREATE)                                                                                             \
    X(WM_DESTROY)                                                                                            \
    X(WM_DRAWITEM)                                                                                           \
    X(WM_ERASEBKGND)                                                                                         \
    X(WM_HSCROLL)                                                                                            \
    X(WM_INITDIALOG)                                                                                         \
    X(WM_KEYDOWN)                                                                                            \
    X(WM_KEYUP)                                                                                              \
    X(WM_KILLFOCUS)                                                                                          \
    X(WM_LBUTTONDBLCLK)                                                                                      \
    X(WM_LBUTTONDOWN)                                                                                        \
    X(WM_LBUTTONUP)                                                                                          \
    X(WM_MBUTTONDOWN)                                                                                        \
    X(WM_MBUTTONUP)                                                                                          \
    X(WM_MOUSEFIRST)                                                                                         \
    X(WM_MOUSEMOVE)                                                                                          \
    X(WM_MOUSEWHEEL)                                                                                         \
    X(WM_MOVE)                                                                                               \
    X(WM_NCCREATE)                                                                                           \
    X(WM_NCDESTROY)                                                                                          \
    X(WM_NOTIFY)                                                                                             \
    X(WM_NULL)                                                                                               \
    X(WM_PAINT)                                                                                              \
    X(WM_POWERBROADCAST)                                                                                     \
    X(WM_QUIT)                                                                                               \
    X(WM_RBUTTONDOWN)                                                                                        \
    X(WM_RBUTTONUP)                                                                                          \
    X(WM_SETCURSOR)                                                                                          \
    X(WM_SETFOCUS)                                                                                           \
    X(WM_SHOWWINDOW)                                                                                         \
    X(WM_SIZE)                                                                                               \
    X(WM_SYSCOMMAND)                                                                                         \
    X(WM_SYSKEYDOWN)                                                                                         \
    X(WM_SYSKEYUP)                                                                                           \
    X(WM_TIMER)                                                                                              \
    X(WM_USER)                                                                                               \
    X(WM_VSCROLL)                                                                                            \
    X(WS_BORDER)                                                                                             \
    X(WS_CAPTION)                                                                                            \
    X(WS_CHILD)                                                                                              \
    X(WS_CLIPCHILDREN)                                                                                       \
    X(WS_CLIPSIBLINGS)                                                                                       \
    X(WS_DISABLED)                                                                                           \
    X(WS_DLGFRAME)                                                                                           \
    X(WS_EX_APPWINDOW)                                                                                       \
    X(WS_EX_TOOLWINDOW)                                                                                      \
    X(WS_EX_TOPMOST)                                                                                         \
    X(WS_MAXIMIZE)                                                                                           \
    X(WS_MAXIMIZEBOX)                                                                                        \
    X(WS_MINIMIZE)                                                                                           \
    X(WS_MINIMIZEBOX)                                                                                        \
    X(WS_OVERLAPPED)                                                                                         \
    X(WS_OVERLAPPEDWINDOW)                                                                                   \
    X(WS_POPUP)                                                                                              \
    X(WS_SYSMENU)                                                                                            \
    X(WS_THICKFRAME)                                                                                         \
    X(WS_VISIBLE)

// Saves a layer constant under a name of its own while the layer's name can still be written. Once
// windows.h has defined IDOK as a macro, layer::IDOK would expand to layer::1 and no longer
// compile. The pasted name kLayer_IDOK is not touched by that macro, because an argument next to
// ## is not expanded. The type long long holds both signed and unsigned 32-bit values unchanged,
// so a difference in sign is not lost: the system's E_FAIL is -2147467259, and a layer constant
// holding the same bits as unsigned 2147500037 would fail the check.
#define AQ_KEEP_LAYER_VALUE(name) constexpr long long kLayer_##name = static_cast<long long>(layer::name);
// Defines one kLayer_ constant for each entry of the list, and has to stand before windows.h is
// included. The list is used again by the checks after that include, so a new shared constant
// needs just one new entry. The entry must exist on both sides: a name the layer lacks stops the
// build here, and one the system lacks stops it at the check. The layer must define it as a real
// constant or enumerator, since a macro could not follow layer::. The macro supplies its own
// semicolons, so none is written here.
AQ_SHARED_VALUES(AQ_KEEP_LAYER_VALUE)

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// Registry keys and handles are pointers on both sides; compared as their numbers.
#define AQ_SYSTEM_VALUE(name) static_cast<long long>((name))
#define AQ_CHECK_VALUE(name) static_assert(kLayer_##name == AQ_SYSTEM_VALUE(name), #name);
AQ_SHARED_VALUES(AQ_CHECK_VALUE)

static_assert(sizeof(layer::RECT) == sizeof(RECT));
// From here on an unqualified name is the system's type and layer:: marks the layer's. Two 32-bit
// coordinates make 8 bytes on both sides. Equal size says nothing about the order of the fields: a
// POINT with x and y swapped would still pass, so a change to the layer's fields has to be
// compared with the system's by hand.
static_assert(sizeof(layer::POINT) == sizeof(POINT));
// SIZE has the same shape as POINT, two 32-bit numbers in 8 bytes, but is a separate type in both
// sets of headers, so the check on POINT does not cover it.
static_assert(sizeof(layer::SIZE) == sizeof(SIZE));
// A GUID is 16 bytes: one 32-bit number, two 16-bit numbers and eight single bytes, 4 + 2 + 2 + 8.
// These add up without padding, so a first field that grew to 64 bits would change the size and be
// caught here.
static_assert(sizeof(layer::GUID) == sizeof(GUID));
// SYSTEMTIME is eight 16-bit fields, 16 bytes. Leaving out a field, such as the day of the week
// between month and day, would make it 14 and stop the build; two fields in the wrong order would
// not be noticed.
static_assert(sizeof(layer::SYSTEMTIME) == sizeof(SYSTEMTIME));
// The system's LARGE_INTEGER is a union that shows one 64-bit number either whole or as two 32-bit
// halves, so it takes 8 bytes, not 16. A layer version that placed the halves beside the whole
// number instead of over it would fail here.
static_assert(sizeof(layer::LARGE_INTEGER) == sizeof(LARGE_INTEGER));
// The size of MSG depends on the target, because the window handle and both parameters are as wide
// as a pointer. In a 64-bit build the fields and their padding come to 48 bytes, in a 32-bit build
// to 28. Comparing with sizeof instead of a fixed number lets the same line serve both builds.
static_assert(sizeof(layer::MSG) == sizeof(MSG));
// The system type is named with its A ending, the form with char strings, so the comparison does
// not depend on whether UNICODE is defined. The two forms differ widely: with names of 32, 128,
// 128 and 128 characters plus two 32-bit fields, the char form takes 416 + 8 = 424 bytes and the
// wide form 832 + 8 = 840.
static_assert(sizeof(layer::DISPLAY_DEVICE) == sizeof(DISPLAY_DEVICEA));
// MONITORINFO is a 32-bit size field, two rectangles of 16 bytes and a 32-bit flags field, 4 + 16
// + 16 + 4 = 40 bytes. The size matters beyond the layout, because Windows reads the first field
// to learn which structure it was given, and callers normally fill that field from sizeof.
static_assert(sizeof(layer::MONITORINFO) == sizeof(MONITORINFO));
// The extended form adds a device name of 32 characters to the 40 bytes of MONITORINFO, so the
// char version has 72 bytes and the wide one 104. The A ending again picks the char version
// whatever UNICODE says. Windows tells this structure from the plain one by the size stored in it,
// so the layer's two sizes must both be right.
static_assert(sizeof(layer::MONITORINFOEX) == sizeof(MONITORINFOEXA));
// Equal total size does not prove that the fields lie in the same places, so the first parameter's
// position is compared too. It follows the window handle and the 32-bit message number: in a
// 64-bit build that is 8 + 4 bytes and 4 of padding, offset 16, and in a 32-bit build 4 + 4,
// offset 8. A field moved from behind it to the front would shift it even where the total stayed
// the same.
static_assert(offsetof(layer::MSG, wParam) == offsetof(MSG, wParam));
// The monitor's whole area and its work area are both rectangles, so exchanging them would leave
// the size at 40 and pass the check above. The position tells them apart: the work area comes
// second, at 4 + 16 = 20, and would be at 4 if it came first.
static_assert(offsetof(layer::MONITORINFO, rcWork) == offsetof(MONITORINFO, rcWork));
// The leading :: names the system's global types beside the layer's. The handle and the two
// message parameters are as wide as a pointer, 8 bytes in a 64-bit build, so a pointer carried in
// a parameter keeps its upper half; DWORD and LONG stay at 4 bytes in both builds. Only widths are
// compared here: a layer type of the right size but the other signedness would pass. The five
// comparisons share one assertion without a message, so when it fails each type has to be looked
// at in turn.
static_assert(sizeof(layer::HWND) == sizeof(::HWND) && sizeof(layer::WPARAM) == sizeof(::WPARAM) &&
              sizeof(layer::LPARAM) == sizeof(::LPARAM) && sizeof(layer::DWORD) == sizeof(::DWORD) &&
              sizeof(layer::LONG) == sizeof(::LONG));
