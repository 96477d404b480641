// The hack options of the aquarium program under the suite's X server, in a program folder of the test's
// own with the generator's content: each run draws into another program's window (-window-id) with the scene,
// fish or bubbles the option chose, and leaves config.cfg with the configured ones.
#include "host/SaverProcess.h"

#include "config/Configuration.h"
#include "platform/x11/XTestInput.h"
#include "support/GeneratedProgramFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kStartMs = 120000; // the content loads and the GL driver starts, under ASan on a busy machine

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Configuration ReadConfig(const fs::path& path)
{
    Configuration config;
    config.LoadConfigFile(path.c_str());
    return config;
}

struct HackCase {
    const char* name;
    std::vector<std::string> options;
    const char* traced; // what the trace of the content load says the run shows; null: nothing to say
    const char* told;   // what the program tells on stderr; null: nothing
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const HackCase& c, std::ostream* out)
{
    *out << c.name;
}

class HackOptionsProgramTest : public ::testing::TestWithParam<HackCase> {
protected:
    void SetUp() override
    {
        AQ_REQUIRE_X_SERVER();
        const Configuration generated = ReadConfig(GeneratedProgramFolder::GeneratedConfig());
        ASSERT_FALSE(generated.sceneList.empty());
        ASSERT_EQ(generated.sceneList[static_cast<std::size_t>(generated.sceneIndex)].name, "CoralReef");
        ASSERT_NE(generated.fishCount, 8);
        ASSERT_NE(generated.bubbleMode, 1);
    }

    std::vector<std::string> Environment() const
    {
        return {"AQUARIUM_PROGRAM_DIR=" + program_.string(),
                "XDG_CONFIG_HOME=" + (program_ / "config").string(),
                "XDG_DATA_HOME=" + (program_ / "user").string(),
                "XDG_STATE_HOME=" + (program_ / "state").string()};
    }

    GeneratedProgramFolder folder_{"aq_hack_options"};
    const fs::path program_ = folder_.Path();
};

TEST_P(HackOptionsProgramTest, ARunShowsWhatTheOptionChoseAndSavesTheConfiguredSettings)
{
    const HackCase& c = GetParam();
    const std::uintptr_t parent = CreateTestParentWindow(60, 60, 200, 150);
    ASSERT_NE(parent, 0u);
    std::vector<std::string> arguments{"--window-id", std::to_string(parent)};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const fs::path errors = program_ / "stderr.txt";
    SaverProcess saver(std::string(AQ_PROGRAM_DIR) + "/aquarium", arguments, Environment(), errors.string());
    // The content is loaded once the settings are saved after the scene's description was read.
    const auto loaded = [&] {
        const std::string files = ReadText(program_ / "files.tra");
        const std::size_t scene = files.find("/scene.akw");
        return scene != std::string::npos && files.find("Zapisyje plik TXT", scene) != std::string::npos;
    };
    ASSERT_TRUE(WaitFor(saver, kStartMs, loaded)) << "the content is loaded";
    const std::string files = ReadText(program_ / "files.tra");
    const std::string trace = ReadText(program_ / "screenSaver.tra");
    if (c.traced != nullptr) {
        EXPECT_NE(trace.find(c.traced), std::string::npos) << trace;
    } else {
        EXPECT_EQ(trace.find("Command line:"), std::string::npos) << trace;
    }
    const std::string shownScene =
        c.traced != nullptr && std::string(c.traced).find("KelpForest") != std::string::npos
            ? "data/akw/KelpForest/scene.akw"
            : "data/akw/CoralReef/scene.akw";
    EXPECT_NE(files.find("Otwieram plik " + shownScene), std::string::npos) << files;
    EXPECT_TRUE(saver.Running());
    saver.Signal(SIGTERM);
    EXPECT_EQ(saver.WaitExit(kStartMs), 0);
    DestroyTestParentWindow(parent);

    const std::string told = ReadText(errors);
    if (c.told != nullptr) {
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
    } else {
        EXPECT_EQ(told.find("aquarium:"), std::string::npos) << told;
    }
    const Configuration shipped = ReadConfig(GeneratedProgramFolder::GeneratedConfig());
    const Configuration saved = ReadConfig(program_ / "config.cfg");
    EXPECT_EQ(saved.sceneIndex, shipped.sceneIndex);
    EXPECT_EQ(saved.fishCount, shipped.fishCount);
    EXPECT_EQ(saved.fishKinds, shipped.fishKinds);
    EXPECT_EQ(saved.bubbleMode, shipped.bubbleMode);
}

INSTANTIATE_TEST_SUITE_P(
    Options, HackOptionsProgramTest,
    ::testing::Values(
        HackCase{"Scene", {"--scene", "KelpForest"}, "Command line: scene \"KelpForest\"", nullptr},
        HackCase{"Fish", {"-fish", "8"}, "\"CoralReef\", 8 fish", nullptr},
        HackCase{"Bubbles", {"--bubbles", "curtain"}, "bubble mode 1", nullptr},
        // The frame-rate slider and check box change nothing the content load shows, and are not refused.
        HackCase{"FrameRate", {"--max-fps", "12", "--fps"}, nullptr, nullptr},
        // A line as XScreenSaver's settings write it with every option set.
        HackCase{"EveryOption",
                 {"--scene", "KelpForest", "--fish", "8", "--bubbles", "curtain", "--max-fps", "12", "--fps"},
                 "Command line: scene \"KelpForest\", 8 fish, bubble mode 1",
                 nullptr},
        // A daemon's user sees the configured aquarium rather than a black screen, and why in its log.
        HackCase{
            "UnknownScene", {"--scene", "NoSuchScene"}, nullptr, "no scene \"NoSuchScene\" is installed"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
