// Test support for real windows and whole programs on Windows: parent windows made as "another program"
// would (the preview parent of the screen-saver settings), input posted to system windows, programs started
// and ended, their windows found and the screen read. Link aq_platform_win32_testing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A visible top-level system window of its own class at (x, y) with a client area of width x height; 0 on
// failure. Its messages are served by the pumping of the window system, like every window of the thread.
std::uintptr_t CreateTestParentWindow(int x, int y, int width, int height);
void ResizeTestParentWindow(std::uintptr_t window, int width, int height);
void DestroyTestParentWindow(std::uintptr_t window);
// Serves the messages of the windows this thread made (the parent windows above), as the program that owns
// a preview parent does while the preview runs.
void PumpTestMessages();

// Posts a key press and release of the virtual key to the system window (key data as the system packs it).
bool PostTestKey(std::uintptr_t systemWindow, unsigned virtualKey);
// Posts a pointer move to the client position, then, when button is 1 (left) or 2 (right), its press and
// release there.
bool PostTestPointer(std::uintptr_t systemWindow, int x, int y, unsigned button);

// Starts a program with this command line (UTF-8, as the system passes it on); 0 when it cannot be started.
std::uintptr_t StartTestProgram(const std::string& commandLine);
// Waits up to timeoutMs for the program to end; true with its exit code when it did.
bool WaitForTestProgram(std::uintptr_t program, int timeoutMs, unsigned* exitCode);
// Ends the program if it still runs and lets its handle go.
void EndTestProgram(std::uintptr_t program);
// The visible top-level windows of the program.
std::vector<std::uintptr_t> TestProgramWindows(std::uintptr_t program);
// The child windows directly inside `window`.
std::vector<std::uintptr_t> TestChildWindows(std::uintptr_t window);
// The control `id` of a dialog window (of any program); 0 when it has none.
std::uintptr_t TestDialogItem(std::uintptr_t dialog, int id);
// The window's text (a title, a button's caption), UTF-8.
std::string TestWindowText(std::uintptr_t window);
// A control's text as the control gives it (WM_GETTEXT): for a drop-down list its chosen item, which
// TestWindowText cannot read from another program's window. Empty when the control does not answer in 5 s.
std::string TestControlText(std::uintptr_t control);
// Posts a click to a button (BM_CLICK), as the user's click on it.
bool PostTestClick(std::uintptr_t button);
// The window's rectangle on the screen; false for no window.
bool TestWindowRect(std::uintptr_t window, int& left, int& top, int& right, int& bottom);
// The size of the primary screen.
void TestScreenSize(int& width, int& height);
// What the screen shows in the rectangle, as 0x00RRGGBB pixels, top row first; empty on failure.
std::vector<std::uint32_t> CaptureTestScreen(int left, int top, int width, int height);
