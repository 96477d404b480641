// SIGTERM and SIGINT as the quit signals, noted by an async-signal-safe handler (core/QuitSignals.cpp). In a
// file of its own: the window core needs it, and nothing else of the system services.
#include "platform/core/QuitSignals.h"
#include "platform/System.h"

#include <csignal>

namespace {

void OnQuitSignal(int /*signal*/)
{
    NoteQuitSignal();
}

} // namespace

void InstallQuitSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
