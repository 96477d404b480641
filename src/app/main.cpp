// The aquarium screensaver program: the saver in the mode its command line asks for, or a headless
// screenshot of the configured aquarium.
#include "app/AquariumApp.h"
#include "app/Screenshot.h"
#include "app/Startup.h"
#include "host/SaverEntry.h"
#include "ui/SettingsDialog.h"

int main(int argc, char** argv)
{
    PrepareProcess();
    AquariumApp::SetSettingsDialogRunner(
        [](HWND parent, AquariumApp& app) { ShowSettingsDialog(parent, app); });
    if (WantsScreenshot(argc, argv)) {
        ScreenshotOptions options;
        return ParseScreenshotOptions(argc, argv, options) ? RunScreenshot(options) : 2;
    }
    return RunSaverProgram(nullptr, [] { return std::make_unique<AquariumApp>(); });
}
