// Message boxes: a text, a caption, an icon and an OK button, shown modally without any toolkit (SDL's own
// X11 box in aq_platform; recorded by the fake in tests). Without a display the text goes to standard error.
#pragma once

#include "platform/WinTypes.h"

#include <memory>
#include <string>

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONSTOP = MB_ICONERROR;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr UINT MB_TASKMODAL = 0x00002000;
inline constexpr UINT MB_TOPMOST = 0x00040000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Shows the box and returns when it is closed: IDOK (every box has an OK button). Texts are UTF-8; null
// texts count as empty. The owner window (may be null) is not disabled meanwhile, except a dialog's (below).
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Turns boxes off (false) or on again (true, the default). While they are off MessageBox shows nothing: it
// writes "[caption] text" to standard error and returns IDOK at once. The hack modes turn them off, as the
// saver then draws for another program (a screen-saver daemon, a preview) and a box would wait on the
// user's screen for an answer nobody gives.
void EnableMessageBoxes(bool enabled);

enum class MessageBoxIcon { None, Error, Warning, Information, Question };

class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    // Shows the box; returns when it was closed.
    virtual void Show(const std::string& text, const std::string& caption, MessageBoxIcon icon) = 0;
};

void InstallMessageBoxPresenter(std::unique_ptr<MessageBoxPresenter> presenter);
MessageBoxPresenter& ActiveMessageBoxPresenter();

// A box whose owner is a running dialog is shown by the dialog manager, modal over the dialog in its own
// toolkit while the window system keeps running (the dialog's timers, the saver windows). The handler answers
// false for an owner it does not show (the presenter then shows the box). The GTK dialog backend installs
// one; without it every box goes to the presenter.
using OwnedMessageBoxHandler = bool (*)(HWND owner, const std::string& text, const std::string& caption,
                                        MessageBoxIcon icon);
void InstallOwnedMessageBoxHandler(OwnedMessageBoxHandler handler);
