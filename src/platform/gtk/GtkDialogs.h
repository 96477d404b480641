// Platform-internal parts of the GTK 3 dialog backend shared by its files, and the questions tests of real
// dialogs ask. Include only from src/platform/ and the tests of the GTK dialogs.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

// Initialises GTK once; false when there is no display.
bool EnsureGtk();

// The GTK window of the running dialog `window` (or of the dialog that owns it); null when none.
GtkWindow* GtkWindowOfDialog(HWND window);

// Runs GTK's and the window system's events until `done` holds or a WM_QUIT arrives (which is posted
// again and returns false), or a quit signal is noted (QuitRequested; returns false). It wakes every few
// milliseconds, so a signal ends the wait at once.
bool RunGtkLoopUntil(const std::function<bool()>& done);

// What the dialog shows now, as its window's pixels (0x00RRGGBB, top row first) in device pixels (twice
// the dialog's size at GDK_SCALE=2); false when the dialog is not on the screen.
bool CaptureDialogPixels(HWND dialog, std::vector<std::uint32_t>& pixels, int* width, int* height);
// The id of the dialog's control that has the keyboard focus; 0 when none.
int FocusedDialogControl(HWND dialog);
// Each control of the dialog that shows a text: its id, the text, the room the whole text needs (width on
// one line, except for labels that wrap; height at the width given) and the rectangle the control was given,
// in logical pixels within the dialog's content. Empty when the dialog is not a GTK dialog.
struct DialogTextFit {
    int id = -1;
    std::string text;
    int neededWidth = 0;
    int neededHeight = 0;
    RECT allocation{};
};
std::vector<DialogTextFit> MeasureDialogTextFits(HWND dialog);
// Where the layout put control `id` (logical pixels within the dialog's content); false when there is no
// such control.
bool DialogControlPlace(HWND dialog, int id, RECT* place);
// Scrolls the dialog as the user would with its scroll bars (where it scrolls) until the control `id` shows
// whole, as far as it fits, and gives the control's rectangle in device pixels within the dialog's window
// and on the screen; false when there is no such control or the dialog is not on the screen.
bool ShowDialogControl(HWND dialog, int id, RECT* inWindow, RECT* onScreen);
// The tooltip the control `id` shows; empty when none (or no such control).
std::string DialogControlTooltip(HWND dialog, int id);
// The dialog's window size in logical pixels, and the size of its content (larger when it scrolls).
bool DialogSizes(HWND dialog, SIZE* window, SIZE* content);

// How many row stores of list views and list boxes exist now (those of open dialogs, and any a closed one
// left behind).
int CountListRowStores();
