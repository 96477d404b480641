// The dialog templates, with the program's English texts (the dialog manager shows them through the
// catalogs).
#include "res/DialogTemplates.h"

#include "platform/Translation.h"

#include <array>

namespace {

using K = DialogItemKind;

// Builds the template as plain data. N_ only marks the English texts for the catalogs and leaves
// them unchanged. Each tooltip id must match the id of an item in the same template.
DialogTemplate SettingsDialog()
{
    DialogTemplate t;
    t.id = 107;
    t.title = N_("Aquarium Settings");
    t.cx = 400;
    // With the base units 6 and 13 the client area becomes 600 x 600 pixels: 400 * 6 / 4 = 600 and
    // 369 * 13 / 8 = 599.6, rounded up.
    t.cy = 369;
    // Each row gives id, kind, text, x, y, cx, cy and, where needed, flags. The order matters
    // beyond drawing: the radio buttons 1074 to 1076 stand together because a run of them forms
    // one choice.
    t.items = {
        // Frames first, so that the controls inside them are drawn on top.
        {-1, K::Frame, "", 35, 38, 186, 72},
        {-1, K::Frame, "", 35, 110, 186, 63},
        {-1, K::Frame, "", 270, 21, 123, 50},
        {-1, K::Frame, "", 270, 71, 123, 22},
        {-1, K::Frame, "", 270, 71, 123, 85},
        {-1, K::Frame, "", 270, 156, 123, 24},
        {-1, K::Frame, "", 270, 156, 123, 185},
        {1038, K::Frame, "", 7, 177, 240, 165},
        {-1, K::Static, N_("Brightness"), 74, 79, 20, 8},
        {-1, K::Static, N_("Change speed"), 157, 79, 40, 8},
        {1048, K::TrackBar, "", 39, 88, 87, 15},
        {1047, K::TrackBar, "", 129, 88, 87, 15},
        {1049, K::OwnerDrawButton, "", 40, 61, 22, 14},
        {1050, K::OwnerDrawButton, "", 70, 61, 22, 14},
        {1051, K::OwnerDrawButton, "", 100, 61, 22, 14},
        {1052, K::OwnerDrawButton, "", 130, 61, 22, 14},
        {1053, K::OwnerDrawButton, "", 160, 61, 22, 14},
        {1054, K::OwnerDrawButton, "", 190, 61, 22, 14},
        {1079, K::CheckBox, N_("Lock colour"), 106, 76, 49, 10},
        {1073, K::CheckBox, N_("Play sound"), 40, 137, 51, 12},
        {1072, K::DropDownList, "", 95, 137, 60, 58},
        {1071, K::TrackBar, "", 159, 136, 57, 15},
        {1068, K::CheckBox, N_("Play music"), 40, 153, 49, 14},
        {1069, K::PushButton, N_("Playlist..."), 90, 153, 65, 14},
        {1070, K::TrackBar, "", 159, 152, 57, 15},
        {1074, K::RadioButton, N_("Scattered"), 276, 37, 39, 10},
        {1075, K::RadioButton, N_("Column"), 276, 47, 39, 10},
        {1076, K::RadioButton, N_("Curtain"), 276, 56, 39, 10},
        {1077, K::TrackBar, "", 317, 45, 72, 15, kItemDisabled},
        {1065, K::PushButton, N_("Add scene"), 274, 75, 42, 14},
        {1061, K::Static, "", 320, 78, 70, 8, kItemEllipsis},
        {1060, K::BitmapButton, "", 274, 94, 101, 58},
        {1059, K::VScrollBar, "", 378, 95, 10, 57},
        {1064, K::PushButton, N_("Add fish"), 274, 160, 41, 17},
        {1023, K::BitmapButton, "-", 275, 180, 72, 37},
        {1022, K::PushButton, "+", 349, 180, 26, 37},
        {1026, K::BitmapButton, "-", 275, 220, 72, 37},
        {1025, K::PushButton, "+", 349, 220, 26, 37},
        {1028, K::BitmapButton, "-", 275, 260, 72, 37},
        {1027, K::PushButton, "+", 349, 260, 26, 37},
        {1030, K::BitmapButton, "-", 275, 300, 72, 37},
        {1029, K::PushButton, "+", 349, 300, 26, 37},
        {1016, K::VScrollBar, "", 378, 182, 10, 155},
        {1092, K::CheckBox, N_("Show frame rate"), 9, 343, 49, 10},
        {2, K::PushButton, N_("Cancel"), 111, 354, 37, 12},
        {1089, K::PushButton, N_("Restore defaults"), 153, 354, 50, 12},
        {1090, K::PushButton, N_("Our web site"), 210, 354, 50, 12},
        {1083, K::PushButton, N_("Display settings"), 266, 354, 53, 12},
        {1063, K::PushButton, N_("Run"), 325, 354, 31, 12},
        {1, K::DefPushButton, N_("OK"), 361, 354, 31, 12},
    };
    // The controls that carry no text of their own.
    t.tooltips = {
        {1049, N_("A colour of the light's cycle: click to change it")},
        {1050, N_("A colour of the light's cycle: click to change it")},
        {1051, N_("A colour of the light's cycle: click to change it")},
        {1052, N_("A colour of the light's cycle: click to change it")},
        {1053, N_("A colour of the light's cycle: click to change it")},
        {1054, N_("A colour of the light's cycle: click to change it")},
        {1072, N_("The ambient sound")},
        {1071, N_("Volume of the ambient sound")},
        {1070, N_("Volume of the music")},
        {1060, N_("Show this scene in the aquarium")},
        {1059, N_("Browse the scenes")},
        {1016, N_("Browse the fish kinds")},
        {1077, N_("Where the column of bubbles rises")},
    };
    return t;
}

// The only one of the four templates without an item of id 2 (Cancel), and it has no tooltips.
// Close box, font and point size keep the defaults of DialogTemplate.
DialogTemplate PlaylistDialog()
{
    DialogTemplate t;
    t.id = 117;
    t.title = N_("Playlist");
    t.cx = 322;
    t.cy = 233;
    t.items = {
        {1085, K::ListView, "", 7, 7, 252, 189},
        {1, K::DefPushButton, N_("OK"), 265, 7, 50, 14},
        {1087, K::PushButton, N_("Add"), 7, 204, 50, 14},
        {1086, K::PushButton, N_("Remove"), 69, 204, 50, 14},
        {1091, K::PushButton, N_("Remove all"), 131, 204, 50, 14},
        {1088, K::CheckBox, N_("Random order"), 205, 206, 33, 10},
    };
    return t;
}

// The controls both display-settings dialogs share, below a top edge `top` (the tab's page or the dialog).
void AddAdapterControls(std::vector<DialogItem>& items, short left, short top, short width,
                        std::string_view disableText)
{
    // Sums of shorts are ints in C++, and braces refuse to narrow them back, hence the casts here
    // and below.
    const short inner = static_cast<short>(left + 7);
    const short text = static_cast<short>(left + 50);
    // Leaves a margin of 7 on the right: with left 14 and width 242 the text starts at 64, is 185
    // wide and ends at 249, while the frame ends at 256.
    const short textWidth = static_cast<short>(width - 57);
    items.push_back({-1, K::GroupBox, N_("Video adapter"), left, top, width, 64});
    items.push_back({-1, K::Static, N_("Name:"), inner, static_cast<short>(top + 14), 40, 8});
    items.push_back({2002, K::Static, "", text, static_cast<short>(top + 14), textWidth, 8});
    items.push_back({-1, K::Static, N_("Rendering:"), inner, static_cast<short>(top + 26), 40, 8});
    // Twice the height of the name above, which leaves room for a second line.
    items.push_back({2003, K::Static, "", text, static_cast<short>(top + 26), textWidth, 16});
    // The width stops short of the Help button: with left 14 and width 242 the box runs from 21 to
    // 193 and the button starts at 199. The item keeps only a view of disableText, so the caller
    // must pass text that outlives the template, such as a literal.
    items.push_back({2005, K::CheckBox, disableText, inner, static_cast<short>(top + 48),
                     static_cast<short>(width - 70), 10});
    items.push_back({2004, K::PushButton, N_("&Help"), static_cast<short>(left + width - 57),
                     static_cast<short>(top + 45), 50, 14});
}

// Appends the mode block, 70 units high, at the given corner. Both display dialogs get the same
// ids from this helper and from AddAdapterControls, so code can address these controls alike in
// either.
void AddModeControls(std::vector<DialogItem>& items, short left, short top, short width)
{
    const short inner = static_cast<short>(left + 7);
    items.push_back({2009, K::GroupBox, N_("Display mode"), left, top, width, 70});
    items.push_back({2010, K::Static, N_("Display &modes of the video adapter:"), inner,
                     static_cast<short>(top + 12), static_cast<short>(width - 14), 8});
    // The 100 is the height of the open list, so it may reach below the frame, which ends at top +
    // 70.
    items.push_back({2011, K::DropDownList, "", inner, static_cast<short>(top + 23), 160, 100});
    items.push_back({2013, K::Static,
                     N_("Hint: the automatic display mode finds the mode that suits the screen saver's "
                        "settings and the video adapter."),
                     inner, static_cast<short>(top + 40), static_cast<short>(width - 14), 26});
    // This item and the next are never shown. They only carry texts, so their position and size
    // have no effect on the layout.
    items.push_back({2012, K::Static, N_("Automatic"), 0, 0, 10, 8, kItemHidden});
    items.push_back({2016, K::Static, N_("%d × %d, %d-bit colour"), 0, 0, 10, 8, kItemHidden});
}

DialogTemplate MultiMonitorDialog()
{
    DialogTemplate t;
    t.id = 201;
    t.title = N_("Display Settings");
    t.cx = 270;
    t.cy = 281;
    // The tab control comes first so that the controls on its page are drawn over it. The page's
    // blocks then stack without overlapping: adapter 26 to 90, monitor use 94 to 132, mode 138 to
    // 208, all above the tab's lower edge at 217.
    t.items.push_back({2000, K::TabControl, "", 7, 7, 256, 210});
    t.items.push_back({2001, K::Static, N_("Monitor %d"), 0, 0, 10, 8, kItemHidden});
    AddAdapterControls(t.items, 14, 26, 242, N_("&Disable hardware 3-D rendering on this monitor"));
    t.items.push_back({2006, K::GroupBox, N_("Monitor use"), 14, 94, 242, 38});
    // This and the next item must stay neighbours: as one run of radio buttons, checking either
    // unchecks the other.
    t.items.push_back({2007, K::RadioButton, N_("&Show the screen saver on this monitor"), 21, 106, 220, 10});
    t.items.push_back({2008, K::RadioButton, N_("Show &nothing on this monitor"), 21, 118, 220, 10});
    AddModeControls(t.items, 14, 138, 242);
    t.items.push_back({2014, K::GroupBox, N_("General monitor settings"), 7, 221, 256, 32});
    t.items.push_back({2015, K::CheckBox, N_("Draw the same &image on every monitor"), 14, 235, 240, 10});
    t.items.push_back({1, K::DefPushButton, N_("OK"), 159, 260, 50, 14});
    t.items.push_back({2, K::PushButton, N_("Cancel"), 213, 260, 50, 14});
    return t;
}

DialogTemplate SingleMonitorDialog()
{
    DialogTemplate t;
    t.id = 200;
    t.title = N_("Display Settings");
    t.cx = 255;
    t.cy = 170;
    // Without a tab control the blocks sit on the dialog itself: width 241 is 255 less a margin of
    // 7 on each side. The adapter block ends at 71, the mode block runs from 75 to 145 and the
    // buttons start at 150.
    AddAdapterControls(t.items, 7, 7, 241, N_("&Disable hardware 3-D rendering"));
    AddModeControls(t.items, 7, 75, 241);
    t.items.push_back({1, K::DefPushButton, N_("OK"), 144, 150, 50, 14});
    t.items.push_back({2, K::PushButton, N_("Cancel"), 198, 150, 50, 14});
    return t;
}

} // namespace

const DialogTemplate* FindDialogTemplate(WORD id)
{
    // Built on the first call and kept until the program ends, so the returned pointers stay valid
    // and equal ids give the same object. A new template needs a place in this list and a larger
    // array size.
    static const std::array<DialogTemplate, 4> templates = {SettingsDialog(), PlaylistDialog(),
                                                            SingleMonitorDialog(), MultiMonitorDialog()};
    for (const DialogTemplate& t : templates) {
        if (t.id == id) {
            return &t;
        }
    }
    return nullptr;
}

RECT DialogUnitsToPixels(int x, int y, int cx, int cy)
{
    const int left = MulDiv(x, kDialogBaseUnitX, 4);
    const int top = MulDiv(y, kDialogBaseUnitY, 8);
    // The size is converted on its own and then added, so controls of equal size stay equal in
    // pixels wherever they stand. For y = 260 and cy = 14, rounding to nearest gives 423 + 23 =
    // 446, whereas converting the lower edge 274 directly would give 445.
    return RECT{left, top, left + MulDiv(cx, kDialogBaseUnitX, 4), top + MulDiv(cy, kDialogBaseUnitY, 8)};
}
