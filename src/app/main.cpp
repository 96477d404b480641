// The aquarium screensaver program: the saver in the mode its command line asks for, or a headless
// screenshot of the configured aquarium.
#include "app/AquariumApp.h"
#include "app/ProgramInfo.h"
#include "app/Screenshot.h"
#include "app/Startup.h"
#include "host/SaverEntry.h"
#include "platform/DisplayProbe.h"
#include "platform/Translation.h"
#include "ui/SettingsDialog.h"

#include <cstdio>

int main(int argc, char** argv)
{
    SetUpTranslations(DefaultCatalogFolder());
    switch (FindInfoRequest(argc, argv)) {
    case InfoRequest::Help:
        PrintHelp(stdout);
        return 0;
    case InfoRequest::Version:
        PrintVersion(stdout);
        return 0;
    case InfoRequest::None:
        break;
    }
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
    // Every other mode draws on X11: without a display it says so at once, before anything is written.
    if (const DisplayAnswer display = ProbeXDisplay(); display != DisplayAnswer::Answers) {
        std::fprintf(stderr, "aquarium: %s\n", NoDisplayText(display).c_str());
        return 1;
    }
    PrepareProcess();
    AquariumApp::SetSettingsDialogRunner(
        [](HWND parent, AquariumApp& app) { return ShowSettingsDialog(parent, app); });
    return RunSaverProgram(nullptr, [] { return std::make_unique<AquariumApp>(); });
}
