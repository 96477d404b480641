// Test parent windows and posted input, over user32.
#include "platform/win32/Win32Testing.h"

#include "platform/win32/WindowsHeaders.h"

#include "platform/win32/Win32Api.h"

namespace {

constexpr wchar_t kParentClass[] = L"AquariumTestParent";

bool RegisterParentClass()
{
    // The initialiser runs once per process, at the first call. Later calls return that first
    // result, a failure included, without registering again.
    static const bool registered = [] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        // The default procedure answers every message, so closing the window destroys it but posts
        // no quit message to the thread.
        c.lpfnWndProc = DefWindowProcW;
        c.hInstance = ::GetModuleHandleW(nullptr);
        c.lpszClassName = kParentClass;
        return ::RegisterClassExW(&c) != 0;
    }();
    return registered;
}

LPARAM KeyData(UINT scan, bool release)
{
    // Bits 0-15 hold the repeat count 1, the scan code starts at bit 16, and a release also sets
    // bits 30 (was down) and 31 (going up). Scan 0x1C gives 0x001C0001 for the press and
    // 0xC01C0001 for the release.
    return static_cast<LPARAM>(1 | (scan << 16) | (release ? (3u << 30) : 0u));
}

} // namespace

std::uintptr_t CreateTestParentWindow(int x, int y, int width, int height)
{
    if (!RegisterParentClass()) {
        return 0;
    }
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    // Starts as the wanted client area and is grown outwards by the borders and caption, so the
    // client area, not the frame, lands at (x, y). The style must be the one the window is created
    // with.
    RECT frame{x, y, x + width, y + height};
    ::AdjustWindowRectEx(&frame, style, FALSE, 0);
    HWND window = ::CreateWindowExW(0, kParentClass, L"Test parent", style, frame.left, frame.top,
                                    frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    if (window != nullptr) {
        ::ShowWindow(window, SW_SHOWNOACTIVATE);
    }
    return reinterpret_cast<std::uintptr_t>(window);
}

void ResizeTestParentWindow(std::uintptr_t window, int width, int height)
{
    HWND w = reinterpret_cast<HWND>(window);
    // Only the grown size matters here, since SWP_NOMOVE ignores the position. The style is read
    // back from the window so that the added borders match it.
    RECT frame{0, 0, width, height};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(w, GWL_STYLE)), FALSE, 0);
    ::SetWindowPos(w, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DestroyTestParentWindow(std::uintptr_t window)
{
    ::DestroyWindow(reinterpret_cast<HWND>(window));
}

void PumpTestMessages()
{
    MSG message{};
    // The null window takes messages for all windows of the calling thread; the loop returns once
    // the queue is empty instead of waiting.
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

bool PostTestKey(std::uintptr_t systemWindow, unsigned virtualKey)
{
    HWND w = reinterpret_cast<HWND>(systemWindow);
    const UINT scan = ::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    // True means that both messages were queued, not that the window has handled them. The release
    // is not posted when the press fails.
    return ::PostMessageW(w, WM_KEYDOWN, virtualKey, KeyData(scan, false)) != 0 &&
           ::PostMessageW(w, WM_KEYUP, virtualKey, KeyData(scan, true)) != 0;
}

bool PostTestPointer(std::uintptr_t systemWindow, int x, int y, unsigned button)
{
    HWND w = reinterpret_cast<HWND>(systemWindow);
    // x goes into the low word and y into the high one: (10, 20) becomes 0x0014000A.
    const LPARAM at = MAKELPARAM(x, y);
    // The move comes first, and each later message is posted only if the ones before it were
    // queued. A button other than 1 or 2 leaves just the move.
    bool posted = ::PostMessageW(w, WM_MOUSEMOVE, 0, at) != 0;
    if (button == 1) {
        posted = posted && ::PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at) != 0 &&
                 ::PostMessageW(w, WM_LBUTTONUP, 0, at) != 0;
    } else if (button == 2) {
        posted = posted && ::PostMessageW(w, WM_RBUTTONDOWN, MK_RBUTTON, at) != 0 &&
                 ::PostMessageW(w, WM_RBUTTONUP, 0, at) != 0;
    }
    return posted;
}

std::uintptr_t StartTestProgram(const std::string& commandLine)
{
    // CreateProcessW may write into its command line, so it needs this modifiable copy. With no
    // application name given, the program is the line's first token, and a path with spaces needs
    // quotes.
    std::wstring line = win32::Widen(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &process) == 0) {
        return 0;
    }
    ::CloseHandle(process.hThread);
    // The caller owns this process handle until EndTestProgram closes it.
    return reinterpret_cast<std::uintptr_t>(process.hProcess);
}

bool WaitForTestProgram(std::uintptr_t program, int timeoutMs, unsigned* exitCode)
{
    HANDLE process = reinterpret_cast<HANDLE>(program);
    // A timeout of -1 converts to INFINITE, and 0 only checks. The handle stays open whatever the
    // result.
    if (::WaitForSingleObject(process, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) {
        return false;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    if (exitCode != nullptr) {
        *exitCode = code;
    }
    return true;
}

void EndTestProgram(std::uintptr_t program)
{
    HANDLE process = reinterpret_cast<HANDLE>(program);
    // A zero wait tells whether the program has already ended. Termination is asynchronous, hence
    // the second wait of up to 5 s before the handle is closed.
    if (::WaitForSingleObject(process, 0) != WAIT_OBJECT_0) {
        ::TerminateProcess(process, 9);
        ::WaitForSingleObject(process, 5000);
    }
    ::CloseHandle(process);
}

std::vector<std::uintptr_t> TestProgramWindows(std::uintptr_t program)
{
    struct Search {
        DWORD id;
        std::vector<std::uintptr_t> found;
    } search{::GetProcessId(reinterpret_cast<HANDLE>(program)), {}};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            // Matching is by process id, so windows of processes the program itself started are
            // not found.
            if (owner == s->id && ::IsWindowVisible(window)) {
                s->found.push_back(reinterpret_cast<std::uintptr_t>(window));
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<std::uintptr_t> TestChildWindows(std::uintptr_t window)
{
    std::vector<std::uintptr_t> found;
    // Walks the siblings from the top of the Z order down, without entering their own children.
    for (HWND child = ::GetWindow(reinterpret_cast<HWND>(window), GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        found.push_back(reinterpret_cast<std::uintptr_t>(child));
    }
    return found;
}

std::uintptr_t TestDialogItem(std::uintptr_t dialog, int id)
{
    return reinterpret_cast<std::uintptr_t>(::GetDlgItem(reinterpret_cast<HWND>(dialog), id));
}

std::string TestWindowText(std::uintptr_t window)
{
    // Longer text is cut to 511 characters plus the terminator; a failed read leaves the zeroed
    // buffer and so gives an empty string.
    wchar_t text[512] = {};
    ::GetWindowTextW(reinterpret_cast<HWND>(window), text, 512);
    return win32::Narrow(text);
}

std::string TestControlText(std::uintptr_t control)
{
    wchar_t text[512] = {};
    DWORD_PTR copied = 0;
    // The system carries WM_GETTEXT's buffer across processes, so a local array works even for
    // another program's control.
    if (::SendMessageTimeoutW(reinterpret_cast<HWND>(control), WM_GETTEXT, 512,
                              reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied) == 0) {
        return {};
    }
    return win32::Narrow(text);
}

bool PostTestClick(std::uintptr_t button)
{
    // Posted, not sent: a click that opens a modal dialog would otherwise hold the caller until
    // that dialog closed.
    return ::PostMessageW(reinterpret_cast<HWND>(button), BM_CLICK, 0, 0) != 0;
}

bool TestWindowRect(std::uintptr_t window, int& left, int& top, int& right, int& bottom)
{
    RECT r{};
    if (::GetWindowRect(reinterpret_cast<HWND>(window), &r) == 0) {
        return false;
    }
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
    return true;
}

void TestScreenSize(int& width, int& height)
{
    width = ::GetSystemMetrics(SM_CXSCREEN);
    height = ::GetSystemMetrics(SM_CYSCREEN);
}

std::vector<std::uint32_t> CaptureTestScreen(int left, int top, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    if (width <= 0 || height <= 0) {
        return pixels;
    }
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    const BITMAPINFO info = win32::TopDownDibInfo(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        // The previous bitmap is kept to be selected back, because a bitmap still selected into a
        // device context cannot be deleted.
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        // GDI may batch the copy, so it is flushed before the bitmap's memory is read directly.
        if (::BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY) != 0) {
            ::GdiFlush();
            const auto* p = static_cast<const std::uint32_t*>(bits);
            pixels.assign(p, p + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            for (std::uint32_t& pixel : pixels) {
                // The top byte carries no colour in this format; clearing it turns 0xFF102030 into
                // 0x00102030, so captures compare equal by colour alone.
                pixel &= 0x00FFFFFFu;
            }
        }
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
    }
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return pixels;
}
