// What the system backends' quit-signal handlers call (core/QuitSignals.cpp keeps the signals).
#pragma once

// Notes one quit signal, and ends the process at once with status 0 while a QuitSignalsEndProcess scope
// lives. Async-signal-safe: a Linux signal handler and the Windows console handler thread call it.
void NoteQuitSignal();
