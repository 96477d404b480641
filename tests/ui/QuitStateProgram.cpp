// A program for the quit-signal tests of the real dialog manager: it takes SIGTERM and SIGINT as the saver
// does, opens the settings dialog's template under GTK with a procedure that never closes it, and from there
// the modal state its argument names: "dialog" (nothing more), "nested" (the display-settings dialog over
// it), "chooser" (the open-file dialog), "box" (a message box owned by the dialog), "colour" (the colour
// chooser) or "presenter" (a message box of the presenter, with no owner). Once that state's own loop runs it
// writes "ready" on standard output; it returns 0 once everything has closed.
#include "platform/Dialogs.h"
#include "platform/MessageBox.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "ui/ChooseFile.h"

#include <glib.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr UINT_PTR kOpenTimer = 1;

std::string g_state;

// "ready" goes out from a GLib timeout, which only fires while a GTK loop (the state's own) is running.
void AnnounceOnceRunning()
{
    g_timeout_add(
        100,
        [](gpointer) -> gboolean {
            const char ready[] = "ready\n";
            if (::write(STDOUT_FILENO, ready, sizeof ready - 1) < 0) {
                std::perror("write");
            }
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

INT_PTR InnerDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// SDL's box runs its own X11 loop (in a child the program waits for), where no GLib source fires: "ready"
// goes out from a thread once the box had time to open.
void AnnounceWhileBlocked()
{
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const char ready[] = "ready\n";
        if (::write(STDOUT_FILENO, ready, sizeof ready - 1) < 0) {
            std::perror("write");
        }
    }).detach();
}

void OpenState(HWND dialog)
{
    if (g_state == "presenter") {
        AnnounceWhileBlocked();
    } else {
        AnnounceOnceRunning();
    }
    if (g_state == "nested") {
        DialogBox(nullptr, MAKEINTRESOURCE(200), dialog, InnerDialog);
    } else if (g_state == "chooser") {
        std::string picked;
        ChooseFile("Add Fish", "", ArchiveFilter(true), picked, true, dialog);
    } else if (g_state == "box") {
        MessageBox(dialog, "An error", "Add Fish", MB_ICONERROR);
    } else if (g_state == "colour") {
        std::array<COLORREF, 16> custom{};
        CHOOSECOLOR request;
        request.hwndOwner = dialog;
        request.lpCustColors = custom.data();
        ChooseColor(&request);
    } else if (g_state == "presenter") {
        MessageBox(nullptr, "An error", "Aquarium", MB_ICONERROR);
    }
}

// Keeps its dialog open whatever reaches it: only the dialog manager can end it.
INT_PTR StubbornDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_INITDIALOG:
        SetTimer(dialog, kOpenTimer, 50, nullptr);
        return TRUE;
    case WM_TIMER:
        if (wParam == kOpenTimer) {
            KillTimer(dialog, kOpenTimer);
            OpenState(dialog);
        }
        return TRUE;
    case WM_CLOSE:
    case WM_COMMAND:
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s dialog|nested|chooser|box|colour|presenter\n", argv[0]);
        return 2;
    }
    g_state = argv[1];
    InstallQuitSignalHandlers();
    EndForkedChildrenWithProgram();
    return DialogBox(nullptr, MAKEINTRESOURCE(107), nullptr, StubbornDialog) == -1 ? 1 : 0;
}
