// The Windows program under Wine, as the system's screen-saver control starts it: each form of the settings
// mode (/c, /c:HWND, no switch) opens the settings dialog and Enter closes it, /a ends at once, /t
// draws a moving picture in its test window and leaves its registry values, /s covers the screen until a key
// is pressed, and /p
// draws a moving picture in a window filling a parent window that another program made (and serves, as the
// system's settings do) and ends with it.
#include "MovingPicture.h"
#include "config/Settings.h"
#include "config/SettingsValueText.h"
#include "platform/Messages.h"
#include "platform/Registry.h"
#include "platform/win32/Win32Testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The build tree's program folder as Windows names it: a Unix path is Wine's drive Z:.
std::string ProgramFolder()
{
    std::string folder = AQ_PROGRAM_DIR;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return folder.front() == '\\' ? "Z:" + folder : folder;
}

std::string SaverCommand(const std::string& arguments)
{
    return "\"" + ProgramFolder() + "\\aquarium.scr\" " + arguments;
}

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

Rect RectOf(std::uintptr_t window)
{
    Rect r;
    TestWindowRect(window, r.left, r.top, r.right, r.bottom);
    return r;
}

// A started saver, ended however the test ends.
class Saver {
public:
    explicit Saver(const std::string& arguments) : program_(StartTestProgram(SaverCommand(arguments))) {}
    ~Saver() { EndTestProgram(program_); }
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

    std::uintptr_t Program() const { return program_; }
    // The saver's largest visible window once it has one of at least width x height; 0 when none came.
    std::uintptr_t WaitForWindow(int width, int height) const
    {
        std::uintptr_t found = 0;
        moving_picture::PollServing(
            [&] {
                for (std::uintptr_t w : TestProgramWindows(program_)) {
                    const Rect r = RectOf(w);
                    if (r.Width() >= width && r.Height() >= height) {
                        found = w;
                        return true;
                    }
                }
                return false;
            },
            30);
        return found;
    }

private:
    std::uintptr_t program_;
};

TEST(SaverProgramTest, TestModeDrawsAMovingPictureAndStoresItsSettings)
{
    Saver saver("/t");
    ASSERT_NE(saver.Program(), 0u);
    const std::uintptr_t window = saver.WaitForWindow(800, 600);
    ASSERT_NE(window, 0u) << "no test window";
    const Rect r = RectOf(window);
    // The frame's picture: a band across the middle of the window, away from its frame.
    const int left = r.left + r.Width() / 8, top = r.top + r.Height() / 4;
    const int width = r.Width() * 3 / 4, height = r.Height() / 2;
    ExpectMovingPicture(left, top, width, height);

    EXPECT_EQ(SettingsValueText("Wersja"), "1");
    EXPECT_EQ(SettingsValueText("Path"), ProgramFolder());
}

TEST(SaverProgramTest, SaverModeCoversTheScreenUntilAKeyIsPressed)
{
    int screenWidth = 0, screenHeight = 0;
    TestScreenSize(screenWidth, screenHeight);
    Saver saver("/s");
    ASSERT_NE(saver.Program(), 0u);
    const std::uintptr_t window = saver.WaitForWindow(screenWidth, screenHeight);
    ASSERT_NE(window, 0u) << "nothing covers the " << screenWidth << " x " << screenHeight << " screen";
    const Rect r = RectOf(window);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    // Input in the first moments of a saver is taken for the one that started it; a key after that ends it.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    unsigned exitCode = 99;
    EXPECT_FALSE(WaitForTestProgram(saver.Program(), 0, &exitCode)) << "it ended by itself";
    ASSERT_TRUE(PostTestKey(window, 'A'));
    EXPECT_TRUE(WaitForTestProgram(saver.Program(), 15000, &exitCode)) << "a key did not end it";
    EXPECT_EQ(exitCode, 0u);
}

TEST(SaverProgramTest, PreviewDrawsAMovingPictureInItsParentAndEndsWithIt)
{
    const std::uintptr_t parent = CreateTestParentWindow(100, 100, 152, 112);
    ASSERT_NE(parent, 0u);
    Saver saver("/p " + std::to_string(parent));
    ASSERT_NE(saver.Program(), 0u);
    std::uintptr_t child = 0;
    ASSERT_TRUE(moving_picture::PollServing(
        [&] {
            const std::vector<std::uintptr_t> children = TestChildWindows(parent);
            child = children.empty() ? 0 : children.front();
            return child != 0;
        },
        30))
        << "no window inside the parent";
    const Rect r = RectOf(child);
    EXPECT_EQ(r.Width(), 152);
    EXPECT_EQ(r.Height(), 112);
    ExpectMovingPicture(r.left, r.top, r.Width(), r.Height());
    DestroyTestParentWindow(parent);
    unsigned exitCode = 99;
    EXPECT_TRUE(WaitForTestProgram(saver.Program(), 15000, &exitCode)) << "the preview outlived its parent";
}

// Every form the system's control gives the settings mode opens the dialog, whose default button Enter
// presses; /a has no password to change on the NT family.
TEST(SaverProgramTest, EachSettingsFormOpensTheDialogAndPasswordChangeEndsAtOnce)
{
    struct Case {
        const char* arguments;
        bool dialog;
    };
    for (const Case& c : {Case{"/c", true}, Case{"/c:1234", true}, Case{"", true}, Case{"/a", false}}) {
        SCOPED_TRACE(c.arguments);
        Saver saver(c.arguments);
        ASSERT_NE(saver.Program(), 0u);
        unsigned exitCode = 99;
        if (!c.dialog) {
            EXPECT_TRUE(WaitForTestProgram(saver.Program(), 15000, &exitCode));
            EXPECT_EQ(exitCode, 0u);
            continue;
        }
        const std::uintptr_t dialog = saver.WaitForWindow(100, 50);
        ASSERT_NE(dialog, 0u) << "no dialog";
        EXPECT_FALSE(WaitForTestProgram(saver.Program(), 0, &exitCode)) << "it ended with the dialog open";
        ASSERT_TRUE(PostTestKey(dialog, static_cast<unsigned>(VK_RETURN)));
        EXPECT_TRUE(WaitForTestProgram(saver.Program(), 15000, &exitCode)) << "Enter did not close it";
        EXPECT_EQ(exitCode, 0u);
    }
}

} // namespace
