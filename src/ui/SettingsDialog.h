// The settings dialog (resource 107): a live preview of the aquarium beside the controls for the light
// colours, ambient sound and music, bubbles, scene and fish. Most changes act on the running application at
// once; OK and Run write the whole configuration back.
#pragma once

#include "platform/WinTypes.h"

class AquariumApp;

inline constexpr int kSettingsDialogId = 107;
inline constexpr UINT_PTR kSettingsPreviewTimer = 12341;

// Runs the dialog modally over `parent` on `app` (its configuration, content and preview). Returns 2 after
// OK or Cancel, 1 after Run (the restart into the full-screen saver is then requested), -1 when no dialog
// can be shown.
INT_PTR ShowSettingsDialog(HWND parent, AquariumApp& app);

// The dialog procedure; WM_INITDIALOG's lParam is the AquariumApp.
INT_PTR SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
