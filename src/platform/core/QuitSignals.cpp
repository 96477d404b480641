// Quit signals noted for the message queue to act on, or ending the process while a message box waits, the
// same on every system: the backend installs the system's handler (SIGTERM and SIGINT on Linux; Ctrl+C,
// Ctrl+Break and a closed console on Windows), which calls NoteQuitSignal. In a file of its own: the window
// core needs it, and nothing else of the system services.
#include "platform/core/QuitSignals.h"
#include "platform/System.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<int> g_quitSignals{0};
// Set by the first quit signal and never cleared: modal loops nested inside others, and long operations, ask
// it to give up their wait, however the window system has used the signal meanwhile.
std::atomic<bool> g_quitRequested{false};
// Live QuitSignalsEndProcess scopes. The handler notes the signal before it reads this, and a scope counts
// itself before it reads the noted signals, so a signal arriving as a scope begins is never missed by both.
std::atomic<int> g_endingScopes{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

} // namespace

void NoteQuitSignal()
{
    g_quitRequested.store(true);
    g_quitSignals.fetch_add(1);
    if (g_endingScopes.load() > 0) {
        std::_Exit(0);
    }
}

bool TakeQuitSignal()
{
    return g_quitSignals.exchange(0, std::memory_order_relaxed) != 0;
}

bool QuitRequested()
{
    return g_quitRequested.load(std::memory_order_relaxed);
}

QuitSignalsEndProcess::QuitSignalsEndProcess()
{
    g_endingScopes.fetch_add(1);
    if (g_quitSignals.load() > 0) {
        std::_Exit(0);
    }
}

QuitSignalsEndProcess::~QuitSignalsEndProcess()
{
    g_endingScopes.fetch_sub(1);
}
