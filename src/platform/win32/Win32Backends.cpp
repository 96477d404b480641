// The native side of the window system on Windows: user32 windows (each native id is the system's HWND),
// their messages turned into the window system's events, the pointer, monitors from the system's display
// devices, message boxes, and the defaults of aq_platform on Windows.
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/Monitors.h"
#include "platform/PlatformDefaults.h"
#include "platform/System.h"
#include "platform/WindowBackend.h"
#include "platform/core/WindowSystem.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Gui.h"
#include "platform/win32/Win32Windows.h"

#include <set>

namespace {

// Captioned leaves the switch instead of returning, so it shares the final return with a value
// outside the enum. With no default label, a compiler can still warn when an enumerator is added
// without a case here.
win32::WindowKind KindOf(NativeWindowKind kind)
{
    switch (kind) {
    case NativeWindowKind::TopMostPopup:
        return win32::WindowKind::TopMostPopup;
    case NativeWindowKind::ForeignChild:
        return win32::WindowKind::Child;
    case NativeWindowKind::Captioned:
        break;
    }
    return win32::WindowKind::Captioned;
}

// windows_ decides what belongs to this backend: destruction, presenting and event delivery ignore
// an id that is not in it. The bounds, title, visibility and z-order calls do not check it and
// pass the id straight on.
class Win32WindowBackend final : public WindowBackend {
public:
    // The rectangle is the client area without its frame, which win32::CreateNativeWindow adds.
    // {100, 50, 740, 530} becomes x 100, y 50, 640 wide and 480 high. Returns 0 on failure.
    std::uint64_t CreateNativeWindow(const NativeWindowSpec& spec) override
    {
        win32::WindowRequest request;
        request.kind = KindOf(spec.kind);
        request.title = spec.title;
        request.x = spec.clientRect.left;
        request.y = spec.clientRect.top;
        request.width = spec.clientRect.right - spec.clientRect.left;
        request.height = spec.clientRect.bottom - spec.clientRect.top;
        request.parent = spec.foreignParent;
        request.visible = spec.visible;
        request.iconPixels = spec.iconPixels;
        request.iconWidth = spec.iconWidth;
        request.iconHeight = spec.iconHeight;
        const win32::Window window = win32::CreateNativeWindow(request);
        if (window != 0) {
            // Messages sent while the window was being created are already queued, but nothing
            // delivers them before the next PumpEvents. By then the id is recorded and Deliver
            // lets them through.
            windows_.insert(window);
        }
        return window;
    }

    // The id leaves windows_ first, so a second call, id 0 or a window made elsewhere does
    // nothing.
    void DestroyNativeWindow(std::uint64_t id) override
    {
        if (windows_.erase(id) > 0) {
            win32::DestroyNativeWindow(id);
        }
    }

    void SetNativeBounds(std::uint64_t id, const RECT& r) override
    {
        win32::SetClientBounds(id, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    void SetNativeVisible(std::uint64_t id, bool visible) override { win32::ShowNativeWindow(id, visible); }
    void SetNativeTopMost(std::uint64_t id, bool topMost) override { win32::SetTopMost(id, topMost); }
    void SetNativeTitle(std::uint64_t id, const std::string& title) override { win32::SetTitle(id, title); }
    void RaiseNativeWindow(std::uint64_t id) override { win32::Raise(id); }

    bool GetNativeBounds(std::uint64_t id, RECT* clientRect) override
    {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (clientRect == nullptr || !win32::ClientBounds(id, left, top, right, bottom)) {
            return false;
        }
        *clientRect = RECT{left, top, right, bottom};
        return true;
    }

    // Either output may be null when the caller wants one dimension or only an answer to whether
    // the window exists. On failure neither is written.
    bool GetForeignClientSize(std::uintptr_t foreignWindow, int* width, int* height) override
    {
        int w = 0, h = 0;
        if (!win32::ForeignClientSize(foreignWindow, w, h)) {
            return false;
        }
        if (width != nullptr) {
            *width = w;
        }
        if (height != nullptr) {
            *height = h;
        }
        return true;
    }

    void SetCursorVisible(bool visible) override { win32::ShowPointer(visible); }

    bool GetCursorPosition(POINT* point) override
    {
        int x = 0, y = 0;
        if (point == nullptr || !win32::PointerPosition(x, y)) {
            return false;
        }
        *point = POINT{x, y};
        return true;
    }

    // The lambda may hold `sink` by reference because PumpMessages makes all its calls to it
    // before returning.
    void PumpEvents(NativeEventSink& sink) override
    {
        win32::PumpMessages([this, &sink](const win32::RawMessage& m) { Deliver(sink, m); });
    }

    // False means that waiting would be pointless: no timeout, and no window from which an event
    // could come. With a timeout of 0 or more it waits even without windows. True says only that
    // the wait ended, not that an event is ready.
    bool WaitForEvents(int timeoutMs) override
    {
        if (timeoutMs < 0 && windows_.empty()) {
            return false;
        }
        win32::WaitForMessages(timeoutMs);
        return true;
    }

    void Wake() override { win32::Wake(); }
    std::uint64_t NowMs() override { return win32::Milliseconds(); }

    void PresentPixels(std::uint64_t id, const std::uint32_t* pixels, int width, int height) override
    {
        // A window without a native part (a dialog, which its own backend shows) has id 0, and the system's
        // DC of no window is the whole screen's.
        if (windows_.count(id) == 0) {
            return;
        }
        win32::PresentPixels(id, pixels, width, height);
    }

private:
    // Runs once for each queued message, outside the window procedure, so the sink may create,
    // move or destroy windows from its handlers. The cases must stay in step with Interesting() in
    // Win32Gui.cpp, which decides what is queued.
    void Deliver(NativeEventSink& sink, const win32::RawMessage& m)
    {
        const std::uint64_t id = m.window;
        if (windows_.count(id) == 0) {
            return;
        }
        const auto lParam = static_cast<LPARAM>(m.lParam);
        switch (m.message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            sink.OnKey(id, m.message, m.wParam, lParam);
            break;
        case WM_CHAR:
            sink.OnChar(id, m.wParam);
            break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_LBUTTONDBLCLK:
            // Positions are relative to the client area and packed as two signed 16-bit halves. In
            // a captured drag past the left edge, a low half of 0xFFFF means x = -1, not 65535.
            sink.OnMouse(id, m.message, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), m.wParam);
            break;
        case WM_SETFOCUS:
            sink.OnFocus(id, true);
            break;
        case WM_KILLFOCUS:
            sink.OnFocus(id, false);
            break;
        case WM_CLOSE:
            sink.OnCloseRequest(id);
            break;
        // The window procedure has already validated the area, so the system does not repeat the
        // message: this call is the sink's notice of that exposure.
        case WM_PAINT:
            sink.OnExposed(id);
            break;
        case WM_SIZE:
            Resized(sink, id, m.wParam, lParam);
            break;
        // The position is asked for afresh instead of being unpacked from lParam, which for a
        // child is relative to its parent, while GetNativeBounds answers in screen coordinates.
        // Several queued moves therefore all report the latest place. If the window has gone,
        // nothing is reported.
        case WM_MOVE: {
            RECT client;
            if (GetNativeBounds(id, &client)) {
                sink.OnMoved(id, client.left, client.top);
            }
            break;
        }
        case WM_SHOWWINDOW:
            sink.OnVisibility(id, m.wParam == 0);
            break;
        default:
            break;
        }
    }

    // A minimized window reports a client size of 0 by 0, which is kept from the sink: it hears
    // OnMinimized(true) alone. The next WM_SIZE of another kind first ends that state and then
    // reports the size.
    void Resized(NativeEventSink& sink, std::uint64_t id, WPARAM kind, LPARAM size)
    {
        constexpr WPARAM kMinimized = 1; // SIZE_MINIMIZED
        if (kind == kMinimized) {
            minimized_.insert(id);
            sink.OnMinimized(id, true);
            return;
        }
        if (minimized_.erase(id) > 0) {
            sink.OnMinimized(id, false);
        }
        // The width is in the low word and the height in the high word: 0x02580320 gives 0x0320 =
        // 800 by 0x0258 = 600.
        sink.OnResized(id, LOWORD(static_cast<DWORD_PTR>(size)), HIWORD(static_cast<DWORD_PTR>(size)));
    }

    std::set<std::uint64_t> windows_;
    // Lets Resized tell a restore from a plain resize, since both can arrive with the same WM_SIZE
    // kind.
    std::set<std::uint64_t> minimized_;
};

class Win32MonitorSource final : public MonitorSource {
public:
    // Nothing is cached: this and each Devices() call enumerate again, so a monitor plugged in
    // meanwhile shows up at the next call.
    bool Available() override { return !Devices().empty(); }

    std::vector<DisplayDeviceInfo> Devices() override
    {
        std::vector<DisplayDeviceInfo> devices;
        for (const win32::MonitorInfo& m : win32::DisplayDevices()) {
            DisplayDeviceInfo d;
            // The layer names devices as "DISPLAY1"; the system's "\\.\DISPLAY1" is that behind its prefix.
            d.deviceName = m.deviceName.rfind("\\\\.\\", 0) == 0 ? m.deviceName.substr(4) : m.deviceName;
            d.description = m.description;
            d.monitorDescription = m.monitorDescription;
            // Adapters are not filtered by state, so ones that are not part of the desktop can be
            // in the list; these flags tell them apart.
            d.stateFlags = m.stateFlags;
            d.bounds = RECT{m.left, m.top, m.right, m.bottom};
            d.workArea = RECT{m.workLeft, m.workTop, m.workRight, m.workBottom};
            d.bitsPerPixel = m.bitsPerPixel;
            d.frequency = m.frequency;
            devices.push_back(d);
        }
        return devices;
    }
};

class Win32MessageBoxPresenter final : public MessageBoxPresenter {
public:
    // Blocks until the user closes the box, because MessageBoxW is modal.
    void Show(const std::string& text, const std::string& caption, MessageBoxIcon icon) override
    {
        win32::BoxIcon kind = win32::BoxIcon::None;
        switch (icon) {
        case MessageBoxIcon::Error:
            kind = win32::BoxIcon::Error;
            break;
        case MessageBoxIcon::Warning:
            kind = win32::BoxIcon::Warning;
            break;
        case MessageBoxIcon::Information:
            kind = win32::BoxIcon::Information;
            break;
        case MessageBoxIcon::Question:
            kind = win32::BoxIcon::Question;
            break;
        case MessageBoxIcon::None:
            break;
        }
        win32::ShowMessageBox(text, caption, kind);
    }
};

// ShellExecuteW itself: the system's handler for the address or file.
class SystemShellLauncher final : public ShellLauncher {
public:
    // Expects exactly a program name and a target. The name, argv[0], is ignored because the shell
    // picks the handler; any other count fails without launching.
    bool Launch(const std::vector<std::string>& argv) override
    {
        // ShellExecuteW reports success as a value above 32 and failures as smaller codes: 2, file
        // not found, gives false.
        constexpr std::intptr_t kStarted = 32;
        return argv.size() == 2 && win32::OpenWithShell(argv[1]) > kStarted;
    }
};

} // namespace

// Null both for a window without a record and for one whose record has no native part (id 0). The
// result carries the system's handle, although its type is the layer's HWND.
HWND GetSystemWindow(HWND window)
{
    const WindowRecord* record = FindWindowRecord(window);
    return record != nullptr && record->nativeId != 0 ? reinterpret_cast<HWND>(record->nativeId) : nullptr;
}

// Each backend starts with an empty windows_, but the message queue behind PumpMessages is shared
// by the process. With two backends, the one that pumps first would take the other's messages and
// drop them.
std::unique_ptr<WindowBackend> CreateDefaultWindowBackend()
{
    return std::make_unique<Win32WindowBackend>();
}

std::unique_ptr<MonitorSource> CreateDefaultMonitorSource()
{
    return std::make_unique<Win32MonitorSource>();
}

std::unique_ptr<MessageBoxPresenter> CreateDefaultMessageBoxPresenter()
{
    return std::make_unique<Win32MessageBoxPresenter>();
}

std::unique_ptr<ShellLauncher> CreateDefaultShellLauncher()
{
    return std::make_unique<SystemShellLauncher>();
}
