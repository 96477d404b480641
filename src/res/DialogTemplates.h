// The dialog templates of the program's resources: the settings dialog (107), the playlist dialog (117) and
// the display-settings dialogs (200 for one monitor, 201 for several), as data. Positions and sizes are in
// dialog units of the templates' font, Tahoma 8 (DialogUnitsToPixels turns them into pixels).
#pragma once

#include "platform/WinTypes.h"

#include <string_view>
#include <vector>

enum class DialogItemKind {
    PushButton,
    DefPushButton, // the button Enter clicks
    CheckBox,      // toggles itself
    RadioButton,   // checks itself and unchecks the run of radio buttons it belongs to
    GroupBox,      // a frame with a caption
    Static,        // text
    Frame,         // a plain frame (also the area a graphics device can draw in)
    TrackBar,      // a horizontal slider, range 0 ... 100 until set
    VScrollBar,    // range 0 ... 100 until set
    HScrollBar,
    DropDownList, // a combo box that only chooses (its height is that of the open list)
    ListView,     // report style, one row per item
    TabControl,
    ListBox,
    BitmapButton,    // a push button showing a bitmap (BM_SETIMAGE)
    OwnerDrawButton, // a push button whose face the procedure paints (WM_DRAWITEM)
};

inline constexpr UINT kItemHidden = 0x1;   // not shown (a hidden static holds a text for the code)
inline constexpr UINT kItemDisabled = 0x2; // disabled when the dialog opens
// A one-line label of names from outside the program (content folders): a text longer than the label ends in
// "..." instead of moving its neighbours apart.
inline constexpr UINT kItemEllipsis = 0x4;

struct DialogItem {
    int id = -1; // -1 for items the code never addresses
    DialogItemKind kind = DialogItemKind::Static;
    std::string_view text;
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    UINT flags = 0;
};

// A control's tooltip: shown while the pointer rests on it (English, shown through the catalogs).
struct DialogTooltip {
    int id = -1;
    std::string_view text;
};

struct DialogTemplate {
    WORD id = 0;
    std::string_view title;
    short cx = 0; // client size in dialog units
    short cy = 0;
    bool closeBox = true;
    std::string_view font = "Tahoma";
    int pointSize = 8;
    std::vector<DialogItem> items;
    std::vector<DialogTooltip> tooltips;
};

// The template of resource `id`; null when there is none.
const DialogTemplate* FindDialogTemplate(WORD id);

// Dialog units of Tahoma 8 at 96 pixels per inch: 4 horizontal units are one average character width
// (6 pixels), 8 vertical units one character height (13 pixels).
inline constexpr int kDialogBaseUnitX = 6;
inline constexpr int kDialogBaseUnitY = 13;

// A rectangle in dialog units (x, y, width, height) as pixels (left, top, right, bottom).
RECT DialogUnitsToPixels(int x, int y, int cx, int cy);
