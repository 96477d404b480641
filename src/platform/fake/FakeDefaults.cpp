// The defaults of aq_platform_fake: every native part is a fake. The fake monitor source starts with one
// primary 1024 x 768 monitor.
#include "platform/PlatformDefaults.h"
#include "platform/fake/FakePlatform.h"

std::unique_ptr<WindowBackend> CreateDefaultWindowBackend()
{
    return std::make_unique<FakeWindowBackend>();
}

std::unique_ptr<MonitorSource> CreateDefaultMonitorSource()
{
    auto source = std::make_unique<FakeMonitorSource>();
    source->AddMonitor(RECT{0, 0, 1024, 768}, true);
    return source;
}

std::unique_ptr<MessageBoxPresenter> CreateDefaultMessageBoxPresenter()
{
    return std::make_unique<RecordingMessageBoxPresenter>();
}

std::unique_ptr<ShellLauncher> CreateDefaultShellLauncher()
{
    return std::make_unique<RecordingShellLauncher>();
}
