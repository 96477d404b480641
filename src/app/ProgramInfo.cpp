// The help text is one table: a switch added to the program adds its row here.
#include "app/ProgramInfo.h"

#include <cstring>
#include <string_view>

namespace {

// A row is a heading (no description), a switch with its description, or a line of text (no switch).
struct HelpRow {
    // Null marks a line of text. Otherwise it must not be empty, because PrintHelp looks at the
    // last character of a heading.
    const char* item;
    // Null marks a heading. At least one of the two fields must be set in every row.
    const char* text;
};

// Printed from top to bottom, so the order here is the order of the help. The first row must stay
// a heading: it is the one printed without a blank line before it. An item that continues on the
// next row is written as a heading ending in a comma.
constexpr HelpRow kHelp[] = {
    {"Usage: aquarium [MODE] [OPTION]...", nullptr},
    {nullptr, "A 3-D aquarium screensaver for X11. With no mode it opens the settings dialog."},
    {"Modes:", nullptr},
    {"/c", "the settings dialog with a live preview"},
    {"/t", "an 800 x 600 test window; Escape ends it"},
    {"/s", "full screen on every monitor; any key or losing the focus ends it"},
    {"/p ID", "the preview, drawn inside the X11 window ID (decimal)"},
    {"XScreenSaver hack options (one dash or two):", nullptr},
    {"--root", "full screen, or into the window XSCREENSAVER_WINDOW names"},
    {"--window-id ID", "draw into the X11 window ID (decimal or 0x hexadecimal), as /p does"},
    {"--fps", "show the frame rate and the size drawn"},
    {"--max-fps N", "at most N frames a second on a software device (0: no cap; default 30)"},
    {"--scene NAME", "this run's scene (a folder of data/akw) instead of the configured one"},
    {"--fish N", "this run's number of fish, 0 to 10 (the configured fish in turn)"},
    {"--bubbles MODE", "this run's bubbles: scattered, curtain or column (or 0, 1, 2)"},
    {nullptr, "These three never change config.cfg or what the settings dialog shows."},
    {"A headless picture (no display needed):", nullptr},
    {"--screenshot OUT.png", "write the configured aquarium after N frames as a PNG and print its path"},
    {"  --size WxH", "the picture's size (default 1920x1080)"},
    {"  --frames N", "the frames drawn before the picture (default 120)"},
    {"  --scene NAME", "the scene drawn instead of the configured one"},
    {"Other options:", nullptr},
    {"--help", "print this help and exit"},
    {"--version", "print the version and exit"},
    {"Environment:", nullptr},
    {"DISPLAY", "the X display to draw on (a Wayland session needs XWayland)"},
    {"XSCREENSAVER_WINDOW", "the window to draw into, set by the XScreenSaver daemon"},
    {"LANGUAGE, LC_ALL,", nullptr},
    {"LC_MESSAGES, LANG", "the language of the texts (English without a catalog for it)"},
    {"XDG_DATA_HOME,", nullptr},
    {"XDG_STATE_HOME,", nullptr},
    {"XDG_CONFIG_HOME, HOME", "where the user's files go (below)"},
    {"Files:", nullptr},
    {nullptr,
     "The program folder holds data/ (scenes, fish, sounds), def.cfg and config.cfg: the binary's own"},
    {nullptr, "folder in a build tree, ../share/aquarium from bin/ when installed."},
    {nullptr,
     "Settings (config.cfg, mp3.cfg) and installed fish and scenes go to the program folder, or where"},
    {nullptr, "it is not writable to $XDG_DATA_HOME/aquarium (~/.local/share/aquarium), which overlays it."},
    {nullptr, "Logs (*.tra) go to a writable build tree's program folder, otherwise to"},
    {nullptr, "$XDG_STATE_HOME/aquarium (~/.local/state/aquarium)."},
    {nullptr, "The registry file: $XDG_CONFIG_HOME/aquarium/registry.reg (~/.config/aquarium)."},
    {"Exit status:", nullptr},
    {nullptr, "0 when the mode ran; 1 when there is no display to draw on, or when a hack mode (/p,"},
    {nullptr, "--window-id, --root, XSCREENSAVER_WINDOW) failed; 2 for a bad --screenshot option."},
};

// The column where descriptions start, counted with the two spaces of indent.
constexpr int kItemColumn = 26;

// Strips one or two leading dashes and compares the rest exactly: "-help" and "--help" both match
// "help", while "help" without a dash and "---help" do not.
bool IsOption(const char* argument, std::string_view name)
{
    std::string_view a(argument);
    if (a.size() > 2 && a[0] == '-' && a[1] == '-') {
        a.remove_prefix(2);
    } else if (a.size() > 1 && a[0] == '-') {
        a.remove_prefix(1);
    } else {
        return false;
    }
    return a == name;
}

} // namespace

// Looks at each argument after the program name, even one that is the value of another switch:
// "--scene --help" asks for the help.
InfoRequest FindInfoRequest(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (IsOption(argv[i], "help")) {
            return InfoRequest::Help;
        }
        if (IsOption(argv[i], "version")) {
            return InfoRequest::Version;
        }
    }
    return InfoRequest::None;
}

// Tells the kinds of row apart by their null fields, and sets a description beside its item or,
// for a long item, on the line below.
void PrintHelp(std::FILE* out)
{
    for (const HelpRow& row : kHelp) {
        if (row.text == nullptr) {
            // A heading starts a paragraph, except a continued item ("LANGUAGE, LC_ALL," above its rest).
            const bool continued = row.item[std::strlen(row.item) - 1] == ',';
            // Three layouts: a continued item is indented like a switch, the table's first row
            // starts at the margin, and other headings get a blank line before them. Comparing the
            // row's address with the table's start finds the first row, which works because the
            // loop goes by reference.
            std::fprintf(out, continued ? "  %s\n" : &row == kHelp ? "%s\n" : "\n%s\n", row.item);
        } else if (row.item == nullptr) {
            std::fprintf(out, "  %s\n", row.text);
        } else if (static_cast<int>(std::strlen(row.item)) + 4 > kItemColumn) {
            // An item of 23 characters or more would leave less than two spaces before the
            // description. The empty string padded to 24, after two spaces, brings the text on the
            // second line to the same column.
            std::fprintf(out, "  %s\n  %-*s%s\n", row.item, kItemColumn - 2, "", row.text);
        } else {
            // The indent of 2 and the padding to 24 make up the column: "/c" is followed by 22
            // spaces, and the longest item allowed here, 22 characters, by two.
            std::fprintf(out, "  %-*s%s\n", kItemColumn - 2, row.item, row.text);
        }
    }
}

// AQ_VERSION has to be a C string, since it is printed with %s.
void PrintVersion(std::FILE* out)
{
    std::fprintf(out, "aquarium %s\n", AQ_VERSION);
}
