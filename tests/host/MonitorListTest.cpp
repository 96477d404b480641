// The monitor list from the display devices, and the single-monitor answers without the system functions.
#include "HostFixture.h"

#include "host/MonitorApi.h"

#include <string>

namespace {

using MonitorListTest = HostFixture;

// Four devices give three entries. The mirror leaves no gap, so the third device becomes entry 1
// and the fourth entry 2, while the names keep the device's own number.
TEST_F(MonitorListTest, MirrorsAreSkippedAndDetachedDevicesListedWithoutHandle)
{
    FakeMonitorSource& source = FakeMonitors();
    source.AddMonitor(RECT{0, 0, 1920, 1080}, true);
    source.AddMonitor(RECT{0, 0, 1920, 1080}).stateFlags = DISPLAY_DEVICE_MIRRORING_DRIVER;
    // With no state flags the device is not attached to the desktop; its rectangle is empty too.
    source.AddMonitor(RECT{}).stateFlags = 0;
    source.AddMonitor(RECT{1920, 100, 3200, 1124});
    TestHost host;
    host.EnumerateMonitors();
    ASSERT_EQ(host.MonitorCount(), 3);
    EXPECT_STREQ(host.Monitor(0).adapterDescription.data(), "Fake adapter 1");
    EXPECT_STREQ(host.Monitor(0).monitorDescription.data(), "Fake monitor 1");
    EXPECT_NE(host.Monitor(0).monitor, nullptr);
    EXPECT_EQ(host.Monitor(1).monitor, nullptr); // detached
    EXPECT_STREQ(host.Monitor(1).adapterDescription.data(), "Fake adapter 3");
    const RECT second = host.Monitor(2).rect;
    EXPECT_EQ(second.left, 1920);
    EXPECT_EQ(second.top, 100);
    EXPECT_EQ(second.right, 3200);
    EXPECT_EQ(second.bottom, 1124);
    EXPECT_NE(host.Monitor(2).monitor, host.Monitor(0).monitor);
    // Listing monitors does not match them to Direct3D adapters, so the ordinal still holds -1.
    EXPECT_EQ(host.Monitor(2).adapterOrdinal, -1);
}

// The ten monitors stand side by side, each 800 wide, with only the first primary. The list stops
// at nine, and entry 8 being the ninth device shows that it is the last one that is dropped.
TEST_F(MonitorListTest, ATenthDeviceIsIgnored)
{
    for (int i = 0; i < 10; ++i) {
        FakeMonitors().AddMonitor(RECT{i * 800, 0, i * 800 + 800, 600}, i == 0);
    }
    TestHost host;
    host.EnumerateMonitors();
    ASSERT_EQ(host.MonitorCount(), 9);
    EXPECT_STREQ(host.Monitor(8).adapterDescription.data(), "Fake adapter 9");
}

TEST_F(MonitorListTest, WithoutTheSystemFunctionsOnePrimaryMonitorAnswers)
{
    FakeMonitors().available = false;
    TestHost host;
    host.EnumerateMonitors();
    ASSERT_EQ(host.MonitorCount(), 1);
    EXPECT_STREQ(host.Monitor(0).adapterDescription.data(), "DISPLAY");
    EXPECT_EQ(host.Monitor(0).monitor, kFallbackPrimaryMonitor);
    EXPECT_EQ(host.Monitor(0).rect.right, kFallbackScreenWidth);
    EXPECT_EQ(host.Monitor(0).rect.bottom, kFallbackScreenHeight);
}

TEST_F(MonitorListTest, FallbackAnswers)
{
    // Has to be switched off before Load, which decides there between the system functions and the
    // fallback.
    FakeMonitors().available = false;
    const MonitorApi api = MonitorApi::Load();
    EXPECT_FALSE(api.system);
    struct RectCase {
        RECT rect;
        DWORD flags;
        HMONITOR expected;
    };
    // Right and bottom edges are exclusive, so a rectangle ending at 0 or starting at the screen's
    // width or height only touches the screen and misses it. The last case overlaps it by 10 by 10
    // pixels. For a miss the flag decides: nearest and primary still give the one monitor, null
    // gives none.
    const RectCase cases[] = {
        {{-100, -100, -1, -1}, MONITOR_DEFAULTTONEAREST, kFallbackPrimaryMonitor},
        {{-100, -100, -1, -1}, MONITOR_DEFAULTTOPRIMARY, kFallbackPrimaryMonitor},
        {{-100, -100, 0, 50}, MONITOR_DEFAULTTONULL, nullptr},
        {{10, -100, 50, 0}, MONITOR_DEFAULTTONULL, nullptr},
        {{kFallbackScreenWidth, 0, kFallbackScreenWidth + 10, 10}, MONITOR_DEFAULTTONULL, nullptr},
        {{10, kFallbackScreenHeight, 20, kFallbackScreenHeight + 10}, MONITOR_DEFAULTTONULL, nullptr},
        {{-10, -10, 10, 10}, MONITOR_DEFAULTTONULL, kFallbackPrimaryMonitor},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.rect.left) + "," + std::to_string(c.rect.top));
        EXPECT_EQ(api.monitorFromRect(&c.rect, c.flags), c.expected);
    }

    MONITORINFOEX info;
    info.cbSize = sizeof(MONITORINFOEX);
    ASSERT_TRUE(api.getMonitorInfo(kFallbackPrimaryMonitor, &info));
    EXPECT_EQ(info.rcMonitor.right, kFallbackScreenWidth);
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_STREQ(info.szDevice, "DISPLAY");
    // One byte short of the plain MONITORINFO, which takes 40: two 4-byte fields and two 16-byte
    // rectangles.
    info.cbSize = 39;
    EXPECT_FALSE(api.getMonitorInfo(kFallbackPrimaryMonitor, &info));
    // The size is valid again, so this refusal can only come from the unknown handle.
    info.cbSize = sizeof(MONITORINFO);
    EXPECT_FALSE(api.getMonitorInfo(reinterpret_cast<HMONITOR>(std::uintptr_t{7}), &info));

    DISPLAY_DEVICE device;
    // 168 bytes reach just to the end of StateFlags: 4 + 32 + 128 + 4. That is enough for the
    // answer, while 167 below is refused.
    device.cb = 168;
    ASSERT_TRUE(api.enumDisplayDevices(nullptr, 0, &device, 0));
    EXPECT_EQ(device.StateFlags, DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE);
    // The fallback knows one device, so index 1 ends the enumeration.
    EXPECT_FALSE(api.enumDisplayDevices(nullptr, 1, &device, 0));
    // Passing a device name asks for the monitors on that device, and the fallback lists none.
    EXPECT_FALSE(api.enumDisplayDevices("DISPLAY", 0, &device, 0));
    device.cb = 167;
    EXPECT_FALSE(api.enumDisplayDevices(nullptr, 0, &device, 0));
}

TEST_F(MonitorListTest, SystemFunctionsAreUsedWhenAllSevenExist)
{
    FakeMonitors().AddMonitor(RECT{0, 0, 800, 600}, true);
    const MonitorApi api = MonitorApi::Load();
    EXPECT_TRUE(api.system);
    // The table holds the platform function itself, so calls through it reach the system without a
    // wrapper.
    EXPECT_EQ(api.monitorFromRect, &MonitorFromRect);
}

} // namespace
