// Fakes of the platform's native parts, for tests: a window backend whose windows are records and whose
// input is injected, a monitor source with any layout, and recorders for message boxes and started
// programs. aq_platform_fake installs one of each by default; the accessors below reach them.
#pragma once

#include "platform/MessageBox.h"
#include "platform/Monitors.h"
#include "platform/System.h"
#include "platform/WindowBackend.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class FakeWindowBackend final : public WindowBackend {
public:
    struct Window {
        NativeWindowSpec spec;
        RECT bounds;
        bool visible = false;
        bool topMost = false;
        std::vector<std::uint32_t> presented; // the last image PresentPixels copied
        int presentedWidth = 0;
        int presentedHeight = 0;
    };

    std::uint64_t CreateNativeWindow(const NativeWindowSpec& spec) override;
    void DestroyNativeWindow(std::uint64_t id) override;
    void SetNativeBounds(std::uint64_t id, const RECT& clientRect) override;
    void SetNativeVisible(std::uint64_t id, bool visible) override;
    void SetNativeTopMost(std::uint64_t id, bool topMost) override;
    void SetNativeTitle(std::uint64_t id, const std::string& title) override;
    void RaiseNativeWindow(std::uint64_t id) override;
    bool GetNativeBounds(std::uint64_t id, RECT* clientRect) override;
    bool GetForeignClientSize(std::uintptr_t foreignWindow, int* width, int* height) override;
    void SetCursorVisible(bool visible) override;
    bool GetCursorPosition(POINT* point) override;
    void PumpEvents(NativeEventSink& sink) override;
    // Advances the fake clock by the timeout instead of sleeping; false for an endless wait with nothing
    // injected.
    bool WaitForEvents(int timeoutMs) override;
    void Wake() override {}
    std::uint64_t NowMs() override { return nowMs; }
    void PresentPixels(std::uint64_t id, const std::uint32_t* pixels, int width, int height) override;

    // Test controls. Injected events reach the sink at the next pump, in order.
    void InjectKey(std::uint64_t id, UINT message, WPARAM virtualKey);
    void InjectMouse(std::uint64_t id, UINT message, int x, int y, WPARAM buttons = 0);
    void InjectFocus(std::uint64_t id, bool gained);
    void InjectClose(std::uint64_t id);
    void InjectExpose(std::uint64_t id);
    void InjectResize(std::uint64_t id, int width, int height);
    void InjectVisibility(std::uint64_t id, bool unseen);
    // The native id of a window handle's native window (0 when none).
    static std::uint64_t NativeIdOf(HWND window);

    std::map<std::uint64_t, Window> windows;
    std::map<std::uintptr_t, SIZE> foreignWindows; // foreign parents the tests pretend exist
    bool cursorVisible = true;
    bool failCreation = false;
    std::uint64_t nowMs = 1000;

private:
    struct Event {
        enum class Kind { Key, Mouse, Focus, Close, Expose, Resize, Visibility } kind;
        std::uint64_t id;
        UINT message = 0;
        WPARAM wParam = 0;
        int x = 0;
        int y = 0;
        bool flag = false;
    };
    std::vector<Event> events_;
    std::uint64_t nextId_ = 1;
};

class FakeMonitorSource final : public MonitorSource {
public:
    bool Available() override { return available; }
    std::vector<DisplayDeviceInfo> Devices() override { return devices; }

    // Adds an attached device over `bounds` ("DISPLAY<n>", "Fake adapter <n>", "Fake monitor <n>").
    DisplayDeviceInfo& AddMonitor(const RECT& bounds, bool primary = false);

    bool available = true;
    std::vector<DisplayDeviceInfo> devices;
};

class RecordingMessageBoxPresenter final : public MessageBoxPresenter {
public:
    struct Shown {
        std::string text;
        std::string caption;
        MessageBoxIcon icon;
    };
    void Show(const std::string& text, const std::string& caption, MessageBoxIcon icon) override
    {
        shown.push_back(Shown{text, caption, icon});
    }
    std::vector<Shown> shown;
};

class RecordingShellLauncher final : public ShellLauncher {
public:
    bool Launch(const std::vector<std::string>& argv) override
    {
        launched.push_back(argv);
        return succeed;
    }
    std::vector<std::vector<std::string>> launched;
    bool succeed = true;
};

// The fakes installed by aq_platform_fake (installing them anew where a test replaced them).
FakeWindowBackend& FakeWindows();
FakeMonitorSource& FakeMonitors();
RecordingMessageBoxPresenter& FakeMessageBoxes();
RecordingShellLauncher& FakeShell();
