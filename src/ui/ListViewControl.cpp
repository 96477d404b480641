// The list view wrapper over the control messages.
#include "ui/ListViewControl.h"

#include "platform/Dialogs.h"

#include <vector>

// Turns each operation into one message to the list view whose handle Attach looked up. Attach has
// to come first, and again for each new dialog, because the handle belongs to one window.
void ListViewControl::Attach(HWND dialog, int id)
{
    control_ = GetDlgItem(dialog, id);
}

void ListViewControl::InsertColumn(int index, const char* title, int width)
{
    LVCOLUMN column;
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    column.pszText = const_cast<char*>(title);
    SendMessage(control_, LVM_INSERTCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

void ListViewControl::InsertRowAtTop(const char* text)
{
    LVITEM item;
    item.mask = LVIF_TEXT;
    // Index 0 pushes the existing rows down by one, so a row number read earlier no longer fits
    // after an insertion.
    item.iItem = 0;
    item.pszText = const_cast<char*>(text);
    SendMessage(control_, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
}

int ListViewControl::SelectionMark() const
{
    return control_ != nullptr ? static_cast<int>(SendMessage(control_, LVM_GETSELECTIONMARK, 0, 0)) : -1;
}

std::string ListViewControl::RowText(int row, int maxBytes) const
{
    // The extra byte holds the terminator, and the zero fill makes the result an empty string when
    // the control writes nothing.
    std::vector<char> buffer(static_cast<std::size_t>(maxBytes) + 1, '\0');
    LVITEM item;
    item.iSubItem = 0;
    item.pszText = buffer.data();
    item.cchTextMax = maxBytes + 1;
    SendMessage(control_, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return std::string(buffer.data());
}

void ListViewControl::DeleteRow(int row)
{
    SendMessage(control_, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
}

void ListViewControl::DeleteAllRows()
{
    SendMessage(control_, LVM_DELETEALLITEMS, 0, 0);
}

ListViewControl& PlaylistListView()
{
    // One object serves each opening of the dialog; only its handle changes.
    static ListViewControl wrapper;
    return wrapper;
}
