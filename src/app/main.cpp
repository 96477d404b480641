// The aquarium screensaver program: the saver in the mode its command line asks for, or a headless
// screenshot of the configured aquarium.
#include "app/AquariumApp.h"
#include "app/Screenshot.h"
#include "app/Startup.h"
#include "host/SaverEntry.h"
#include "platform/Translation.h"
#include "ui/SettingsDialog.h"

int main(int argc, char** argv)
{
    SetUpTranslations(DefaultCatalogFolder());
    if (WantsScreenshot(argc, argv)) {
        // The options are read before the program folder becomes the current directory, so a relative
        // output path names a file where the command was given.
        ScreenshotOptions options;
        if (!ParseScreenshotOptions(argc, argv, options)) {
            return 2;
        }
        PrepareProcess();
        return RunScreenshot(options);
    }
    PrepareProcess();
    AquariumApp::SetSettingsDialogRunner(
        [](HWND parent, AquariumApp& app) { return ShowSettingsDialog(parent, app); });
    return RunSaverProgram(nullptr, [] { return std::make_unique<AquariumApp>(); });
}
