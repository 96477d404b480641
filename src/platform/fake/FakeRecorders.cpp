// Accessors of the installed fakes.
#include "platform/fake/FakePlatform.h"

namespace {

// Hands tests the active native part as its fake type, so that they can reach the fake's own
// members. Each accessor passes the active object and the matching install function to Installed,
// which casts first and installs a new fake only when the cast fails.
template <typename Fake, typename Base> Fake& Installed(Base& active, void (*install)(std::unique_ptr<Base>))
{
    if (auto* fake = dynamic_cast<Fake*>(&active)) {
        return *fake;
    }
    auto fresh = std::make_unique<Fake>();
    // Taken before the move, because fresh is null once install has received it.
    Fake& ref = *fresh;
    install(std::move(fresh));
    return ref;
}

} // namespace

FakeWindowBackend& FakeWindows()
{
    return Installed<FakeWindowBackend, WindowBackend>(ActiveWindowBackend(), InstallWindowBackend);
}

FakeMonitorSource& FakeMonitors()
{
    return Installed<FakeMonitorSource, MonitorSource>(ActiveMonitorSource(), InstallMonitorSource);
}

RecordingMessageBoxPresenter& FakeMessageBoxes()
{
    return Installed<RecordingMessageBoxPresenter, MessageBoxPresenter>(ActiveMessageBoxPresenter(),
                                                                        InstallMessageBoxPresenter);
}

RecordingShellLauncher& FakeShell()
{
    return Installed<RecordingShellLauncher, ShellLauncher>(ActiveShellLauncher(), InstallShellLauncher);
}
