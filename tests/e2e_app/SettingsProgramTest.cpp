// The aquarium program's settings mode (/c) with the default content in a program folder of its own, driven
// through the X server as a user drives it: the dialog opens with a moving preview, a fish picture adds a
// fish of its kind that OK writes to config.cfg, and Run ends the dialog and starts the full-screen saver.
#include "e2e/ChildProcess.h"
#include "host/SaverProcess.h"

#include "config/Configuration.h"
#include "platform/x11/XTestInput.h"
#include "res/DialogTemplates.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kStartMs = 120000; // the content loads and the GL driver starts, under ASan on a busy machine
constexpr int kWaitMs = 60000;

constexpr int kOk = 1;
constexpr int kRun = 1063;
constexpr int kFirstPicture = 1023; // the fish row 0 buttons: a click on the picture adds one fish,
constexpr int kFirstCount = 1022;   // the count beside it shows the kind's count and removes one
constexpr int kPreview = 1038;

struct Area {
    int left, top, right, bottom; // pixels of the dialog, right and bottom excluded
};

struct Shot {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Pixels of `area` whose colour moved by more than 24 in some channel between a and b.
int Changed(const Shot& a, const Shot& b, const Area& area)
{
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const std::uint32_t p = a.At(x, y);
            const std::uint32_t q = b.At(x, y);
            for (int shift = 0; shift <= 16; shift += 8) {
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) >
                    24) {
                    ++n;
                    break;
                }
            }
        }
    }
    return n;
}

// The different colours in `area`, leaving out `hole`.
std::size_t Colours(const Shot& shot, const Area& area, const Area& hole = {0, 0, 0, 0})
{
    std::unordered_set<std::uint32_t> seen;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (x < hole.left || x >= hole.right || y < hole.top || y >= hole.bottom) {
                seen.insert(shot.At(x, y));
            }
        }
    }
    return seen.size();
}

int Scale()
{
    const char* scale = std::getenv("GDK_SCALE");
    return scale != nullptr && std::atoi(scale) > 1 ? std::atoi(scale) : 1;
}

Configuration ReadConfig(const fs::path& path)
{
    Configuration config;
    config.LoadConfigFile(path.c_str());
    return config;
}

int CountOf(const Configuration& config, const std::string& kind)
{
    for (const FishKind& k : config.fishKindList) {
        if (k.name == kind) {
            return k.count;
        }
    }
    return -1;
}

class SettingsProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AQ_REQUIRE_X_SERVER();
        ASSERT_TRUE(TestScreenSize(&screenWidth_, &screenHeight_));
        // The generator's content under a program folder of the test's own, whose settings files the
        // program may rewrite (a build tree's own may hold a user's). The generated configuration holds
        // its most fish, so room is made for one more.
        fs::create_directories(program_);
        fs::create_symlink(fs::path(AQ_CONTENT_DIR) / "data", program_ / "data");
        fs::copy_file(fs::path(AQ_CONTENT_DIR) / "def.cfg", program_ / "def.cfg");
        Configuration config = ReadConfig(fs::path(AQ_CONTENT_DIR) / "config.cfg");
        ASSERT_FALSE(config.fishKindList.empty());
        config.maxFish = std::min(Configuration::kFishTable, config.fishCount + 2);
        ASSERT_TRUE(config.SaveConfigFile(ConfigFile().c_str()));
        before_ = ReadConfig(ConfigFile());
        ASSERT_EQ(before_.maxFish, config.maxFish);
        ASSERT_LT(before_.fishCount, before_.maxFish);
    }

    fs::path ConfigFile() const { return program_ / "config.cfg"; }

    std::vector<std::string> Environment() const
    {
        // The dialog in the language its template was laid out for keeps the template's geometry, which
        // the clicks below aim at (English texts move controls apart).
        std::vector<std::string> env{"AQUARIUM_PROGRAM_DIR=" + program_.string(), "LANGUAGE=zh_CN",
                                     "LC_ALL=zh_CN.UTF-8"};
        for (const auto& [name, value] : aq_test::UserEnvironment(home_)) {
            if (!value.empty()) {
                env.push_back(name + "=" + value);
            }
        }
        return env;
    }

    // The program's mapped top-level window of the given size in device pixels.
    static std::optional<TestWindowInfo> WindowOf(SaverProcess& saver, int width, int height)
    {
        for (const TestWindowInfo& w : ListProcessWindows(saver.Pid())) {
            if (w.mapped && w.width == width && w.height == height) {
                return w;
            }
        }
        return std::nullopt;
    }

    std::optional<TestWindowInfo> DialogWindow(SaverProcess& saver) const
    {
        return WindowOf(saver, client_.right * scale_, client_.bottom * scale_);
    }

    // Control `id`'s place in the dialog's device pixels, from its template.
    Area ControlArea(int id, int inset = 0) const
    {
        for (const DialogItem& item : FindDialogTemplate(kSettingsDialog)->items) {
            if (item.id == id) {
                const RECT r = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
                return {static_cast<int>(r.left) * scale_ + inset, static_cast<int>(r.top) * scale_ + inset,
                        static_cast<int>(r.right) * scale_ - inset,
                        static_cast<int>(r.bottom) * scale_ - inset};
            }
        }
        ADD_FAILURE() << "no control " << id << " in the settings dialog's template";
        return {0, 0, 0, 0};
    }

    bool Capture(Shot& shot) const
    {
        return CaptureTestWindow(dialog_.id, shot.pixels, &shot.width, &shot.height) &&
               shot.width == dialog_.width && shot.height == dialog_.height;
    }

    // Moves the pointer onto the middle of control `id` by way of a neighbouring pixel, so that the control
    // sees the pointer enter.
    void PointAt(int id) const
    {
        const Area a = ControlArea(id);
        const int x = dialog_.x + (a.left + a.right) / 2;
        const int y = dialog_.y + (a.top + a.bottom) / 2;
        SynthesizePointerMove(x + 3, y + 3);
        SynthesizePointerMove(x, y);
    }

    static void Press()
    {
        SynthesizeButton(1, true);
        SynthesizeButton(1, false);
    }

    void Click(int id) const
    {
        PointAt(id);
        Press();
    }

    // Clicks control `id` and waits for `area` to change; the area is taken once the pointer's arrival has
    // been drawn (a button lights up under the pointer).
    bool ClickAndWaitForChange(SaverProcess& saver, int id, const Area& area) const
    {
        PointAt(id);
        Shot shown;
        Shot again;
        if (!WaitFor(saver, kWaitMs, [&] {
                const bool steady =
                    Capture(again) && !shown.pixels.empty() && Changed(shown, again, area) == 0;
                std::swap(shown, again);
                return steady;
            })) {
            return false;
        }
        Press();
        return WaitFor(saver, kWaitMs, [&] { return Capture(again) && Changed(shown, again, area) > 0; });
    }

    // Waits for the settings dialog and for its preview to be drawn and to move.
    void OpenDialog(SaverProcess& saver)
    {
        std::optional<TestWindowInfo> found;
        ASSERT_TRUE(WaitFor(saver, kStartMs, [&] { return (found = DialogWindow(saver)).has_value(); }))
            << "the settings dialog's window appears, " << client_.right * scale_ << " x "
            << client_.bottom * scale_;
        dialog_ = *found;
        // The device's window starts black; the aquarium drawn there has many colours.
        const Area preview = ControlArea(kPreview, 4 * scale_);
        Shot first;
        ASSERT_TRUE(WaitFor(saver, kStartMs, [&] { return Capture(first) && Colours(first, preview) > 200; }))
            << "the preview shows the aquarium";
        Shot now;
        ASSERT_TRUE(WaitFor(saver, kWaitMs, [&] {
            return Capture(now) && Changed(first, now, preview) > 500;
        })) << "the preview moves";
        EXPECT_GT(Colours(now, {0, 0, now.width, now.height}, preview), 1000u)
            << "the background picture and the controls around the preview";
    }

    const int scale_ = Scale();
    const RECT client_ = DialogUnitsToPixels(0, 0, FindDialogTemplate(kSettingsDialog)->cx,
                                             FindDialogTemplate(kSettingsDialog)->cy);
    static constexpr WORD kSettingsDialog = 107;
    aq_test::TempFolder root_;
    const fs::path program_ = root_.Path() / "program";
    const fs::path home_ = root_.Path() / "home";
    Configuration before_;
    TestWindowInfo dialog_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};

TEST_F(SettingsProgramTest, PreviewMovesAFishPictureAddsItsKindAndOkWritesIt)
{
    SaverProcess saver({"/c"}, Environment());
    ASSERT_NO_FATAL_FAILURE(OpenDialog(saver));

    // The picture of fish row 0 adds a fish of the first kind; the count beside it shows the new count.
    ASSERT_TRUE(ClickAndWaitForChange(saver, kFirstPicture, ControlArea(kFirstCount, 3 * scale_)))
        << "the count of fish row 0 changes";

    Click(kOk);
    EXPECT_EQ(saver.WaitExit(kWaitMs), 0) << "OK ends the settings mode";

    const Configuration after = ReadConfig(ConfigFile());
    const std::string added = before_.fishKindList.front().name;
    EXPECT_EQ(after.fishCount, before_.fishCount + 1);
    ASSERT_EQ(after.fishKindList.size(), before_.fishKindList.size());
    for (const FishKind& kind : before_.fishKindList) {
        EXPECT_EQ(CountOf(after, kind.name), kind.count + (kind.name == added ? 1 : 0)) << kind.name;
    }
    EXPECT_EQ(after.fishKinds[static_cast<std::size_t>(before_.fishCount)], 0) << "the new fish is of kind 0";
    EXPECT_EQ(after.sceneIndex, before_.sceneIndex);
    EXPECT_EQ(after.soundName, before_.soundName);
    EXPECT_EQ(after.maxFish, before_.maxFish);
}

TEST_F(SettingsProgramTest, RunEndsTheDialogAndTheSaverStartsFullScreen)
{
    ASSERT_GT(before_.fishKindList.front().count, 0);
    SaverProcess saver({"/c"}, Environment());
    ASSERT_NO_FATAL_FAILURE(OpenDialog(saver));

    // The count button of row 0 takes one fish of that kind away; Run saves that too.
    ASSERT_TRUE(ClickAndWaitForChange(saver, kFirstCount, ControlArea(kFirstCount, 3 * scale_)))
        << "the count of fish row 0 changes";

    Click(kRun);
    ASSERT_TRUE(WaitFor(saver, kWaitMs,
                        [&] {
                            return !DialogWindow(saver).has_value() &&
                                   WindowOf(saver, screenWidth_, screenHeight_).has_value();
                        }))
        << "the dialog goes and a window covering the " << screenWidth_ << " x " << screenHeight_
        << " screen takes its place";
    EXPECT_TRUE(saver.Running());

    // Any key ends the saver.
    SynthesizeKeyPress('a');
    EXPECT_EQ(saver.WaitExit(kWaitMs), 0) << "a key press ends the full-screen saver";

    const Configuration after = ReadConfig(ConfigFile());
    EXPECT_EQ(after.fishCount, before_.fishCount - 1);
    EXPECT_EQ(CountOf(after, before_.fishKindList.front().name), before_.fishKindList.front().count - 1);
}

} // namespace
