// The native side of the dialog manager, used only inside the platform layer: the portable core
// (dialogcore/) keeps every dialog's controls and routes messages; a backend shows them (GTK 3, gtk/) or
// records them for tests (fakedialog/), runs the modal loop and shows the common dialogs.
#pragma once

#include "platform/WinTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Dialog;
struct ControlState;

// The native form of one dialog, made when the dialog opens and destroyed after it closed.
class DialogView {
public:
    virtual ~DialogView() = default;
    // Shows what changed about the control (text, check, enabling, range and position, entries, rows,
    // selection, image, face); never called back from a change the user made in this view.
    virtual void ControlChanged(const ControlState& control) = 0;
    // The dialog's background image (Dialog::background) changed.
    virtual void BackgroundChanged() = 0;
    // The dialog's title or position changed (Dialog::title, the dialog window's rectangle).
    virtual void FrameChanged() = 0;
    // A native window inside the control that a window of ours can be made a child of (an X11 window id,
    // or a window id the fake window backend knows) and its size in pixels; 0 when there is none.
    virtual std::uintptr_t NativeParentFor(const ControlState& control, int* width, int* height) = 0;
    // A window of ours was made inside NativeParentFor's window: the view makes sure it takes no keys from
    // the dialog (they stay with the dialog's keyboard handling wherever the pointer is).
    virtual void DeviceWindowMade(HWND window) = 0;
};

struct FileRequest {
    HWND owner = nullptr;
    std::string title;
    std::string initialFolder;                                // empty: the current folder
    std::string initialName;                                  // may be a pattern ("*.mp3")
    std::vector<std::pair<std::string, std::string>> filters; // description, patterns separated by ';'
    int filterIndex = 0;                                      // 0-based, the filter shown first
    bool mustExist = false;
    bool multiple = false;
};

struct ColourRequest {
    HWND owner = nullptr;
    COLORREF initial = 0;
    bool fullOpen = false;
    std::array<COLORREF, 16> custom{};
};

class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    // The view of a dialog whose controls are built (their states hold the template's values); null when
    // the dialog cannot be shown (no display).
    virtual std::unique_ptr<DialogView> CreateView(Dialog& dialog) = 0;
    // Shows the dialog and returns once dialog.Ended() (the user's actions and the window system's messages
    // are handled meanwhile, see PumpDialogMessages). The dialog's WM_INITDIALOG has been handled.
    virtual void RunModal(Dialog& dialog) = 0;
    // The open-file dialog: true with at least one absolute path when the user picked; false when cancelled.
    virtual bool ChooseFiles(const FileRequest& request, std::vector<std::string>& picked) = 0;
    // The colour chooser: true with the colour (and the custom colours as left) when the user chose one.
    virtual bool ChooseColour(ColourRequest& request, COLORREF& chosen) = 0;
    // DialogWork's three steps (see Dialogs.h); calls nest, as works do. Nothing to do where nothing is
    // drawn.
    virtual void BeginWork() {}
    virtual void ServeWork() {}
    virtual void EndWork() {}
};

void InstallDialogBackend(std::unique_ptr<DialogBackend> backend);
DialogBackend& ActiveDialogBackend();
// The backend of the library flavour: GTK in aq_dialogs, the fake in aq_dialogs_fake.
std::unique_ptr<DialogBackend> CreateDefaultDialogBackend();

// Dispatches every message the window system has for any window (timers, paints, saver windows) until none
// is left or the dialog ended. A WM_QUIT ends the dialog with result 0 and is posted again. Once a quit
// signal is noted (QuitRequested) the dialog is closed as its close box closes it, and ends with IDCANCEL
// when its procedure keeps it open.
void PumpDialogMessages(Dialog& dialog);
