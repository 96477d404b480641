// The restart loop.
#include "host/SaverEntry.h"

#include "platform/System.h"

int RunSaverProgram(HINSTANCE instance, const SaverFactory& makeApplication)
{
    InstallQuitSignalHandlers();
    EndForkedChildrenWithProgram();
    g_restart.instance = instance;
    g_restart.nextMode = SaverMode::Unset;
    HRESULT result = S_OK;
    int exitStatus = 0;
    // A quit signal during one application object ends the program with it, whatever restart it asked for.
    while (g_restart.restart && !QuitRequested()) {
        g_restart.restart = false;
        std::unique_ptr<SaverHost> app = makeApplication();
        app->SetMode(g_restart.nextMode);
        const HRESULT setup = app->Setup(instance);
        if (FAILED(setup)) {
            app->ShowError(setup);
            return app->ExitStatus();
        }
        result = app->Run();
        exitStatus = app->ExitStatus();
        app.reset();
    }
    return exitStatus != 0 ? exitStatus : static_cast<int>(result);
}
