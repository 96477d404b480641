// The restart loop.
#include "host/SaverEntry.h"

#include "platform/System.h"

int RunSaverProgram(HINSTANCE instance, const SaverFactory& makeApplication)
{
    InstallQuitSignalHandlers();
    g_restart.instance = instance;
    g_restart.nextMode = SaverMode::Unset;
    HRESULT result = S_OK;
    // A quit signal during one application object ends the program with it, whatever restart it asked for.
    while (g_restart.restart && !QuitRequested()) {
        g_restart.restart = false;
        std::unique_ptr<SaverHost> app = makeApplication();
        app->SetMode(g_restart.nextMode);
        const HRESULT setup = app->Setup(instance);
        if (FAILED(setup)) {
            app->ShowError(setup);
            return 0;
        }
        result = app->Run();
        app.reset();
    }
    return static_cast<int>(result);
}
