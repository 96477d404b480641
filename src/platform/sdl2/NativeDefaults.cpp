// The defaults of aq_platform: SDL2 windows, monitors and message boxes; programs start with xdg-open.
#include "platform/PlatformDefaults.h"
#include "platform/System.h"
#include "platform/posix/Spawn.h"
#include "platform/sdl2/SdlBackends.h"

namespace {

// Picks the concrete classes behind the platform's interfaces: windows, monitors and message boxes
// come from the SDL2 factories, and the launcher defined here passes its argument vector on to
// SpawnDetached. Each call makes a new object that the caller owns.
class SpawnLauncher final : public ShellLauncher {
public:
    bool Launch(const std::vector<std::string>& argv) override { return SpawnDetached(argv); }
};

} // namespace

std::unique_ptr<WindowBackend> CreateDefaultWindowBackend()
{
    return CreateSdlWindowBackend();
}
std::unique_ptr<MonitorSource> CreateDefaultMonitorSource()
{
    return CreateSdlMonitorSource();
}
std::unique_ptr<MessageBoxPresenter> CreateDefaultMessageBoxPresenter()
{
    return CreateSdlMessageBoxPresenter();
}
std::unique_ptr<ShellLauncher> CreateDefaultShellLauncher()
{
    return std::make_unique<SpawnLauncher>();
}
