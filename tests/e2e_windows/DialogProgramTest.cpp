// The Windows program's dialogs under Wine, driven as the user drives them: /c shows the settings dialog
// with the system's controls, a click on a fish picture adds a fish of that kind (or says in a message box
// that the aquarium is full), OK stores config.cfg, Cancel and Escape leave it as it was, and the playlist,
// display-settings, colour and open-file dialogs open over it and close again; its preview frame shows the
// aquarium moving.
#include "MovingPicture.h"
#include "platform/win32/Win32Testing.h"
#include "support/SystemFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kFirstFishCount = 1022;
constexpr int kFirstFishPicture = 1023;
constexpr int kPreviewFrame = 1038;
constexpr int kPlaylist = 1069;
constexpr int kDisplaySettings = 1083;
constexpr int kFirstColourButton = 1049;
constexpr int kAddScene = 1065;
constexpr unsigned kEscapeKey = 0x1B; // VK_ESCAPE

// The build tree's program folder as Windows names it: a Unix path is Wine's drive Z:.
std::string ProgramFolder()
{
    std::string folder = AQ_PROGRAM_DIR;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return folder.front() == '\\' ? "Z:" + folder : folder;
}

std::string SettingsFile()
{
    return ProgramFolder() + "\\config.cfg";
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename Pred> bool WaitUntil(Pred done, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The saver's settings mode, ended however the test ends; config.cfg is put back as it was before.
class DialogProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = ReadAll(SettingsFile());
        ASSERT_FALSE(saved_.empty()) << "no " << SettingsFile();
        Start();
    }

    void TearDown() override
    {
        if (program_ != 0) {
            EndTestProgram(program_);
        }
        std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << saved_;
    }

    void Start()
    {
        program_ = StartTestProgram("\"" + ProgramFolder() + "\\aquarium.scr\" /c");
        ASSERT_NE(program_, 0u);
    }

    // The program's visible window of this title; 0 when none came within the time.
    std::uintptr_t WaitForWindow(const std::string& title, int seconds = 60) const
    {
        std::uintptr_t found = 0;
        WaitUntil(
            [&] {
                for (std::uintptr_t w : TestProgramWindows(program_)) {
                    if (TestWindowText(w) == title) {
                        found = w;
                        return true;
                    }
                }
                return false;
            },
            seconds);
        return found;
    }

    bool WaitUntilGone(std::uintptr_t window) const
    {
        return WaitUntil(
            [&] {
                const std::vector<std::uintptr_t> shown = TestProgramWindows(program_);
                return std::find(shown.begin(), shown.end(), window) == shown.end();
            },
            30);
    }

    // The program's visible windows of this title.
    std::vector<std::uintptr_t> WindowsTitled(const std::string& title) const
    {
        std::vector<std::uintptr_t> found;
        for (std::uintptr_t w : TestProgramWindows(program_)) {
            if (TestWindowText(w) == title) {
                found.push_back(w);
            }
        }
        return found;
    }

    // The number the first fish kind's count button shows once the procedure has set it (the template's
    // caption until then); -1 when it never shows one.
    static int FishCount(std::uintptr_t dialog)
    {
        const std::uintptr_t count = TestDialogItem(dialog, kFirstFishCount);
        std::string text;
        WaitUntil(
            [&] {
                text = TestWindowText(count);
                return !text.empty() &&
                       std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            },
            30);
        return text.empty() ||
                       !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })
                   ? -1
                   : std::stoi(text);
    }

    // Clicks the control and waits until the first fish count shows `expected`.
    static bool ClickForCount(std::uintptr_t dialog, int id, int expected)
    {
        const std::uintptr_t count = TestDialogItem(dialog, kFirstFishCount);
        return PostTestClick(TestDialogItem(dialog, id)) &&
               WaitUntil([&] { return TestWindowText(count) == std::to_string(expected); }, 15);
    }

    // A visible window of the program that is none of `known` and larger than a tooltip; 0 when none came.
    // Under Wine on a loaded machine a common dialog once came later than half a minute (it loads the shell's
    // libraries first), so the wait is long; it ends as soon as the window is there.
    std::uintptr_t WaitForNewWindow(const std::vector<std::uintptr_t>& known) const
    {
        std::uintptr_t found = 0;
        WaitUntil(
            [&] {
                for (std::uintptr_t w : TestProgramWindows(program_)) {
                    int left = 0, top = 0, right = 0, bottom = 0;
                    TestWindowRect(w, left, top, right, bottom);
                    if (std::find(known.begin(), known.end(), w) == known.end() && right - left > 150 &&
                        bottom - top > 150) {
                        found = w;
                        return true;
                    }
                }
                return false;
            },
            120);
        return found;
    }

    bool WaitForEnd() const
    {
        unsigned exitCode = 0;
        return WaitForTestProgram(program_, 30000, &exitCode);
    }

    std::uintptr_t program_ = 0;
    std::string saved_;
};

TEST_F(DialogProgramTest, OkStoresTheSettingsChanged)
{
    const std::uintptr_t dialog = WaitForWindow("Aquarium Settings");
    ASSERT_NE(dialog, 0u) << "no settings dialog";
    // The preview's frame is a system control the device draws in.
    EXPECT_NE(TestDialogItem(dialog, kPreviewFrame), 0u);
    const int count = FishCount(dialog);
    ASSERT_GT(count, 0);
    // A click on a kind's count removes one of its fish.
    ASSERT_TRUE(ClickForCount(dialog, kFirstFishCount, count - 1));
    ASSERT_TRUE(PostTestClick(TestDialogItem(dialog, kOk)));
    ASSERT_TRUE(WaitForEnd()) << "OK did not end the settings";
    const std::string stored = ReadAll(SettingsFile());
    EXPECT_FALSE(stored.empty());
    EXPECT_NE(stored, saved_) << "OK left config.cfg as it was";
}

// The device draws the preview in a window inside the frame; what reaches the screen there is the moving
// aquarium, not the frame's empty background.
TEST_F(DialogProgramTest, ThePreviewFrameShowsTheAquariumMoving)
{
    const std::uintptr_t dialog = WaitForWindow("Aquarium Settings");
    ASSERT_NE(dialog, 0u) << "no settings dialog";
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(TestWindowRect(TestDialogItem(dialog, kPreviewFrame), left, top, right, bottom));
    // A band across the middle of the frame, away from its edge.
    const int width = right - left, height = bottom - top;
    ASSERT_GT(width, 16);
    ASSERT_GT(height, 16);
    ExpectMovingPicture(left + width / 8, top + height / 4, width * 3 / 4, height / 2);
    ASSERT_TRUE(PostTestClick(TestDialogItem(dialog, kCancel)));
    EXPECT_TRUE(WaitForEnd());
}

TEST_F(DialogProgramTest, APictureAddsAFishAndCancelLeavesTheSettingsFileAsItWas)
{
    const std::uintptr_t dialog = WaitForWindow("Aquarium Settings");
    ASSERT_NE(dialog, 0u) << "no settings dialog";
    const int count = FishCount(dialog);
    ASSERT_GT(count, 0);
    // The dialog's painted background stays inside it: the screen's corner, away from the centred dialog,
    // shows one colour (the background once went to the whole screen's DC, at its top left).
    const std::vector<std::uint32_t> corner = CaptureTestScreen(0, 0, 96, 96);
    ASSERT_FALSE(corner.empty());
    EXPECT_EQ(std::count(corner.begin(), corner.end(), corner.front()),
              static_cast<std::ptrdiff_t>(corner.size()))
        << "something of the dialog is drawn at the screen's corner";
    ASSERT_TRUE(ClickForCount(dialog, kFirstFishCount, count - 1));
    EXPECT_TRUE(ClickForCount(dialog, kFirstFishPicture, count)) << "the picture added no fish";
    ASSERT_TRUE(PostTestClick(TestDialogItem(dialog, kCancel)));
    ASSERT_TRUE(WaitForEnd()) << "Cancel did not end the settings";
    EXPECT_EQ(ReadAll(SettingsFile()), saved_);
}

// The keyboard reaches the dialog through the system's dialog handling: Escape cancels without storing.
TEST_F(DialogProgramTest, EscapeCancelsTheSettings)
{
    const std::uintptr_t dialog = WaitForWindow("Aquarium Settings");
    ASSERT_NE(dialog, 0u) << "no settings dialog";
    const int count = FishCount(dialog);
    ASSERT_GT(count, 0);
    ASSERT_TRUE(ClickForCount(dialog, kFirstFishCount, count - 1));
    ASSERT_TRUE(PostTestKey(dialog, kEscapeKey));
    ASSERT_TRUE(WaitForEnd()) << "Escape did not end the settings";
    EXPECT_EQ(ReadAll(SettingsFile()), saved_);
}

// The generated settings hold as many fish as the aquarium takes: a picture's click says so in a message
// box over the dialog, which takes no input until the box is closed.
TEST_F(DialogProgramTest, AFullAquariumSaysSoInABoxOverTheDialog)
{
    const std::uintptr_t dialog = WaitForWindow("Aquarium Settings");
    ASSERT_NE(dialog, 0u) << "no settings dialog";
    const int count = FishCount(dialog);
    ASSERT_TRUE(PostTestClick(TestDialogItem(dialog, kFirstFishPicture)));
    std::uintptr_t box = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (std::uintptr_t w : WindowsTitled("Aquarium Settings")) {
                box = w != dialog ? w : box;
            }
            return box != 0;
        },
        15))
        << "no message box";
    EXPECT_EQ(FishCount(dialog), count);
    ASSERT_TRUE(PostTestClick(TestDialogItem(box, kOk)));
    EXPECT_TRUE(WaitUntilGone(box));
    ASSERT_TRUE(PostTestClick(TestDialogItem(dialog, kCancel)));
    EXPECT_TRUE(WaitForEnd());
}

TEST_F(DialogProgramTest, PlaylistAndDisplaySettingsOpenOverTheSettingsAndClose)
{
    const std::uintptr_t settings = WaitForWindow("Aquarium Settings");
    ASSERT_NE(settings, 0u) << "no settings dialog";
    struct Case {
        int opener;
        const char* title;
        int closer;
    };
    for (const Case& c :
         {Case{kPlaylist, "Playlist", kOk}, Case{kDisplaySettings, "Display Settings", kCancel},
          Case{kDisplaySettings, "Display Settings", kOk}}) {
        SCOPED_TRACE(std::string(c.title) + " closed with " + std::to_string(c.closer));
        ASSERT_TRUE(PostTestClick(TestDialogItem(settings, c.opener)));
        const std::uintptr_t inner = WaitForWindow(c.title, 30);
        ASSERT_NE(inner, 0u) << "it did not open";
        const std::uintptr_t closer = TestDialogItem(inner, c.closer);
        ASSERT_NE(closer, 0u);
        ASSERT_TRUE(PostTestClick(closer));
        EXPECT_TRUE(WaitUntilGone(inner)) << "it did not close";
    }
    // The settings dialog takes input again: Cancel ends it.
    ASSERT_TRUE(PostTestClick(TestDialogItem(settings, kCancel)));
    EXPECT_TRUE(WaitForEnd());
}

// The dialogs speak the language the environment names, from the catalogs in the program folder: each run
// starts the program with the variables set (the others unset) and reads the texts back from the system's
// controls: the settings dialog's, a message box's over it and the open-file dialog's.
class DialogLanguageTest : public DialogProgramTest {
protected:
    void SetUp() override
    {
        saved_ = ReadAll(SettingsFile());
        ASSERT_FALSE(saved_.empty()) << "no " << SettingsFile();
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            const char* value = std::getenv(kVariables[i]);
            inherited_[i] = value != nullptr ? value : "";
        }
    }

    void TearDown() override
    {
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            aq_test::SetEnvironment(kVariables[i], inherited_[i].empty() ? nullptr : inherited_[i].c_str());
        }
        DialogProgramTest::TearDown();
    }

    static constexpr std::array<const char*, 4> kVariables = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::array<std::string, 4> inherited_;
};

TEST_F(DialogLanguageTest, TheDialogsShowTheTextsOfTheLanguageSet)
{
    constexpr int kSoundCheck = 1073;
    constexpr int kMessageBoxText = 0xFFFF; // the static text of a system message box
    constexpr int kFileTypeChoice = 0x470;  // the open-file dialog's "files of type" list
    struct Case {
        std::array<const char*, 4> environment; // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        const char* title;
        const char* ok;
        const char* cancel;
        const char* sound;
        const char* fullAquarium; // the start of the message box's text
        const char* sceneFilter;  // the open-file dialog's first filter
    } cases[] = {
        {{"", "", "", "zh_CN.UTF-8"},
         "设置",
         "确定",
         "取消",
         "播放声音",
         "水族箱最多容纳 ",
         "Plik (*.scene)"},
        {{"", "zh_CN.UTF-8", "", "en_US.UTF-8"},
         "设置",
         "确定",
         "取消",
         "播放声音",
         "水族箱最多容纳 ",
         "Plik (*.scene)"},
        {{"", "", "", "en_US.UTF-8"},
         "Aquarium Settings",
         "OK",
         "Cancel",
         "Play sound",
         "The aquarium holds at most ",
         "Scene archive (*.scene)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LC_ALL=") + c.environment[1] + " LANG=" + c.environment[3]);
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            aq_test::SetEnvironment(kVariables[i], c.environment[i][0] == '\0' ? nullptr : c.environment[i]);
        }
        Start();
        const std::uintptr_t dialog = WaitForWindow(c.title);
        ASSERT_NE(dialog, 0u) << "no dialog titled " << c.title;
        EXPECT_EQ(TestWindowText(TestDialogItem(dialog, kOk)), c.ok);
        EXPECT_EQ(TestWindowText(TestDialogItem(dialog, kCancel)), c.cancel);
        EXPECT_EQ(TestWindowText(TestDialogItem(dialog, kSoundCheck)), c.sound);

        // The generated settings hold as many fish as the aquarium takes: a picture's click says so.
        ASSERT_GE(FishCount(dialog), 0);
        ASSERT_TRUE(PostTestClick(TestDialogItem(dialog, kFirstFishPicture)));
        std::uintptr_t box = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (std::uintptr_t w : WindowsTitled(c.title)) {
                    box = w != dialog ? w : box;
                }
                return box != 0;
            },
            30))
            << "no message box";
        EXPECT_EQ(TestWindowText(TestDialogItem(box, kMessageBoxText)).rfind(c.fullAquarium, 0), 0u)
            << TestWindowText(TestDialogItem(box, kMessageBoxText));
        ASSERT_TRUE(PostTestClick(TestDialogItem(box, kOk)));
        ASSERT_TRUE(WaitUntilGone(box));

        // The open-file dialog of the scene's Add names its files in the language too.
        const std::vector<std::uintptr_t> before = TestProgramWindows(program_);
        ASSERT_TRUE(PostTestClick(TestDialogItem(dialog, kAddScene)));
        const std::uintptr_t chooser = WaitForNewWindow(before);
        ASSERT_NE(chooser, 0u) << "no open-file dialog";
        EXPECT_EQ(TestControlText(TestDialogItem(chooser, kFileTypeChoice)), c.sceneFilter);
        ASSERT_TRUE(PostTestClick(TestDialogItem(chooser, kCancel)));
        ASSERT_TRUE(WaitUntilGone(chooser));

        ASSERT_TRUE(PostTestClick(TestDialogItem(dialog, kCancel)));
        EXPECT_TRUE(WaitForEnd()) << "Cancel did not end the settings";
        EndTestProgram(program_);
        program_ = 0;
    }
    EXPECT_EQ(ReadAll(SettingsFile()), saved_);
}

// The system's colour chooser (a colour button of the settings) and open-file dialog (the scene's Add) open
// over the settings dialog and are cancelled, which leaves the settings dialog running.
TEST_F(DialogProgramTest, TheColourChooserAndTheOpenFileDialogOpenAndCancel)
{
    const std::uintptr_t settings = WaitForWindow("Aquarium Settings");
    ASSERT_NE(settings, 0u) << "no settings dialog";
    ASSERT_GE(FishCount(settings), 0);
    for (int opener : {kFirstColourButton, kAddScene}) {
        SCOPED_TRACE("opened by control " + std::to_string(opener));
        const std::vector<std::uintptr_t> before = TestProgramWindows(program_);
        ASSERT_TRUE(PostTestClick(TestDialogItem(settings, opener)));
        const std::uintptr_t chooser = WaitForNewWindow(before);
        ASSERT_NE(chooser, 0u) << "no common dialog";
        const std::uintptr_t cancel = TestDialogItem(chooser, kCancel);
        ASSERT_NE(cancel, 0u);
        ASSERT_TRUE(PostTestClick(cancel));
        EXPECT_TRUE(WaitUntilGone(chooser)) << "it did not close";
    }
    ASSERT_TRUE(PostTestClick(TestDialogItem(settings, kCancel)));
    EXPECT_TRUE(WaitForEnd());
    EXPECT_EQ(ReadAll(SettingsFile()), saved_);
}

} // namespace
