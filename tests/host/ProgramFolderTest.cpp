// Two copies of the program, each with a program folder of its own, run by one user who has one registry
// file: each copy reads and writes only its own folder, whatever "Path" the other one stored.
#include "SaverProcess.h"

#include "e2e/ChildProcess.h"
#include "support/TestEnvironment.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>

namespace fs = std::filesystem;

namespace {

constexpr int kStartMs = 120000; // the program's start on a loaded machine took over 25 s on 2 busy cores

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of a folder (not below its data link) with its size and modification time.
std::map<std::string, std::tuple<std::uintmax_t, long long>> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::tuple<std::uintmax_t, long long>> result;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        result[e.path().filename().string()] = {static_cast<std::uintmax_t>(st.st_size),
                                                st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec};
    }
    return result;
}

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AQ_REQUIRE_X_SERVER();
        for (const char* name : {"first", "second"}) {
            const fs::path copy = root_.Path() / name;
            fs::create_directories(copy);
            std::error_code linkError;
            fs::create_hard_link(fs::path(AQ_PROGRAM_DIR) / "aquarium", copy / "aquarium", linkError);
            if (linkError) {
                fs::copy_file(fs::path(AQ_PROGRAM_DIR) / "aquarium", copy / "aquarium");
            }
            fs::create_directory_symlink(fs::path(AQ_PROGRAM_DIR) / "data", copy / "data");
            for (const char* file : {"config.cfg", "def.cfg"}) {
                fs::copy_file(fs::path(AQ_PROGRAM_DIR) / file, copy / file);
            }
        }
    }

    // Runs the copy in its test window until it has loaded its content, then ends it.
    void RunCopy(const fs::path& copy)
    {
        std::vector<std::string> environment;
        for (const auto& [name, value] : aq_test::UserEnvironment(root_.Path() / "home")) {
            environment.push_back(value.empty() ? name : name + "=" + value);
        }
        SaverProcess saver((copy / "aquarium").string(), {"/t"}, environment);
        const fs::path log = copy / "screenSaver.tra";
        ASSERT_TRUE(WaitFor(saver, kStartMs, [&] {
            return ReadText(log).find("Path " + copy.string() + "\n") != std::string::npos;
        })) << ReadText(log);
        saver.Signal(SIGTERM);
        ASSERT_EQ(saver.WaitExit(kStartMs), 0);
    }

    std::string StoredPath() const
    {
        const std::string text = ReadText(root_.Path() / "home/config/aquarium/registry.reg");
        const std::size_t at = text.find("\"Path\"=\"");
        return at == std::string::npos ? "" : text.substr(at + 8, text.find('"', at + 8) - at - 8);
    }

    aq_test::TempFolder root_;
};

TEST_F(ProgramFolderTest, EachCopyKeepsToItsOwnFolderWhateverPathTheOtherStored)
{
    const fs::path first = fs::canonical(root_.Path()) / "first";
    const fs::path second = fs::canonical(root_.Path()) / "second";
    RunCopy(first);
    EXPECT_EQ(StoredPath(), first.string());
    const auto firstAfterItsRun = Snapshot(first);
    EXPECT_TRUE(firstAfterItsRun.contains("screenSaver.tra"));

    RunCopy(second);
    EXPECT_EQ(StoredPath(), second.string()) << "\"Path\" records the folder of the copy that ran";
    EXPECT_TRUE(Snapshot(first) == firstAfterItsRun) << "the second copy touched the first one's files";
    EXPECT_TRUE(Snapshot(second).contains("screenSaver.tra"));
    EXPECT_EQ(ReadText(second / "screenSaver.tra").find(first.string()), std::string::npos);

    fs::remove(first / "screenSaver.tra");
    RunCopy(first);
    EXPECT_EQ(ReadText(first / "screenSaver.tra").find(second.string()), std::string::npos);
}

} // namespace
