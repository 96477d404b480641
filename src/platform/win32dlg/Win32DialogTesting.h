// The questions tests of real Windows dialogs ask of the system's windows, in plain C++ types: what each
// control shows and needs for its text, as the system measures it, where the dialog lies, and what its
// tooltips hold. Include only from src/platform/ and the tests of the Windows dialogs; link
// aq_dialogs_win32_testing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HWND__;

// The system window the layer's running dialog `dialog` is shown in; 0 when none.
std::uintptr_t SystemDialogWindow(HWND__* dialog);

// A rectangle in pixels.
struct TestRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// One control of a system dialog, in the order the template makes them.
struct SystemControl {
    int id = 0;
    std::string className; // "Button", "Static", "msctls_trackbar32", ...
    bool visible = false;
    bool holds = false;     // a group box, a plain frame or a tab control
    bool showsText = false; // a label, push button, check box, radio button or group box with a text, not
                            // one that ends a long text in an ellipsis
    std::string text;       // UTF-8, its '&' marks as they are
    TestRect place;         // within the dialog's client area
    TestRect client;        // its client area, which the text must fit in
    int neededWidth = 0;    // the text on one line in the control's font, with the check mark, borders and
                            // focus rectangle around it (0 for a label that wraps)
    int neededHeight = 0;   // the text's height, wrapped at the client width for a label that wraps
};

// The controls of the system dialog window `dialog`, measured with each control's own font (WM_GETFONT).
std::vector<SystemControl> MeasureSystemControls(std::uintptr_t dialog);
// The template's rectangle (dialog units) in pixels of the dialog's font, as the system makes a control of
// it.
TestRect MapTemplateRect(std::uintptr_t dialog, int x, int y, int cx, int cy);
// The dialog window's rectangle on the screen, its client size and the work area of its monitor.
bool SystemDialogPlace(std::uintptr_t dialog, TestRect& window, int& clientWidth, int& clientHeight,
                       TestRect& workArea);
// The hint the dialog's tooltip control holds for its control `id`; empty when none.
std::string SystemTooltipText(std::uintptr_t dialog, int id);
// The text of the dialog's tooltip window while it shows; empty while none shows.
std::string ShownTooltipText(std::uintptr_t dialog);
// Moves the pointer (as the user would, through the system's input) to the middle of control `id`.
bool MovePointerOverControl(std::uintptr_t dialog, int id);
