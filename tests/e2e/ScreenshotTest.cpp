// The headless screenshot switch of the built program: the same command gives the same bytes, a scene of
// its own gives another picture, and a bad command line ends with exit code 2 and writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace fs = std::filesystem;

namespace {

// Runs the built program as a child process and judges it by exit status, printed text and the
// files it leaves in a temporary home. Shoot fixes the size and frame count, so two runs differ
// only in output path and extra arguments. The bad command lines are built without Shoot, since
// some must stop right after a switch.
const std::string kProgram = std::string(AQ_PROGRAM_DIR) + "/aquarium";

std::string ReadBytes(const fs::path& path)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScreenshotTest : public ::testing::Test {
protected:
    aq_test::ChildResult Shoot(const fs::path& out, const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> argv{kProgram,  "--screenshot", out.string(), "--size",
                                      "320x180", "--frames",     "20"};
        // Extra arguments go last, after the complete base command.
        argv.insert(argv.end(), extra.begin(), extra.end());
        return aq_test::RunChild(argv, aq_test::UserEnvironment(home_.Path()));
    }

    aq_test::TempFolder home_;
};

TEST_F(ScreenshotTest, SameCommandGivesSameBytesAndAnotherSceneAnotherPicture)
{
    const fs::path first = home_.Path() / "first.png";
    const fs::path second = home_.Path() / "second.png";
    const fs::path kelp = home_.Path() / "kelp.png";

    const aq_test::ChildResult run = Shoot(first);
    // Fatal checks, because the comparisons below need all three pictures.
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, first.string() + "\n");
    ASSERT_EQ(Shoot(second).status, 0);
    ASSERT_EQ(Shoot(kelp, {"--scene", "kelpforest"}).status, 0);

    const std::string bytes = ReadBytes(first);
    // More than the 8 bytes of a PNG signature, whose bytes 1 to 3 spell PNG; it also keeps substr
    // in range.
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // Comparing inside EXPECT_TRUE keeps raw image bytes out of the failure message.
    EXPECT_TRUE(bytes == ReadBytes(second)) << "two runs of the same command wrote different files";
    EXPECT_FALSE(bytes == ReadBytes(kelp)) << "--scene did not change the picture";
}

TEST_F(ScreenshotTest, BadCommandLineExitsWithTwoAndWritesNothing)
{
    const fs::path out = home_.Path() / "bad.png";
    // An unknown switch, an unknown scene, two refused sizes, zero frames, and two switches that
    // lack their value.
    const std::vector<std::vector<std::string>> cases = {
        {"--screenshot", out.string(), "--bogus"},
        {"--screenshot", out.string(), "--scene", "NoSuchScene"},
        {"--screenshot", out.string(), "--size", "8x8"},
        {"--screenshot", out.string(), "--size", "wide"},
        {"--screenshot", out.string(), "--frames", "0"},
        {"--screenshot", out.string(), "--frames"},
        {"--screenshot"},
    };
    for (const auto& arguments : cases) {
        std::vector<std::string> argv{kProgram};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const aq_test::ChildResult run = aq_test::RunChild(argv, aq_test::UserEnvironment(home_.Path()));
        SCOPED_TRACE(arguments.back());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, "");
        // The cases share one output path, so it must still be absent after each run.
        EXPECT_FALSE(fs::exists(out));
    }
}

} // namespace
