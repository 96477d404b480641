// A thin wrapper over a report-style list view control of a dialog: one column of rows, inserted at the
// top, read back by the selection mark.
#pragma once

#include "platform/WinTypes.h"

#include <string>

class ListViewControl {
public:
    // Addresses the list view `id` of `dialog` from now on (a new dialog each time it opens).
    void Attach(HWND dialog, int id);
    void InsertColumn(int index, const char* title, int width);
    // Puts a row with `text` above all others.
    void InsertRowAtTop(const char* text);
    // The row the user marked last; -1 when none.
    int SelectionMark() const;
    // The text of row `row`, at most `maxBytes` bytes (never splitting a character); empty for no such row.
    std::string RowText(int row, int maxBytes) const;
    void DeleteRow(int row);
    void DeleteAllRows();

private:
    HWND control_ = nullptr;
};

// The wrapper of the playlist dialog: made on first use, it lives as long as the process.
ListViewControl& PlaylistListView();
