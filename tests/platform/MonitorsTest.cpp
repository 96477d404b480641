// Monitor answers from a fake source, and the single-monitor answers when no display can be asked.
#include "platform/Monitors.h"
#include "platform/System.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with an empty fake source. AddMonitor appends a device and returns its record
// for changes; devices are named DISPLAY1, DISPLAY2 and so on in that order.
class MonitorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallMonitorSource(std::make_unique<FakeMonitorSource>());
        source = &FakeMonitors();
    }
    // Does not own the object: the installed source does, and SetUp fetches the pointer anew for
    // each test.
    FakeMonitorSource* source = nullptr;
};

TEST_F(MonitorsTest, DevicesAreListedWithMirrorsAndDetachedOnes)
{
    source->AddMonitor(RECT{0, 0, 1920, 1080}, true);
    source->AddMonitor(RECT{1920, 0, 3200, 1024});
    DisplayDeviceInfo& mirror = source->AddMonitor(RECT{0, 0, 1920, 1080});
    // Assigning replaces the flags, so the mirror is no longer marked as attached to the desktop
    // either.
    mirror.stateFlags = DISPLAY_DEVICE_MIRRORING_DRIVER;
    DisplayDeviceInfo& detached = source->AddMonitor(RECT{});
    detached.stateFlags = 0;

    DISPLAY_DEVICE dd;
    dd.cb = sizeof dd;
    // The index counts from 0 and the name from 1, so index 1 is DISPLAY2.
    ASSERT_TRUE(EnumDisplayDevices(nullptr, 1, &dd, 0));
    EXPECT_STREQ(dd.DeviceName, "DISPLAY2");
    EXPECT_EQ(dd.StateFlags, DISPLAY_DEVICE_ATTACHED_TO_DESKTOP);
    ASSERT_TRUE(EnumDisplayDevices(nullptr, 2, &dd, 0));
    EXPECT_EQ(dd.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER, DISPLAY_DEVICE_MIRRORING_DRIVER);
    // Four devices have indexes 0 to 3. The failure at 4 is what ends a caller's enumeration loop.
    EXPECT_FALSE(EnumDisplayDevices(nullptr, 4, &dd, 0));

    DISPLAY_DEVICE monitor;
    monitor.cb = sizeof monitor;
    // Given a device name, the call describes the monitor connected to that device and not the
    // device itself.
    ASSERT_TRUE(EnumDisplayDevices("DISPLAY2", 0, &monitor, 0));
    EXPECT_STREQ(monitor.DeviceString, "Fake monitor 2");

    DEVMODE mode;
    mode.dmSize = sizeof mode;
    ASSERT_TRUE(EnumDisplaySettings("DISPLAY2", ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPosition.x, 1920);
    // Width is the difference of the edges: 3200 - 1920 = 1280.
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
    EXPECT_EQ(mode.dmPelsHeight, 1024u);
    EXPECT_FALSE(EnumDisplaySettings("DISPLAY4", ENUM_CURRENT_SETTINGS, &mode)); // detached

    // The mirror and the detached device are listed above but not counted here. The virtual screen
    // spans both real monitors, from 0 to 3200, while SM_CXSCREEN is the primary monitor alone.
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
}

TEST_F(MonitorsTest, MonitorFromRectPicksTheLargestOverlapAndHonoursTheFlags)
{
    source->AddMonitor(RECT{0, 0, 1920, 1080}, true);
    source->AddMonitor(RECT{1920, 0, 3200, 1024});
    // Of its 800 columns 120 lie on the first monitor and 680 on the second, so the second wins
    // although the rectangle starts on the first.
    const RECT mostlyRight{1800, 0, 2600, 600};
    HMONITOR right = MonitorFromRect(&mostlyRight, MONITOR_DEFAULTTONULL);
    MONITORINFOEX info;
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfo(right, &info));
    EXPECT_EQ(info.rcMonitor.left, 1920);
    EXPECT_EQ(info.dwFlags, 0u);
    EXPECT_STREQ(info.szDevice, "DISPLAY2");

    const RECT outside{5000, 5000, 5100, 5100};
    EXPECT_EQ(MonitorFromRect(&outside, MONITOR_DEFAULTTONULL), nullptr);
    ASSERT_TRUE(GetMonitorInfo(MonitorFromRect(&outside, MONITOR_DEFAULTTOPRIMARY), &info));
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    ASSERT_TRUE(GetMonitorInfo(MonitorFromRect(&outside, MONITOR_DEFAULTTONEAREST), &info));
    // The second monitor ends 1800 pixels left of the rectangle and the first 3080, with nearly
    // the same vertical gap, so the second is nearer.
    EXPECT_EQ(info.rcMonitor.left, 1920);

    MONITORINFO small;
    // MONITORINFO takes 40 bytes. A size one short is refused, even with a valid monitor handle.
    small.cbSize = 39;
    EXPECT_FALSE(GetMonitorInfo(right, &small));
}

// One query to MonitorFromRect, and whether the fallback primary monitor is the expected answer.
struct FallbackRectCase {
    RECT rect;
    DWORD flags;
    bool primary;
};

TEST_F(MonitorsTest, FallbackAnswersDescribeOnePrimaryMonitor)
{
    source->available = false;
    // The screen size is asked for and not assumed, so the edge cases below fit whatever the
    // fallback reports.
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    // The single monitor covers 0 to w and 0 to h with the far edges left out. A rectangle that
    // only touches an edge misses it and gives null, unless the flags ask for the primary or
    // nearest monitor.
    const FallbackRectCase cases[] = {
        {{0, 0, 10, 10}, MONITOR_DEFAULTTONULL, true},
        {{-10, 0, 0, 10}, MONITOR_DEFAULTTONULL, false},    // right <= 0
        {{0, -10, 10, 0}, MONITOR_DEFAULTTONULL, false},    // bottom <= 0
        {{w, 0, w + 10, 10}, MONITOR_DEFAULTTONULL, false}, // left >= width
        {{0, h, 10, h + 10}, MONITOR_DEFAULTTONULL, false}, // top >= height
        {{w, 0, w + 10, 10}, MONITOR_DEFAULTTOPRIMARY, true},
        {{w, 0, w + 10, 10}, MONITOR_DEFAULTTONEAREST, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MonitorFromRect(&c.rect, c.flags) == kFallbackPrimaryMonitor, c.primary)
            << c.rect.left << "," << c.rect.top << " flags " << c.flags;
    }

    MONITORINFOEX info;
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfo(kFallbackPrimaryMonitor, &info));
    EXPECT_EQ(info.rcMonitor.right, w);
    EXPECT_STREQ(info.szDevice, "DISPLAY");
    // Only the fallback handle is known in this state; another value is refused.
    EXPECT_FALSE(GetMonitorInfo(reinterpret_cast<HMONITOR>(std::uintptr_t{5}), &info));

    DISPLAY_DEVICE dd;
    dd.cb = 168;
    ASSERT_TRUE(EnumDisplayDevices(nullptr, 0, &dd, 0));
    EXPECT_STREQ(dd.DeviceName, "DISPLAY");
    // 5 is DISPLAY_DEVICE_ATTACHED_TO_DESKTOP (1) together with DISPLAY_DEVICE_PRIMARY_DEVICE (4).
    EXPECT_EQ(dd.StateFlags, 5u);
    EXPECT_FALSE(EnumDisplayDevices(nullptr, 1, &dd, 0));
    // One byte less than the size accepted above is refused, although device 0 exists.
    dd.cb = 167;
    EXPECT_FALSE(EnumDisplayDevices(nullptr, 0, &dd, 0));

    // Callers that look the multi-monitor functions up find none and take their own fallbacks.
    EXPECT_EQ(GetProcAddress(GetModuleHandle("USER32"), "MonitorFromRect"), nullptr);
    source->available = true;
    // The answer follows the state of the source at the time of the lookup, so the same name is
    // now found.
    EXPECT_NE(GetProcAddress(GetModuleHandle("USER32"), "MonitorFromRect"), nullptr);
}

TEST_F(MonitorsTest, ScreenSaverRunningFlagRoundTrips)
{
    BOOL old = TRUE;
    EXPECT_TRUE(SystemParametersInfo(SPI_SCREENSAVERRUNNING, TRUE, &old, 0));
    BOOL now = FALSE;
    SystemParametersInfo(SPI_GETSCREENSAVERRUNNING, 0, &now, 0);
    EXPECT_TRUE(now);
    // The old value may be declined with null. Setting the flag back also keeps it from staying on
    // for later tests.
    SystemParametersInfo(SPI_SCREENSAVERRUNNING, FALSE, nullptr, 0);
    SystemParametersInfo(SPI_GETSCREENSAVERRUNNING, 0, &now, 0);
    EXPECT_FALSE(now);
}

} // namespace
