// The program's entry: the restart loop that builds one application object after another while a restart
// is requested (the running saver handing over to its settings dialog, or the dialog starting the saver).
#pragma once

#include "host/SaverHost.h"

#include <functional>
#include <memory>

// Makes a fresh application object for one pass of the loop.
using SaverFactory = std::function<std::unique_ptr<SaverHost>()>;

// Runs passes while g_restart.restart is set: each pass makes an object, gives it the next mode (Unset on
// the first pass: taken from the command line), calls Setup and Run and destroys it. A failure of Setup is
// shown and ends the program. SIGTERM and SIGINT end it cleanly (see InstallQuitSignalHandlers). Returns the
// exit code: the last object's ExitStatus when it asks for one (a failure in a hack mode), else Run's result
// of the last object, or 0 after a start-up failure.
int RunSaverProgram(HINSTANCE instance, const SaverFactory& makeApplication);
