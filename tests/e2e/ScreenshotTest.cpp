// The headless screenshot switch of the built program: the same command gives the same bytes, a scene of
// its own gives another picture, a bad command line ends with exit code 2 and writes nothing, and a picture
// that cannot be written ends with exit code 1 and leaves the previous file whole.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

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
    aq_test::ChildResult Shoot(const fs::path& out, const std::vector<std::string>& extra = {},
                               bool collectErrors = false)
    {
        std::vector<std::string> argv{kProgram,  "--screenshot", out.string(), "--size",
                                      "320x180", "--frames",     "20"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return aq_test::RunChild(argv, aq_test::UserEnvironment(home_.Path()), collectErrors);
    }

    aq_test::TempFolder home_;
};

TEST_F(ScreenshotTest, SameCommandGivesSameBytesAndAnotherSceneAnotherPicture)
{
    const fs::path first = home_.Path() / "first.png";
    const fs::path second = home_.Path() / "second.png";
    const fs::path reef = home_.Path() / "reef.png";
    const fs::path kelp = home_.Path() / "kelp.png";

    const aq_test::ChildResult run = Shoot(first);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, first.string() + "\n");
    ASSERT_EQ(Shoot(second).status, 0);
    // Both scenes named: the configured one is whatever a run from this build tree last saved.
    ASSERT_EQ(Shoot(reef, {"--scene", "CoralReef"}).status, 0);
    ASSERT_EQ(Shoot(kelp, {"--scene", "kelpforest"}).status, 0);

    const std::string bytes = ReadBytes(first);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_TRUE(bytes == ReadBytes(second)) << "two runs of the same command wrote different files";
    EXPECT_FALSE(ReadBytes(reef) == ReadBytes(kelp)) << "--scene did not change the picture";
}

TEST_F(ScreenshotTest, BadCommandLineExitsWithTwoAndWritesNothing)
{
    const fs::path out = home_.Path() / "bad.png";
    const std::vector<std::vector<std::string>> cases = {
        {"--screenshot", out.string(), "--bogus"},
        {"--screenshot", out.string(), "--scene", "NoSuchScene"},
        {"--screenshot", out.string(), "--size", "8x8"},
        {"--screenshot", out.string(), "--size", "wide"},
        {"--screenshot", out.string(), "--size", "4294967312x16"},
        {"--screenshot", out.string(), "--size", "16x4294967312"},
        {"--screenshot", out.string(), "--size", "-16x16"},
        {"--screenshot", out.string(), "--size", "16x16x"},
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
        EXPECT_FALSE(fs::exists(out));
    }
}

// A picture that cannot be written whole ends the program with status 1 and the reason, and a previous file
// of that name stays as it was: the picture replaces it only once it is complete on disk.
TEST_F(ScreenshotTest, AFailedWriteExitsWithOneAndKeepsThePreviousFile)
{
    const fs::path out = home_.Path() / "kept.png";
    ASSERT_EQ(Shoot(out).status, 0);
    const std::string previous = ReadBytes(out);

    // A disk that fills up after 4 kB: the child inherits the file size limit and the ignored signal.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const rlimit small{4096, saved.rlim_max};
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const aq_test::ChildResult full = Shoot(out, {"--scene", "KelpForest"}, true);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.output, "");
    EXPECT_NE(full.errors.find("cannot write " + out.string() + ": File too large"), std::string::npos)
        << full.errors;
    EXPECT_TRUE(ReadBytes(out) == previous) << "the previous picture was damaged";
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home_.Path())) {
        files += entry.is_regular_file();
    }
    EXPECT_EQ(files, 1) << "a temporary file stayed behind";
}

// A device or a pipe gets the picture in place, every write checked; standard output then holds only it.
TEST_F(ScreenshotTest, DevicesAndPipesAreWrittenInPlace)
{
    const fs::path file = home_.Path() / "file.png";
    ASSERT_EQ(Shoot(file).status, 0);
    const aq_test::ChildResult piped = Shoot("/dev/stdout");
    EXPECT_EQ(piped.status, 0);
    EXPECT_TRUE(piped.output == ReadBytes(file)) << "standard output is not the picture alone";

    const aq_test::ChildResult full = Shoot("/dev/full", {}, true);
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.errors.find("cannot write /dev/full: No space left on device"), std::string::npos)
        << full.errors;
    EXPECT_EQ(Shoot("/dev/null").status, 0);
}

} // namespace
