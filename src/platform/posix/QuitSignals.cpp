// SIGTERM and SIGINT noted by an async-signal-safe handler for the message queue to act on. In a file of its
// own: the window core needs it, and nothing else of the system services.
#include "platform/System.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> g_quitSignals{0};
static_assert(std::atomic<int>::is_always_lock_free);

void NoteQuitSignal(int /*signal*/)
{
    g_quitSignals.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

void InstallQuitSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = NoteQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TakeQuitSignal()
{
    return g_quitSignals.exchange(0, std::memory_order_relaxed) != 0;
}
