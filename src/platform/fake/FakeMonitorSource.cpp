// The fake monitor source.
#include "platform/fake/FakePlatform.h"

// Appends an attached device whose work area equals its full bounds, and returns a reference into
// the vector, which a later call may invalidate by reallocating.
DisplayDeviceInfo& FakeMonitorSource::AddMonitor(const RECT& bounds, bool primary)
{
    const std::string n = std::to_string(devices.size() + 1);
    DisplayDeviceInfo d;
    d.deviceName = "DISPLAY" + n;
    d.description = "Fake adapter " + n;
    d.monitorDescription = "Fake monitor " + n;
    d.stateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (primary ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
    d.bounds = bounds;
    d.workArea = bounds;
    devices.push_back(d);
    return devices.back();
}
