// The user32 and gdi32 calls behind Win32Gui.h. Like Win32Api.cpp, the only kind of file here that includes
// the system headers.
#include "platform/win32/Win32Gui.h"

#include "platform/win32/WindowsHeaders.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "platform/win32/Win32Api.h"

namespace win32 {

namespace {

// Registration and CreateWindowExW find each other through this name together with the module
// handle, so both must use the same pair.
constexpr wchar_t kClassName[] = L"AquariumWindow";
constexpr int kProgramIcon = 101;
constexpr WORD kArrowCursor = 32512; // IDC_ARROW, whose macro is wide only with UNICODE

// Messages the window procedure saw, in order, until the pumping thread takes them.
std::deque<RawMessage>& Received()
{
    // No lock guards the queue. The window procedure runs on the thread that created the window,
    // so creating, destroying, waiting and pumping all belong on that one thread.
    static std::deque<RawMessage> received;
    return received;
}

HANDLE WakeEvent()
{
    // Auto-reset and initially unset: one signal ends one wait. A signal sent while nobody waits
    // stays set, so a Wake() just before WaitForMessages is not lost. The handle lives as long as
    // the process.
    static const HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return event;
}

// Only these messages reach the queue. One added here also needs a case in
// Win32WindowBackend::Deliver, and the reverse, or it never gets to the sink.
bool Interesting(UINT message)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_CLOSE:
    case WM_PAINT:
    case WM_SIZE:
    case WM_MOVE:
    case WM_SHOWWINDOW:
        return true;
    default:
        return false;
    }
}

// Messages are recorded, not acted on, because the system also calls this from inside ShowWindow,
// SetWindowPos or DestroyWindow. Queuing them keeps the layer's handlers from running in the
// middle of such a call. While the user drags the frame, DefWindowProcW runs its own loop, and the
// records pile up until it ends.
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Interesting(message)) {
        Received().push_back({reinterpret_cast<Window>(window), message, wParam, lParam});
    }
    switch (message) {
    case WM_CLOSE:
        return 0; // the layer decides: its window procedure gets WM_CLOSE and may destroy the window
    case WM_ERASEBKGND:
        return 1; // the painter or the device covers the whole client area
    // Without ValidateRect the area would stay dirty, the system would keep producing WM_PAINT,
    // and the PeekMessageW loop in PumpMessages would not run dry.
    case WM_PAINT:
        ::ValidateRect(window, nullptr);
        return 0;
    case WM_SETCURSOR:
        // Only the client area gets the arrow. Over the frame, DefWindowProcW must choose, or the
        // resize cursors would be lost.
        if (LOWORD(lParam) == HTCLIENT) {
            ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(kArrowCursor)));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Takes width * height pixels as 0xAARRGGBB, top row first. The caller owns the returned icon and
// must destroy it; null on failure.
HICON IconFrom(const std::uint32_t* pixels, int width, int height)
{
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    // A negative height makes the bitmap top-down, so its rows lie in the same order as the
    // source.
    header.bV5Height = -height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP colour =
        ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (colour == nullptr) {
        return nullptr;
    }
    // One straight copy is enough because rows of 32-bit pixels have no padding: a 32 by 32 icon
    // is 1024 values in a run.
    std::copy(pixels, pixels + static_cast<std::ptrdiff_t>(width) * height,
              static_cast<std::uint32_t*>(bits));
    HBITMAP mask = ::CreateBitmap(width, height, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    // CreateIconIndirect copies both bitmaps, so the originals are deleted here whether or not it
    // succeeds.
    HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(mask);
    ::DeleteObject(colour);
    return icon;
}

bool RegisterWindowClass()
{
    // The static runs the registration once per process and keeps its result: after a failure,
    // later calls return false without trying again.
    static const bool registered = [] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        // CS_DBLCLKS is what makes the system send WM_LBUTTONDBLCLK at all. CS_OWNDC gives each
        // window a device context of its own, and the redraw flags invalidate the whole client
        // area when its size changes.
        c.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC;
        c.lpfnWndProc = WindowProcedure;
        c.hInstance = ::GetModuleHandleW(nullptr);
        c.hIcon = ::LoadIconW(c.hInstance, MAKEINTRESOURCEW(kProgramIcon));
        c.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(kArrowCursor));
        c.lpszClassName = kClassName;
        return ::RegisterClassExW(&c) != 0;
    }();
    return registered;
}

HWND AsWindow(Window window)
{
    return reinterpret_cast<HWND>(window);
}

} // namespace

// Returns 0 when the class cannot be registered, a child's parent is not a live window, or the
// system refuses the window. The caller owns the result and ends it with DestroyNativeWindow,
// which also frees the icon.
Window CreateNativeWindow(const WindowRequest& request)
{
    if (!RegisterWindowClass()) {
        return 0;
    }
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    switch (request.kind) {
    case WindowKind::TopMostPopup:
        style = WS_POPUP;
        // WS_EX_TOOLWINDOW keeps the popup out of the taskbar and the Alt+Tab list.
        exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
        break;
    case WindowKind::Captioned:
        style = WS_OVERLAPPEDWINDOW;
        break;
    case WindowKind::Child:
        style = WS_CHILD | WS_CLIPSIBLINGS;
        parent = AsWindow(request.parent);
        if (!::IsWindow(parent)) {
            return 0;
        }
        break;
    }
    // CreateWindowExW wants the outer size, so the client rectangle is grown by the frame. With 8
    // pixel borders and 31 pixels on top, {100, 100, 740, 580} becomes {92, 69, 748, 588}, or 656
    // by 519. Popups and children have no frame here and stay as they are.
    RECT frame{request.x, request.y, request.x + request.width, request.y + request.height};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    HWND window = ::CreateWindowExW(exStyle, kClassName, Widen(request.title).c_str(), style, frame.left,
                                    frame.top, frame.right - frame.left, frame.bottom - frame.top, parent,
                                    nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        return 0;
    }
    if (request.iconPixels != nullptr && request.iconWidth > 0 && request.iconHeight > 0) {
        // One icon serves both sizes, so DestroyNativeWindow has a single handle to free. If none
        // can be made, the window keeps the icon of its class.
        if (HICON icon = IconFrom(request.iconPixels, request.iconWidth, request.iconHeight)) {
            ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
            ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        }
    }
    if (request.visible) {
        ::ShowWindow(window, request.kind == WindowKind::Captioned ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
        // A child must not take the foreground or the keyboard from the window that hosts it.
        if (request.kind != WindowKind::Child) {
            ::SetForegroundWindow(window);
            ::SetFocus(window);
        }
        ::UpdateWindow(window);
    }
    return reinterpret_cast<Window>(window);
}

void DestroyNativeWindow(Window window)
{
    HWND w = AsWindow(window);
    // The icon has to be fetched while the window still exists, and is destroyed only after the
    // window that shows it.
    HICON icon = reinterpret_cast<HICON>(::SendMessageW(w, WM_GETICON, ICON_BIG, 0));
    ::DestroyWindow(w);
    if (icon != nullptr) {
        ::DestroyIcon(icon);
    }
    // DestroyWindow itself sends messages that the window procedure records, so the purge comes
    // last. The system may reuse a handle value, and a leftover record would then reach the wrong
    // window.
    auto& received = Received();
    received.erase(std::remove_if(received.begin(), received.end(),
                                  [window](const RawMessage& m) { return m.window == window; }),
                   received.end());
}

// Takes the client area, while SetWindowPos takes the outer rectangle, so the frame is added from
// the window's current styles. For a child, x and y count from the parent's client area, otherwise
// from the screen.
void SetClientBounds(Window window, int x, int y, int width, int height)
{
    HWND w = AsWindow(window);
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(w, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(w, GWL_EXSTYLE));
    RECT frame{x, y, x + width, y + height};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    ::SetWindowPos(w, nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowNativeWindow(Window window, bool visible)
{
    ::ShowWindow(AsWindow(window), visible ? SW_SHOWNA : SW_HIDE);
}

void SetTopMost(Window window, bool topMost)
{
    ::SetWindowPos(AsWindow(window), topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void SetTitle(Window window, const std::string& title)
{
    ::SetWindowTextW(AsWindow(window), Widen(title).c_str());
}

// Without SWP_NOACTIVATE this also activates the window. The system may still refuse the
// foreground to a process the user is not working with.
void Raise(Window window)
{
    HWND w = AsWindow(window);
    ::SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(w);
}

bool ClientBounds(Window window, int& left, int& top, int& right, int& bottom)
{
    HWND w = AsWindow(window);
    RECT client{};
    if (!::IsWindow(w) || ::GetClientRect(w, &client) == 0) {
        return false;
    }
    // GetClientRect starts at 0, 0, so its right and bottom are really a width and height. A 640
    // by 480 client area whose corner is at 100, 131 on the screen gives 100, 131, 740, 611.
    POINT origin{0, 0};
    ::ClientToScreen(w, &origin);
    left = origin.x;
    top = origin.y;
    right = origin.x + client.right;
    bottom = origin.y + client.bottom;
    return true;
}

bool ForeignClientSize(Window window, int& width, int& height)
{
    HWND w = AsWindow(window);
    RECT client{};
    if (!::IsWindow(w) || ::GetClientRect(w, &client) == 0) {
        return false;
    }
    width = client.right;
    height = client.bottom;
    return true;
}

void ShowPointer(bool visible)
{
    // ShowCursor keeps a count: bring it to exactly shown (0) or hidden (-1).
    if (visible) {
        // Loops because other code in the process may have moved the same count: from -3, three
        // calls return -2, -1 and 0, and the last one stops it.
        while (::ShowCursor(TRUE) < 0) {
        }
    } else {
        while (::ShowCursor(FALSE) >= 0) {
        }
    }
}

bool PointerPosition(int& x, int& y)
{
    POINT p{};
    if (::GetCursorPos(&p) == 0) {
        return false;
    }
    x = p.x;
    y = p.y;
    return true;
}

void PresentPixels(Window window, const std::uint32_t* pixels, int width, int height)
{
    HWND w = AsWindow(window);
    HDC dc = ::GetDC(w);
    if (dc == nullptr) {
        return;
    }
    // The pixels go out one to one, without scaling, so `pixels` must hold width * height values.
    // GetDC serves here because WM_PAINT was already answered, and painting can happen at any
    // time.
    const BITMAPINFO info = TopDownDibInfo(width, height);
    ::SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                        static_cast<UINT>(height), pixels, &info, DIB_RGB_COLORS);
    ::ReleaseDC(w, dc);
}

MessageFilter& Filter()
{
    static MessageFilter filter = nullptr;
    return filter;
}

void SetMessageFilter(MessageFilter filter)
{
    Filter() = filter;
}

// Works in two passes: first the system queue is emptied, which fills Received() through the
// window procedure, then the records are delivered in order. Records added by `deliver` itself,
// such as the WM_SIZE from a resize, go out in the same call.
void PumpMessages(const std::function<void(const RawMessage&)>& deliver)
{
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
        if (message.message == WM_QUIT) {
            continue; // the layer has its own WM_QUIT
        }
        // A message the filter claims is neither translated nor dispatched, so a claimed key press
        // yields no WM_CHAR and never reaches the queue.
        if (Filter() != nullptr && Filter()(&message)) {
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    auto& received = Received();
    while (!received.empty()) {
        // Copied and removed before the call, because `deliver` may destroy a window, and that
        // erases entries from this same queue.
        const RawMessage m = received.front();
        received.pop_front();
        deliver(m);
    }
}

void WaitForMessages(int timeoutMs)
{
    // Recorded messages have already left the system queue and would not end the wait below, so
    // they are checked first.
    if (!Received().empty()) {
        return;
    }
    // The wait ends on this event, on any message or on the timeout. MWMO_INPUTAVAILABLE makes
    // input count that was seen earlier but not yet removed; without it the thread could sleep
    // with work pending.
    HANDLE wake = WakeEvent();
    ::MsgWaitForMultipleObjectsEx(1, &wake, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs),
                                  QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

// May be called from any thread: SetEvent allows it, and the static handle is initialized once
// even when threads race.
void Wake()
{
    ::SetEvent(WakeEvent());
}

// Counts from system start in 64 bits, so it does not wrap after 49.7 days as the 32-bit tick
// count does.
std::uint64_t Milliseconds()
{
    return ::GetTickCount64();
}

// Joins two listings by device name: EnumDisplayMonitors knows the bounds and work areas,
// EnumDisplayDevicesW the descriptions and state flags.
std::vector<MonitorInfo> DisplayDevices()
{
    struct Found {
        std::wstring device;
        RECT bounds;
        RECT work;
    };
    std::vector<Found> monitors;
    ::EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
            MONITORINFOEXW info{};
            info.cbSize = sizeof info;
            if (::GetMonitorInfoW(monitor, &info) != 0) {
                reinterpret_cast<std::vector<Found>*>(data)->push_back(
                    {info.szDevice, info.rcMonitor, info.rcWork});
            }
            // Returning TRUE keeps the enumeration going, so a monitor that cannot be queried is
            // skipped without losing the rest.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));

    std::vector<MonitorInfo> devices;
    DISPLAY_DEVICEW adapter{};
    adapter.cb = sizeof adapter;
    for (DWORD i = 0; ::EnumDisplayDevicesW(nullptr, i, &adapter, 0) != 0; ++i, adapter.cb = sizeof adapter) {
        MonitorInfo d;
        d.deviceName = Narrow(adapter.DeviceName);
        d.description = Narrow(adapter.DeviceString);
        d.stateFlags = adapter.StateFlags;
        DISPLAY_DEVICEW monitor{};
        monitor.cb = sizeof monitor;
        // Given an adapter's name, the same call lists the monitors on it. Only the first, index
        // 0, supplies the description.
        if (::EnumDisplayDevicesW(adapter.DeviceName, 0, &monitor, 0) != 0) {
            d.monitorDescription = Narrow(monitor.DeviceString);
        }
        for (const Found& f : monitors) {
            if (f.device == adapter.DeviceName) {
                d.left = f.bounds.left;
                d.top = f.bounds.top;
                d.right = f.bounds.right;
                d.bottom = f.bounds.bottom;
                d.workLeft = f.work.left;
                d.workTop = f.work.top;
                d.workRight = f.work.right;
                d.workBottom = f.work.bottom;
            }
        }
        DEVMODEW mode{};
        mode.dmSize = sizeof mode;
        if (::EnumDisplaySettingsW(adapter.DeviceName, ENUM_CURRENT_SETTINGS, &mode) != 0) {
            // 24 bits and more are reported as 32, while 16 stays 16.
            d.bitsPerPixel = mode.dmBitsPerPel >= 24 ? 32 : mode.dmBitsPerPel;
            // The system uses 0 and 1 for the hardware's default rate, which is no usable number,
            // so 60 stands in.
            d.frequency = mode.dmDisplayFrequency > 1 ? mode.dmDisplayFrequency : 60;
            // Equal edges mean that no monitor matched by name, so the bounds come from the
            // display mode: position 1920, 0 at 1280 by 1024 gives right 3200 and bottom 1024. The
            // work area is then the whole screen.
            if (d.right == d.left) {
                d.left = mode.dmPosition.x;
                d.top = mode.dmPosition.y;
                d.right = d.left + static_cast<int>(mode.dmPelsWidth);
                d.bottom = d.top + static_cast<int>(mode.dmPelsHeight);
                d.workLeft = d.left;
                d.workTop = d.top;
                d.workRight = d.right;
                d.workBottom = d.bottom;
            }
        }
        devices.push_back(d);
    }
    return devices;
}

void ShowMessageBox(const std::string& text, const std::string& caption, BoxIcon icon)
{
    // There is no owner window, so MB_TASKMODAL is what disables this thread's other top-level
    // windows while the box is up.
    UINT type = MB_OK | MB_TASKMODAL | MB_TOPMOST | MB_SETFOREGROUND;
    switch (icon) {
    case BoxIcon::Error:
        type |= MB_ICONERROR;
        break;
    case BoxIcon::Warning:
        type |= MB_ICONWARNING;
        break;
    case BoxIcon::Information:
        type |= MB_ICONINFORMATION;
        break;
    case BoxIcon::Question:
        type |= MB_ICONQUESTION;
        break;
    case BoxIcon::None:
        break;
    }
    ::MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(), type);
}

// The caller owns the font and releases it with DeleteGdiFont. On failure the result is 0 and
// `metrics` is left alone.
std::uintptr_t CreateGdiFont(const std::string& face, int height, int weight, bool italic,
                             FontMetrics& metrics)
{
    HFONT font = ::CreateFontW(height, 0, 0, 0, weight, italic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                               DEFAULT_PITCH | FF_DONTCARE, Widen(face).c_str());
    if (font == nullptr) {
        return 0;
    }
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    // GDI substitutes a face it does not have, so the name is read back from the selected font and
    // may differ from `face`.
    wchar_t family[LF_FACESIZE] = {};
    ::GetTextFaceW(dc, LF_FACESIZE, family);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    metrics.ascent = tm.tmAscent;
    metrics.descent = tm.tmDescent;
    metrics.family = Narrow(family);
    return reinterpret_cast<std::uintptr_t>(font);
}

void DeleteGdiFont(std::uintptr_t font)
{
    ::DeleteObject(reinterpret_cast<HFONT>(font));
}

void MeasureText(std::uintptr_t font, const std::string& text, int& width, int& height)
{
    const std::wstring wide = Widen(text);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(font));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    width = size.cx;
    // The height is the font's line height, not that of the glyphs, so empty text measures 0 wide
    // but still one line high.
    height = tm.tmHeight;
}

// Returns one byte per pixel, top row first, 0 for background up to 255 for full ink. When there
// is nothing to draw, or no bitmap can be made, the vector is empty and `width` is 0.
std::vector<std::uint8_t> RenderCoverage(std::uintptr_t font, const std::string& text, int& width,
                                         int& height)
{
    MeasureText(font, text, width, height);
    std::vector<std::uint8_t> coverage;
    if (width <= 0 || height <= 0) {
        width = 0;
        return coverage;
    }
    const BITMAPINFO info = TopDownDibInfo(width, height);
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        ::DeleteDC(dc);
        width = 0;
        return coverage;
    }
    // The previous objects are kept so they can be put back: a bitmap cannot be deleted while it
    // is selected into a device context.
    HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HFONT>(font));
    ::SetBkMode(dc, OPAQUE);
    ::SetBkColor(dc, RGB(0, 0, 0));
    ::SetTextColor(dc, RGB(255, 255, 255));
    const std::wstring wide = Widen(text);
    ::TextOutW(dc, 0, 0, wide.c_str(), static_cast<int>(wide.size()));
    ::GdiFlush();
    // GDI may batch its drawing, so the flush has to come before this memory is read. The memory
    // belongs to the bitmap, which is why the coverage is copied out before the bitmap is deleted.
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    coverage.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // For example, 0x00408020 has the channels 0x20, 0x80 and 0x40, so its coverage is 0x80, or
    // 128.
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        const std::uint32_t p = pixels[i];
        // ClearType may colour the edges: the brightest channel is the glyph's coverage.
        coverage[i] = static_cast<std::uint8_t>(std::max({p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF}));
    }
    ::SelectObject(dc, oldFont);
    ::SelectObject(dc, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return coverage;
}

} // namespace win32
