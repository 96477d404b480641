// The built program from outside, before it draws anything: --help and --version, and a start with no
// display to draw on (one line on standard error in the user's language, status 1, nothing written) while
// the headless screenshot still works.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace fs = std::filesystem;

namespace {

// Each test starts the built program as a child process through RunChild and compares its exit
// status, standard output and standard error with exact text, so a changed message or an extra
// line fails here. The runs that depend on the session take an environment from UserEnvironment,
// pointed at a temporary home, and add their own display and language variables before the start.
// That home also serves as evidence: it must stay empty after a refused start, and it receives the
// picture in the screenshot run.
const std::string kProgram = std::string(AQ_PROGRAM_DIR) + "/aquarium";

TEST(ProgramInfoTest, HelpAndVersionPrintAndExitZero)
{
    // Both spellings come after /s, so this also checks that asking for help wins over a mode
    // given earlier on the command line.
    for (const char* option : {"--help", "-help"}) {
        const aq_test::ChildResult help = aq_test::RunChild({kProgram, "/s", option}, {}, true);
        EXPECT_EQ(help.status, 0) << option;
        // With start position 0, rfind can match only at the very beginning, so the result is 0
        // when the output starts with the usage line and npos otherwise.
        EXPECT_EQ(help.output.rfind("Usage: aquarium", 0), 0u) << help.output;
        for (const char* mentioned :
             {"/c", "/t", "/s", "/p ID", "--root", "--window-id ID", "--fps", "--max-fps N",
              "--scene NAME", "--fish N", "--bubbles MODE", "--screenshot OUT.png", "--size WxH", "DISPLAY", "XSCREENSAVER_WINDOW", "LANGUAGE",
              "XDG_STATE_HOME", "config.cfg", "*.tra", "registry.reg", "Exit status"}) {
            EXPECT_NE(help.output.find(mentioned), std::string::npos) << mentioned;
        }
        EXPECT_EQ(help.errors, "");
    }
    const aq_test::ChildResult version = aq_test::RunChild({kProgram, "--version"}, {}, true);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "aquarium " AQ_VERSION "\n");
}

TEST(ProgramInfoTest, NoDisplaySaysSoInOneLineAndEndsWithStatusOne)
{
    // An empty display stands for one that is not set, as the expected text of the first and third
    // rows shows.
    struct Display {
        const char* name;
        const char* display;
        const char* wayland;
        const char* said; // after "aquarium: cannot open the X display"
    } displays[] = {
        {"unset", "", "", ": DISPLAY is not set\n"},
        {"no server", ":4321", "", " \":4321\"\n"},
        {"Wayland only", "", "wayland-0",
         ": DISPLAY is not set, and this Wayland session offers no XWayland\n"},
    };
    // The first entry is a start with no arguments at all. With 9 modes and 3 displays the loops
    // below make 27 runs.
    const std::vector<std::vector<std::string>> modes = {{},
                                                         {"/c"},
                                                         {"/t"},
                                                         {"/s"},
                                                         {"/p", "12345"},
                                                         {"/a"},
                                                         {"--root"},
                                                         {"-window-id", "0x1c00007"},
                                                         {"/s", "--fps"}};
    for (const Display& d : displays) {
        for (const std::vector<std::string>& mode : modes) {
            // A new folder for each run, so that files left by one mode cannot be blamed on the
            // next.
            aq_test::TempFolder home;
            auto environment = aq_test::UserEnvironment(home.Path());
            // LANGUAGE, LC_ALL and LC_MESSAGES take precedence over LANG when they hold a value.
            // Left empty, they let LANG=C.UTF-8 decide, which gives the English text compared
            // below.
            environment.insert({{"DISPLAY", d.display},
                                {"WAYLAND_DISPLAY", d.wayland},
                                {"XSCREENSAVER_WINDOW", ""},
                                {"LANGUAGE", ""},
                                {"LC_ALL", ""},
                                {"LC_MESSAGES", ""},
                                {"LANG", "C.UTF-8"}});
            std::vector<std::string> argv{kProgram};
            argv.insert(argv.end(), mode.begin(), mode.end());
            const aq_test::ChildResult run = aq_test::RunChild(argv, environment, true);
            // The empty mode has no element 0 to read, hence the check before mode[0].
            const std::string where = std::string(d.name) + ", mode " + (mode.empty() ? "(none)" : mode[0]);
            EXPECT_EQ(run.status, 1) << where;
            // The whole of standard error is compared: the "no server" row expects exactly:
            // aquarium: cannot open the X display ":4321", and a newline.
            EXPECT_EQ(run.errors, std::string("aquarium: cannot open the X display") + d.said) << where;
            EXPECT_EQ(run.output, "") << where;
            EXPECT_TRUE(fs::is_empty(home.Path())) << where << ": the start wrote files";
        }
    }
}

TEST(ProgramInfoTest, NoDisplayLineIsInTheUsersLanguage)
{
    aq_test::TempFolder home;
    auto environment = aq_test::UserEnvironment(home.Path());
    environment.insert({{"DISPLAY", ""},
                        {"WAYLAND_DISPLAY", ""},
                        {"LANGUAGE", ""},
                        {"LC_ALL", ""},
                        {"LC_MESSAGES", ""},
                        {"LANG", "zh_CN.UTF-8"}});
    const aq_test::ChildResult run = aq_test::RunChild({kProgram, "/s"}, environment, true);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "aquarium: 无法打开 X 显示：未设置 DISPLAY\n");
}

TEST(ProgramInfoTest, ScreenshotNeedsNoDisplay)
{
    aq_test::TempFolder home;
    auto environment = aq_test::UserEnvironment(home.Path());
    environment.insert({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-0"}});
    const fs::path out = home.Path() / "shot.png";
    const aq_test::ChildResult run = aq_test::RunChild(
        {kProgram, "--screenshot", out.string(), "--size", "160x90", "--frames", "2"}, environment);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, out.string() + "\n");
    // file_size throws when the file does not exist, so a missing picture fails the test just as
    // an empty one does.
    EXPECT_GT(fs::file_size(out), 0u);
}

} // namespace
