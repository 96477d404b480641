// The playlist dialog (resource 117): the music files of the playlist, newest on top, with Add, Delete,
// Delete all and the random-order check box. It edits the playlist directly, so every change is in effect
// at once; the random flag changes only with OK.
#pragma once

#include "config/Playlist.h"
#include "platform/WinTypes.h"

// Runs the dialog modally over `parent` on `playlist`; returns IDOK, or IDCANCEL when it was closed with
// its close box (or Escape).
INT_PTR ShowPlaylistDialog(HWND parent, Playlist& playlist);

// The dialog procedure; WM_INITDIALOG's lParam is the Playlist.
INT_PTR PlaylistDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
