// The playlist dialog's procedure.
#include "ui/PlaylistDialog.h"

#include "platform/Dialogs.h"
#include "platform/Translation.h"
#include "platform/Window.h"
#include "ui/ChooseFile.h"
#include "ui/ListViewControl.h"

#include <string>

namespace {

// Runs the playlist dialog. ShowPlaylistDialog passes the playlist through DialogBoxParam,
// WM_INITDIALOG keeps its address in the window's user data, and later button clicks fetch it from
// there. Each command changes the playlist and the visible rows together so that the two stay in
// step.
constexpr int kDialogId = 117;
constexpr int kOk = 1;
constexpr int kList = 1085;
constexpr int kDelete = 1086;
constexpr int kAdd = 1087;
constexpr int kRandom = 1088;
constexpr int kDeleteAll = 1091;
constexpr int kMaxRowText = 255;

// Null until WM_INITDIALOG has stored the address; the procedure leaves commands that arrive
// earlier unhandled.
Playlist* PlaylistOf(HWND dialog)
{
    return reinterpret_cast<Playlist*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
}

} // namespace

INT_PTR PlaylistDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    ListViewControl& rows = PlaylistListView();
    if (message == WM_INITDIALOG) {
        auto* playlist = reinterpret_cast<Playlist*>(lParam);
        SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
        rows.Attach(dialog, kList);
        rows.InsertColumn(0, "File name", 400);
        // Each entry goes on top, so the rows show the list from its last entry to its first.
        for (const std::string& path : playlist->Entries()) {
            rows.InsertRowAtTop(path.c_str());
        }
        CheckDlgButton(dialog, kRandom, playlist->random ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) {
        return FALSE;
    }
    Playlist* playlist = PlaylistOf(dialog);
    if (playlist == nullptr) {
        return FALSE;
    }
    switch (LOWORD(wParam)) {
    case kAdd: {
        std::string path;
        if (ChooseFile(Translate("Select music"), "", MusicFilter(), path, true, dialog)) {
            playlist->Append(path.c_str());
            // The row shows the entry as the list keeps it (a long path cut), so Delete finds it again.
            rows.InsertRowAtTop(playlist->Entries().back().c_str());
        }
        return TRUE;
    }
    case kDelete: {
        const int mark = rows.SelectionMark();
        if (mark >= 0) {
            const std::string text = rows.RowText(mark, kMaxRowText);
            playlist->Remove(text.c_str());
            rows.DeleteRow(mark);
        }
        return TRUE;
    }
    case kDeleteAll:
        rows.DeleteAllRows();
        playlist->Clear();
        return TRUE;
    case kOk:
        playlist->random = IsDlgButtonChecked(dialog, kRandom) == BST_CHECKED;
        EndDialog(dialog, IDOK);
        return TRUE;
    case IDCANCEL:
        // The close box (and Escape): the check box is not stored.
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR ShowPlaylistDialog(HWND parent, Playlist& playlist)
{
    return DialogBoxParam(nullptr, MAKEINTRESOURCE(kDialogId), parent, PlaylistDialogProc,
                          reinterpret_cast<LPARAM>(&playlist));
}
