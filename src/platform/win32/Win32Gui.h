// The user32 and gdi32 calls of the Windows backends (windows, messages, cursor, monitors, message boxes,
// GDI text), behind plain C++ types like Win32Api.h. Window handles are the system's HWND values, which the
// layer's own HWND type (the same struct HWND__ pointer) can carry; message numbers and their wParam and
// lParam are the system's, which the layer's WM_* values equal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace win32 {

using Window = std::uintptr_t;

enum class WindowKind { TopMostPopup, Captioned, Child };

struct WindowRequest {
    WindowKind kind = WindowKind::Captioned;
    std::string title;                       // UTF-8
    int x = 0, y = 0, width = 0, height = 0; // the client area (a child's relative to its parent)
    Window parent = 0;                       // Child only
    bool visible = true;
    const std::uint32_t* iconPixels = nullptr; // 0xAARRGGBB, top row first; null: the program's icon 101
    int iconWidth = 0, iconHeight = 0;
};

// One window message as the system delivered it to a window of ours.
struct RawMessage {
    Window window;
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// 0 on failure.
Window CreateNativeWindow(const WindowRequest& request);
void DestroyNativeWindow(Window window);
// The client area at (x, y) of the virtual screen (a child: of its parent's client area) and of that size.
void SetClientBounds(Window window, int x, int y, int width, int height);
void ShowNativeWindow(Window window, bool visible);
void SetTopMost(Window window, bool topMost);
void SetTitle(Window window, const std::string& title);
void Raise(Window window);
// The client area in virtual-screen coordinates; false for a window that is gone.
bool ClientBounds(Window window, int& left, int& top, int& right, int& bottom);
// Any window of the system (another program's preview parent): its client size; false when it does not exist.
bool ForeignClientSize(Window window, int& width, int& height);
void ShowPointer(bool visible);
bool PointerPosition(int& x, int& y);
// Copies a top-down 0x00RRGGBB image onto the client area.
void PresentPixels(Window window, const std::uint32_t* pixels, int width, int height);

// Dispatches every message waiting for this thread and hands those that reached our windows (and those sent
// to them since the last call, during creation, moves and the like) to `deliver`, in order.
void PumpMessages(const std::function<void(const RawMessage&)>& deliver);
// A filter that PumpMessages gives each message (a system MSG) before it translates and dispatches it; true
// when the filter handled it (a dialog's keyboard through IsDialogMessage). Null: none.
using MessageFilter = bool (*)(void* message);
void SetMessageFilter(MessageFilter filter);
// Waits until a message arrives for this thread, Wake is called, or timeoutMs passes (-1: no limit).
void WaitForMessages(int timeoutMs);
// Ends a WaitForMessages of the pumping thread; callable from any thread.
void Wake();
std::uint64_t Milliseconds();

// ---- monitors -------------------------------------------------------------------------------------------
struct MonitorInfo {
    std::string deviceName;  // "\\.\DISPLAY1"
    std::string description; // the adapter's
    std::string monitorDescription;
    std::uint32_t stateFlags = 0; // DISPLAY_DEVICE_* as the system gives them
    int left = 0, top = 0, right = 0, bottom = 0;
    int workLeft = 0, workTop = 0, workRight = 0, workBottom = 0;
    std::uint32_t bitsPerPixel = 32;
    std::uint32_t frequency = 60;
};
// The display devices in the system's order (EnumDisplayDevices), with their monitors' rectangles and work
// areas (EnumDisplayMonitors, GetMonitorInfo) and modes (EnumDisplaySettings) for attached ones.
std::vector<MonitorInfo> DisplayDevices();

// ---- message boxes ---------------------------------------------------------------------------------------
enum class BoxIcon { None, Error, Warning, Information, Question };
void ShowMessageBox(const std::string& text, const std::string& caption, BoxIcon icon);

// ---- GDI text ------------------------------------------------------------------------------------------
struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    std::string family;
};
// A GDI font (CreateFontW with anti-aliased quality); 0 on failure. `height` as CreateFont takes it.
std::uintptr_t CreateGdiFont(const std::string& face, int height, int weight, bool italic,
                             FontMetrics& metrics);
void DeleteGdiFont(std::uintptr_t font);
// GetTextExtentPoint32W of one line.
void MeasureText(std::uintptr_t font, const std::string& text, int& width, int& height);
// The line drawn white on black into a fresh 8-bit coverage image of width x height (top row first).
std::vector<std::uint8_t> RenderCoverage(std::uintptr_t font, const std::string& text, int& width,
                                         int& height);

} // namespace win32
