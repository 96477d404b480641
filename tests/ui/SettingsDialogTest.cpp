// The settings dialog on the fake dialog manager, over an aquarium application in a program folder of its
// own (no graphics device, so the preview frame explains itself): the controls from config.cfg, the slider
// scales, the fish rows and their scroll range, adding and removing fish, restoring defaults with and without
// def.cfg, what OK, Cancel and Run write, and the playlist and display settings opened over the dialog.
#include "ui/SettingsDialog.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../config/ConfigTestFolder.h"
#include "app/AquariumApp.h"
#include "host/DisplaySettings.h"
#include "host/SaverMode.h"
#include "platform/Dialogs.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fakedialog/FakeDialogs.h"
#include "res/StringTable.h"

namespace {

using Script = FakeDialogBackend::Script;

// Drives the settings dialog through a scripted fake backend and checks its controls, the
// in-memory configuration and the file on disk. A test first writes config.cfg, then makes an
// application and hands Run a script, which plays the user while the dialog is open and ends by
// closing it. Checks inside the script see the live controls; those after Run see what outlasts
// the dialog. Cancelling skips the save but leaves the edits in the application's configuration,
// so many tests close with button 2 and still read the changed values. The restart request is
// global and is therefore reset around each test.
class SettingsDialogTest : public ConfigTestFolder {
protected:
    void SetUp() override
    {
        ConfigTestFolder::SetUp();
        // A new backend for each test means that scripts, queued answers and the record of opened
        // dialogs start afresh.
        InstallDialogBackend(std::make_unique<FakeDialogBackend>());
        g_restart = RestartRequest{};
        g_restart.restart = false; // as during a pass of the entry point
    }
    void TearDown() override
    {
        g_restart = RestartRequest{};
        ConfigTestFolder::TearDown();
    }

    // config.cfg with `kinds` fish kinds ("k0", "k1", ...) and the fields `edit` sets.
    void WriteConfig(int kinds, const std::function<void(Configuration&)>& edit = {})
    {
        Configuration config;
        for (int i = 0; i < kinds; ++i) {
            config.fishKindList.push_back(FishKind{"k" + std::to_string(i)});
        }
        // -1 marks an empty fish slot. The edit runs after this, so a test can still fill slots or
        // replace the kinds made above.
        config.fishKinds.fill(-1);
        if (edit) {
            edit(config);
        }
        // A failed ASSERT returns from this helper only; the calling test would go on with
        // whatever file is there.
        ASSERT_TRUE(config.SaveConfigFile("config.cfg"));
    }

    Configuration Saved() const
    {
        // Reads the file into a separate object, so a test sees what was really written and not
        // what the application holds in memory.
        Configuration config;
        config.LoadConfigFile((program / "config.cfg").c_str());
        return config;
    }

    INT_PTR Run(AquariumApp& app, Script user)
    {
        // The script has to be registered before the dialog is shown, because ShowSettingsDialog
        // returns only once the dialog has closed. Its return value is the dialog's result.
        FakeDialogs().WhenOpened(kSettingsDialogId, std::move(user));
        return ShowSettingsDialog(nullptr, app);
    }

    // A 1 x 1 BMP, as fish.bmp or mini.bmp.
    static std::string OnePixelBmp()
    {
        // The explicit lengths matter: built from a plain C string, the text would stop at its
        // first zero byte. The pieces add up to 30 + 24 + 4 = 58 bytes.
        return std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0", 30) +
               std::string(24, '\0') + std::string("\x10\x20\x30\0", 4);
    }

    static std::vector<std::string> CountTexts(Dialog& d)
    {
        std::vector<std::string> texts;
        // The four visible fish rows from top to bottom; the ids are not consecutive. Clicking one
        // of these same controls removes a fish of that row's kind.
        for (int id : {1022, 1025, 1027, 1029}) {
            texts.push_back(d.Control(id).text);
        }
        return texts;
    }
};

TEST_F(SettingsDialogTest, OpensWithEveryControlFromTheConfiguration)
{
    // The values are picked to land on distinct slider positions and check states, so that a
    // control fed from the wrong field shows up.
    WriteConfig(2, [](Configuration& c) {
        c.colourPeriod = 5.0f;
        c.brightness = -0.5f;
        c.bubbleMode = 2;
        c.bubbleColumn = 0.5f;
        c.soundOn = false;
        c.soundName = "Sound2";
        c.soundVolume = 0.25f;
        c.musicOn = true;
        c.musicVolume = 0.75f;
        c.colourLocked = true;
        c.showFrameRate = true;
        c.fishKindList[1].count = 3;
    });
    AquariumApp app;
    app.SetAudioEnabled(false);
    Run(app, [](Dialog& d) {
        // The scale runs from 1 s at position 0 to 60 s at 100, so 5 s gives (5 - 1) / 59 * 100 =
        // 6.78, which is cut to 6.
        EXPECT_EQ(d.Control(1047).position, 6) << "5 s, truncated";
        EXPECT_EQ(d.Control(1048).minimum, -100);
        EXPECT_EQ(d.Control(1048).position, -50);
        // The column slider's middle, 50, stands for 0, and 0.5 shows at 80. The slider is enabled
        // here because bubble mode 2 is on.
        EXPECT_EQ(d.Control(1077).position, 80);
        EXPECT_TRUE(d.Control(1077).enabled);
        EXPECT_EQ(d.Control(1075).check, BST_CHECKED);
        EXPECT_EQ(d.Control(1074).check, BST_UNCHECKED);
        EXPECT_EQ(d.Control(1073).check, BST_UNCHECKED);
        // With the sound off the volume slider is disabled but still shows the stored 0.25 as 25.
        EXPECT_FALSE(d.Control(1071).enabled);
        EXPECT_EQ(d.Control(1071).position, 25);
        EXPECT_EQ(d.Control(1068).check, BST_CHECKED);
        EXPECT_TRUE(d.Control(1070).enabled);
        EXPECT_EQ(d.Control(1070).position, 75);
        EXPECT_EQ(d.Control(1079).check, BST_CHECKED);
        EXPECT_EQ(d.Control(1092).check, BST_CHECKED);
        EXPECT_EQ(d.Control(1072).items, (std::vector<std::string>{"Sound1", "Sound2"}));
        EXPECT_EQ(d.Control(1072).selection, 1);
        // The counts come from the kinds' own count fields, since the fish slots are all empty
        // here. Rows 2 and 3 have no kind and show 0.
        EXPECT_EQ(CountTexts(d), (std::vector<std::string>{"0", "3", "0", "0"}));
        EXPECT_NE(d.Control(1038).text.find("No preview"), std::string::npos)
            << "without a graphics device the frame says why";
        d.Click(2);
    });
}

TEST_F(SettingsDialogTest, ValuesBeyondTheirScalesShowAtTheNearEnd)
{
    // A config.cfg edited by hand can hold any float; the sliders show the end the value lies beyond.
    WriteConfig(0, [](Configuration& c) {
        // Converting a float this large to int is undefined in C++, so the value has to be limited
        // before it becomes a slider position. Both directions are covered, with values far above
        // and far below the scales.
        c.colourPeriod = 1.0e12f;
        c.brightness = -1.0e10f;
        c.bubbleColumn = 1.0e10f;
        c.soundVolume = 3.0e9f;
        c.musicVolume = -3.0e9f;
    });
    AquariumApp app;
    app.SetAudioEnabled(false);
    Run(app, [](Dialog& d) {
        EXPECT_EQ(d.Control(1047).position, 100);
        EXPECT_EQ(d.Control(1048).position, -100);
        EXPECT_EQ(d.Control(1077).position, 100);
        EXPECT_EQ(d.Control(1071).position, 100);
        EXPECT_EQ(d.Control(1070).position, 0);
        d.Click(2);
    });
}

TEST_F(SettingsDialogTest, SlidersSetTheirValuesByTheirScales)
{
    struct Case {
        int slider;
        WORD code;
        int position;
        // A pointer to member lets one table cover sliders that write to different fields; it is
        // applied to the application's configuration after the dialog has closed.
        float Configuration::*value;
        float expected;
    };
    // Volumes and brightness are the position divided by 100. The column is set as (80 - 50) / 65,
    // about 0.46, although a stored 0.5 is shown at 80, so showing a value and setting it are not
    // exact inverses. For line steps and the end keys the position in the table plays no part: one
    // line down from 0.5 gives 0.51.
    const Case cases[] = {
        {1047, TB_THUMBPOSITION, 100, &Configuration::colourPeriod, 60.0f},
        {1047, TB_THUMBPOSITION, 0, &Configuration::colourPeriod, 1.0f},
        {1077, TB_THUMBPOSITION, 80, &Configuration::bubbleColumn, 30.0f / 65.0f},
        {1048, TB_THUMBPOSITION, -40, &Configuration::brightness, -0.4f},
        {1070, TB_LINEDOWN, 0, &Configuration::musicVolume, 0.51f},
        {1071, TB_THUMBTRACK, 90, &Configuration::soundVolume, 0.5f}, // tracking applies nothing
        // Home and End move a slider to its ends itself, as a line or page step does.
        {1048, TB_TOP, 0, &Configuration::brightness, -1.0f},
        {1071, TB_BOTTOM, 0, &Configuration::soundVolume, 1.0f},
    };
    // Mode 2 and music on put sliders 1077 and 1070 in their enabled state. Both volumes start at
    // 0.5, which the line step and the ignored tracking message are measured against.
    WriteConfig(0, [](Configuration& c) {
        c.bubbleMode = 2;
        c.musicOn = true;
        c.musicVolume = 0.5f;
        c.soundVolume = 0.5f;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        // The file is written once, before the loop. Cancel never saves, so each new application
        // starts from the same values whatever the case before it did.
        AquariumApp app;
        app.SetAudioEnabled(false);
        Run(app, [&](Dialog& d) {
            d.Scroll(c.slider, c.code, c.position);
            d.Click(2);
        });
        EXPECT_NEAR(app.Config().*c.value, c.expected, 1e-5f);
    }
}

TEST_F(SettingsDialogTest, FishRowsScrollOverTheKinds)
{
    // Six kinds are more than the four rows can show, three are fewer; the second pass checks that
    // the range does not turn negative.
    for (const int kinds : {6, 3}) {
        SCOPED_TRACE(kinds);
        WriteConfig(kinds, [](Configuration& c) {
            for (std::size_t i = 0; i < c.fishKindList.size(); ++i) {
                // Kind i gets the count i + 1, so the texts of the rows tell which kinds are on
                // view.
                c.fishKindList[i].count = static_cast<int>(i) + 1;
            }
        });
        AquariumApp app;
        app.SetAudioEnabled(false);
        Run(app, [&](Dialog& d) {
            EXPECT_EQ(d.Control(1016).minimum, 0);
            // The last scroll position is the number of kinds minus the four rows: 6 - 4 = 2, and
            // 0 when the kinds fit.
            EXPECT_EQ(d.Control(1016).maximum, kinds == 6 ? 2 : 0);
            // Three steps are one more than the longer range allows, so the position must stop at
            // 2, where the rows show kinds 2 to 5 with the counts 3 to 6.
            for (int i = 0; i < 3; ++i) {
                d.Scroll(1016, SB_LINEDOWN);
            }
            EXPECT_EQ(d.Control(1016).position, kinds == 6 ? 2 : 0);
            const std::vector<std::string> rows = kinds == 6 ? std::vector<std::string>{"3", "4", "5", "6"}
                                                             : std::vector<std::string>{"1", "2", "3", "0"};
            EXPECT_EQ(CountTexts(d), rows);
            // With three kinds the requested position 1 lies outside the range and must end at 0.
            d.Scroll(1016, SB_THUMBPOSITION, 1);
            EXPECT_EQ(d.Control(1016).position, kinds == 6 ? 1 : 0);
            d.Click(2);
        });
    }
}

// The pictures carry no names: the scene's stands beside it, the fish rows' tooltips say which kind a click
// adds or removes, and both follow their scroll bars.
TEST_F(SettingsDialogTest, TheSceneShownAndEveryFishRowAreNamed)
{
    // Five kinds against four rows leave exactly one step to scroll, and two scenes leave one step
    // for the scene bar.
    WriteConfig(5, [](Configuration& c) { c.sceneList = {SceneEntry{"Reef"}, SceneEntry{"Lagoon"}}; });
    AquariumApp app;
    app.SetAudioEnabled(false);
    auto tips = [](Dialog& d, std::initializer_list<int> ids) {
        std::vector<std::string> texts;
        for (int id : ids) {
            texts.push_back(d.Control(id).tooltip);
        }
        return texts;
    };
    Run(app, [&](Dialog& d) {
        EXPECT_EQ(d.Control(1061).text, "Reef");
        d.Scroll(1059, SB_LINEDOWN);
        EXPECT_EQ(d.Control(1061).text, "Lagoon");
        EXPECT_EQ(d.Control(1061).tooltip, "Lagoon") << "the whole name, where the label cuts it";
        EXPECT_EQ(tips(d, {1023, 1026, 1028, 1030}),
                  (std::vector<std::string>{"Add one k0", "Add one k1", "Add one k2", "Add one k3"}));
        EXPECT_EQ(tips(d, {1022, 1029}), (std::vector<std::string>{"Remove one k0", "Remove one k3"}));
        // After one step row 0 stands for k1 and row 3 for k4, so the tooltips must be set anew on
        // scrolling and not just when the dialog opens.
        d.Scroll(1016, SB_LINEDOWN);
        EXPECT_EQ(tips(d, {1023, 1030, 1029}),
                  (std::vector<std::string>{"Add one k1", "Add one k4", "Remove one k4"}));
        EXPECT_FALSE(d.Control(1016).tooltip.empty()) << "the template's tooltip of the scroll bar";
        d.Click(2);
    });
    // Overwrites the file for a second application with one kind and no scene, which checks the
    // empty caption and the empty tooltips of row 1.
    WriteConfig(1);
    AquariumApp empty;
    empty.SetAudioEnabled(false);
    Run(empty, [&](Dialog& d) {
        EXPECT_EQ(d.Control(1061).text, "") << "no scene";
        EXPECT_EQ(tips(d, {1026, 1025}), (std::vector<std::string>{"", ""})) << "a row without a kind";
        d.Click(2);
    });
}

TEST_F(SettingsDialogTest, AddingAndRemovingFishKeepsTheKindsDense)
{
    WriteConfig(2, [](Configuration& c) { c.maxFish = 3; });
    AquariumApp app;
    app.SetAudioEnabled(false);
    // A reference, not a copy: the checks in the script read the configuration while the dialog is
    // changing it.
    Configuration& config = app.Config();
    // The first four slots are enough: three fish at most, plus one that must stay -1.
    auto kinds = [&] { return std::vector<int>(config.fishKinds.begin(), config.fishKinds.begin() + 4); };
    Run(app, [&](Dialog& d) {
        d.Click(1023); // row 0: kind 0
        d.Click(1023);
        d.Click(1026); // row 1: kind 1
        EXPECT_EQ(kinds(), (std::vector<int>{0, 0, 1, -1}));
        // Taken just before the click past the limit, so the later checks count only the boxes
        // shown from here on.
        const std::size_t boxes = FakeMessageBoxes().shown.size();
        d.Click(1026); // at maxFish: nothing but a message that names the limit
        EXPECT_EQ(config.fishCount, 3);
        ASSERT_EQ(FakeMessageBoxes().shown.size(), boxes + 1);
        EXPECT_NE(FakeMessageBoxes().shown.back().text.find("at most 3 fish"), std::string::npos)
            << FakeMessageBoxes().shown.back().text;
        EXPECT_EQ(FakeMessageBoxes().shown.back().icon, MessageBoxIcon::Information);
        EXPECT_EQ(CountTexts(d), (std::vector<std::string>{"2", "1", "0", "0"}));

        d.Click(1022); // remove one of kind 0: the last one added takes its place
        // Slots {0, 0, 1} become {0, 1}: the fish in slot 2 fills the freed slot 1 and -1 is left
        // behind. The used slots must stay together at the front, with fishCount giving their
        // number.
        EXPECT_EQ(kinds(), (std::vector<int>{0, 1, -1, -1}));
        d.Click(1025);
        d.Click(1025); // kind 1 has none left: nothing
        EXPECT_EQ(kinds(), (std::vector<int>{0, -1, -1, -1}));
        EXPECT_EQ(config.fishCount, 1);
        d.Click(1027); // a row without a kind: nothing
        d.Click(1028);
        EXPECT_EQ(config.fishCount, 1);
        EXPECT_EQ(FakeMessageBoxes().shown.size(), boxes + 1) << "only a click past the limit says so";
        EXPECT_EQ(CountTexts(d), (std::vector<std::string>{"1", "0", "0", "0"}));
        d.Click(2);
    });
}

TEST_F(SettingsDialogTest, RestoreDefaultsWithoutDefCfgShowsTheUnchangedValues)
{
    WriteConfig(0, [](Configuration& c) {
        c.colourPeriod = 30.5f;
        c.brightness = 0.2f;
    });
    AquariumApp app;
    app.SetAudioEnabled(false);
    Run(app, [&](Dialog& d) {
        // This change goes through the dialog and reaches the configuration as 60 s, unlike the
        // brightness slider's move below.
        d.Scroll(1047, TB_THUMBPOSITION, 100);
        SendDlgItemMessage(d.Handle(), 1048, TBM_SETPOS, TRUE, 0); // moved without telling the dialog
        d.Click(1089);
        // With no def.cfg there is nothing to restore, so the button just shows the configuration
        // again: the period stays at its new 100, and brightness goes back from 0 to the stored
        // 0.2, position 20.
        EXPECT_EQ(d.Control(1047).position, 100);
        EXPECT_EQ(d.Control(1048).position, 20);
        d.Click(2);
    });
    EXPECT_FLOAT_EQ(app.Config().colourPeriod, 60.0f);
    // The running colour cycle keeps a period of its own, which has to follow the slider as the
    // configuration does.
    EXPECT_FLOAT_EQ(app.Cycle().period, 60.0f);
}

TEST_F(SettingsDialogTest, RestoreDefaultsShowsTheFactoryColoursAndCycleSliders)
{
    // The values the test looks for are the period 31, six colours from green (0 1 0 1) to blue (0
    // 0 1 1), the sound name Sound2 with its switch off, and the brightness -0.25 at the end.
    Write(program / "def.cfg", "TXT\nORV_DATA_TEXT_FILE_v20\n#FLOAT 2.0\n#FLOAT 31.0\n#FLOAT_ARRAY_2D\t6\t4\n"
                               "0 1 0 1\n1 0 0 1\n1 0 0 1\n1 0 0 1\n1 0 0 1\n0 0 1 1\n"
                               "#BEGIN\n#BOOL NIE\n#STRING \"Sound2\"\n#FLOAT 0.3\n#END\n"
                               "#BEGIN\n#BOOL NIE\n#FLOAT 0.4\n#END\n#FLOAT -0.25\n");
    // Start values that differ from those in def.cfg; with white buttons, a colour that was not
    // restored is plain to see.
    WriteConfig(0, [](Configuration& c) {
        c.colourPeriod = 5.0f;
        c.brightness = 0.5f;
        c.cycleColours.fill({1.0f, 1.0f, 1.0f, 1.0f});
    });
    AquariumApp app;
    app.SetAudioEnabled(false);
    Run(app, [&](Dialog& d) {
        EXPECT_EQ(d.Control(1049).pixels.at(0), 0xFFFFFFu);
        d.Click(1089);
        PumpDialogMessages(d);
        // (31 - 1) / 59 * 100 = 50.8, cut to 50.
        EXPECT_EQ(d.Control(1047).position, 50) << "31 s, truncated";
        EXPECT_EQ(d.Control(1048).position, -25);
        // The pixels are 0xRRGGBB, so the blue of the sixth button is 0x0000FF; as a COLORREF it
        // would be 0xFF0000.
        EXPECT_EQ(d.Control(1049).pixels.at(0), 0x00FF00u) << "the buttons show the factory colours";
        EXPECT_EQ(d.Control(1054).pixels.at(0), 0x0000FFu);
        // The configuration's soundOn is false by now, as checked after the dialog closes, yet the
        // box stays ticked: restoring refreshes the cycle and brightness sliders and the colour
        // buttons, not this control.
        EXPECT_EQ(d.Control(1073).check, BST_CHECKED) << "the other controls keep their state";
        d.Click(2);
    });
    EXPECT_FLOAT_EQ(app.Cycle().period, 31.0f);
    EXPECT_EQ(app.Config().soundName, "Sound2");
    EXPECT_FALSE(app.Config().soundOn);
}

TEST_F(SettingsDialogTest, ColourButtonsLockAndBubbleModesChangeTheConfiguration)
{
    WriteConfig(0, [](Configuration& c) {
        c.cycleColours[2] = {1.0f, 0.5f, 0.0f, 1.0f};
        c.heldColour = {0.0f, 0.0f, 1.0f, 0.0f};
        c.bubbleMode = 2;
    });
    AquariumApp app;
    app.SetAudioEnabled(false);
    // The answers are used in order: the first for the colour button, the empty one as a cancelled
    // chooser for the lock.
    FakeDialogs().colourAnswers = {RGB(0, 255, 51), std::nullopt};
    Run(app, [&](Dialog& d) {
        // The six colour buttons run from 1049 to 1054, so 1051 edits cycleColours[2].
        d.Click(1051);
        d.Click(1079); // locked; the chooser is cancelled: the held colour stays
        EXPECT_TRUE(app.Config().colourLocked);
        d.Click(1076);
        EXPECT_EQ(app.Config().bubbleMode, 1);
        // The column slider is usable in bubble mode 2 alone; leaving that mode must disable it at
        // once.
        EXPECT_FALSE(d.Control(1077).enabled);
        d.Click(1074);
        EXPECT_EQ(app.Config().bubbleMode, 0);
        d.Click(2);
    });
    const Configuration& config = app.Config();
    // The picked RGB(0, 255, 51) is divided by 255, so 51 becomes 0.2. The fourth component, 1
    // before, is 0 after a pick.
    EXPECT_EQ(config.cycleColours[2], (Colour{0.0f, 1.0f, 0.2f, 0.0f}));
    EXPECT_EQ(config.heldColour, (Colour{0.0f, 0.0f, 1.0f, 0.0f}));
    const auto& asked = FakeDialogs().colourRequests;
    ASSERT_EQ(asked.size(), 2u);
    // 0.5 * 255 = 127.5 is cut to 127.
    EXPECT_EQ(asked[0].initial, RGB(255, 127, 0)) << "the chooser starts at the button's colour";
    EXPECT_TRUE(asked[0].fullOpen);
    EXPECT_EQ(asked[1].initial, RGB(0, 0, 255));
}

TEST_F(SettingsDialogTest, NamesThatClimbOutOfTheContentFoldersShowNoPicture)
{
    for (const char* folder : {"fish/Nemo", "outside", "akw/Reef", "x"}) {
        std::filesystem::create_directories(program / "data" / folder);
    }
    // Valid pictures exist for the climbing names too. A missing image can then only mean that the
    // name was refused, not that the file was not found.
    Write(program / "data" / "fish" / "Nemo" / "fish.bmp", OnePixelBmp());
    Write(program / "data" / "outside" / "fish.bmp", OnePixelBmp());
    Write(program / "data" / "akw" / "Reef" / "mini.bmp", OnePixelBmp());
    Write(program / "data" / "x" / "mini.bmp", OnePixelBmp());
    WriteConfig(0, [](Configuration& c) {
        c.fishKindList = {FishKind{"Nemo"}, FishKind{"../outside"}};
        c.sceneList = {SceneEntry{"Reef"}, SceneEntry{"../x"}};
    });
    AquariumApp app;
    app.SetAudioEnabled(false);
    Run(app, [](Dialog& d) {
        EXPECT_NE(d.Control(1023).image, nullptr);
        EXPECT_EQ(d.Control(1026).image, nullptr) << "data/fish/../outside is no fish kind";
        EXPECT_NE(d.Control(1060).image, nullptr);
        d.Scroll(1059, SB_LINEDOWN);
        EXPECT_EQ(d.Control(1060).image, nullptr) << "data/akw/../x is no scene";
        d.Click(2);
    });
}

TEST_F(SettingsDialogTest, InstalledKindAndSceneShowAtOnceWithTheirPictures)
{
    // Archives that are no ZIP files still add their names; the pictures are on disk already.
    const std::string bmp = OnePixelBmp();
    std::filesystem::create_directories(program / "data" / "fish" / "Guppy");
    std::filesystem::create_directories(program / "data" / "akw" / "Lagoon");
    Write(program / "data" / "fish" / "Guppy" / "fish.bmp", bmp);
    Write(program / "data" / "akw" / "Lagoon" / "mini.bmp", bmp);
    Write(root / "Guppy.fish", "not a zip");
    Write(root / "Lagoon.scene", "not a zip");
    // Four kinds just fill the rows, so one more is what makes the scroll bar usable.
    WriteConfig(4);
    // The order must match the clicks below: the fish archive first, then the scene.
    FakeDialogs().fileAnswers.push_back(std::vector<std::string>{(root / "Guppy.fish").string()});
    FakeDialogs().fileAnswers.push_back(std::vector<std::string>{(root / "Lagoon.scene").string()});
    AquariumApp app;
    app.SetAudioEnabled(false);
    Run(app, [&](Dialog& d) {
        const Configuration& config = app.Config();
        EXPECT_EQ(d.Control(1016).maximum, 0);
        d.Click(1064);
        EXPECT_EQ(d.Control(1016).maximum, 1) << "five kinds scroll by one row";
        // The new kind is the fifth, so it comes into view in the last row only after one step.
        d.Scroll(1016, SB_LINEDOWN);
        EXPECT_EQ(d.Control(1029).text, "0");
        ASSERT_EQ(config.fishKindList.size(), 5u);
        EXPECT_NE(d.Control(1030).image, nullptr);
        // The row shows the very picture the kind holds, not a second one loaded from the same
        // file.
        EXPECT_EQ(d.Control(1030).image, config.fishKindList.back().picture);
        EXPECT_EQ(d.Control(1030).tooltip, "Add one Guppy");

        EXPECT_EQ(d.Control(1060).image, nullptr) << "no scene yet";
        d.Click(1065);
        ASSERT_EQ(config.sceneList.size(), 1u);
        EXPECT_EQ(d.Control(1059).maximum, 0);
        EXPECT_NE(d.Control(1060).image, nullptr);
        EXPECT_EQ(d.Control(1060).image, config.sceneList.back().picture);
        EXPECT_EQ(d.Control(1061).text, "Lagoon");
        d.Click(2);
    });
    // The dialog was closed with Cancel, so these entries can only come from the saves made by the
    // installs themselves.
    const Configuration saved = Saved();
    EXPECT_EQ(saved.fishKindList.size(), 5u) << "installing writes config.cfg at once, Cancel or not";
    EXPECT_EQ(saved.sceneList.size(), 1u);
}

TEST_F(SettingsDialogTest, OkAndRunSaveCancelDoesNot)
{
    struct Case {
        int button;
        INT_PTR result;
        bool saved;
        bool restart;
    };
    // OK and Cancel both give the result 2, so only the file tells them apart. Run gives 1, saves,
    // and asks for a restart in full-screen mode.
    for (const Case c : {Case{1, 2, true, false}, Case{2, 2, false, false}, Case{1063, 1, true, true}}) {
        SCOPED_TRACE(c.button);
        // The flag and the file are both set back in each pass; otherwise what the OK pass saved
        // would make the Cancel pass fail.
        g_restart.restart = false;
        WriteConfig(1, [](Configuration& config) { config.showFrameRate = false; });
        AquariumApp app;
        app.SetAudioEnabled(false);
        const INT_PTR result = Run(app, [&](Dialog& d) {
            d.Click(1092);
            d.Click(1023);
            d.Click(c.button);
        });
        EXPECT_EQ(result, c.result);
        const Configuration saved = Saved();
        EXPECT_EQ(saved.showFrameRate, c.saved);
        EXPECT_EQ(saved.fishCount, c.saved ? 1 : 0);
        EXPECT_EQ(g_restart.restart, c.restart);
        if (c.restart) {
            EXPECT_EQ(g_restart.nextMode, SaverMode::FullScreen);
        }
        EXPECT_TRUE(app.Config().showFrameRate) << "Cancel keeps the change in memory";
    }
}

TEST_F(SettingsDialogTest, LoadButtonEditsTheApplicationsPlaylistOverTheDialog)
{
    WriteConfig(0);
    AquariumApp app;
    app.SetAudioEnabled(false);
    // Both scripts share this by reference. It is still null when the inner script is registered
    // and is set by the outer one before the click that opens the playlist.
    HWND settings = nullptr;
    FakeDialogs().WhenOpened(117, [&](Dialog& d) {
        EXPECT_EQ(d.Parent(), settings);
        // The playlist dialog lists the tracks in reverse order of adding. The next click empties
        // the list, and OK hands the change back to the application.
        EXPECT_EQ(d.Control(1085).rows, (std::vector<std::string>{"/music/B.mp3", "/music/A.mp3"}));
        d.Click(1091);
        d.Click(1);
    });
    Run(app, [&](Dialog& d) {
        settings = d.Handle();
        app.TrackList().Clear();
        app.TrackList().Append("/music/A.mp3");
        app.TrackList().Append("/music/B.mp3");
        d.Click(1069);
        EXPECT_EQ(app.TrackList().Count(), 0) << "the dialog edited the application's playlist";
        d.Click(2);
    });
    ASSERT_EQ(FakeDialogs().opened.size(), 2u);
    // The nested dialog closes first and so comes first in the record, although it was opened
    // second.
    EXPECT_EQ(FakeDialogs().opened[0].templateId, 117);
}

TEST_F(SettingsDialogTest, DisplaySettingsOpenOverTheDialogWhileItIsTheApplicationsWindow)
{
    WriteConfig(1);
    AquariumApp app;
    app.SetAudioEnabled(false);
    HWND settings = nullptr;
    // No adapter at all: the single-monitor form.
    FakeDialogs().WhenOpened(kSingleMonitorDisplayDialogId, [&](Dialog& d) {
        EXPECT_EQ(d.Parent(), settings);
        // With no adapter to describe, the dialog must show the text of string 2212 instead.
        EXPECT_EQ(d.Control(kDisplayVerdict).text, FindResourceString(2212));
        d.PressEscape();
    });
    Run(app, [&](Dialog& d) {
        settings = d.Handle();
        EXPECT_EQ(app.MainWindow(), settings) << "the music player's timer and the sounds belong to it";
        d.Click(1083);
        d.Click(2);
    });
    ASSERT_EQ(FakeDialogs().opened.size(), 2u);
    EXPECT_EQ(FakeDialogs().opened[0].templateId, kSingleMonitorDisplayDialogId);
    // Escape ends the inner dialog as Cancel does, and the settings dialog stays open for the
    // click that follows.
    EXPECT_EQ(FakeDialogs().opened[0].result, IDCANCEL);
    EXPECT_EQ(app.MainWindow(), nullptr) << "no handle of a closed dialog is kept";
}

} // namespace
