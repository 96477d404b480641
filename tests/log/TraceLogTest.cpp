// TraceLog: the start and line formats in UTC, emptying at each start, dropped lines, the line length limit
// and the process-wide folder, and what is not a regular file in a log's place.
#include "log/TraceLog.h"

#include "TraceLogFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

namespace {

using namespace std::chrono;

TEST_F(TraceLogTest, StartsWithTheDateAndStampsLinesWithTheTimeWithoutLeadingZeros)
{
    TraceLog log("test.tra");
    EXPECT_EQ(Read(folder_ / "test.tra"), kStart);
    log.Printf("Wersja %d", 1);
    // The second way to log: the caller fills the public buffer and WriteLine adds the stamp and
    // the line end.
    std::snprintf(log.message.data(), log.message.size(), "loaded %s", "scene.akw");
    log.WriteLine();
    EXPECT_EQ(Read(folder_ / "test.tra"), kStart + "9:5:3 Wersja 1\n9:5:3 loaded scene.akw\n");
}

TEST_F(TraceLogTest, EachStartEmptiesTheFile)
{
    {
        TraceLog first("test.tra");
        first.Printf("first run");
    }
    TraceLog second("test.tra");
    second.Printf("second run");
    EXPECT_EQ(Read(folder_ / "test.tra"), kStart + "9:5:3 second run\n");
}

TEST_F(TraceLogTest, LinesOfADeletedLogAreDroppedAndTheFileStaysAway)
{
    TraceLog log("test.tra");
    // The log object lives on while its file is gone, so a later line must not create the file
    // again.
    std::filesystem::remove(folder_ / "test.tra");
    log.Printf("lost");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "test.tra"));
    TraceLog nowhere("missing-folder/test.tra");
    nowhere.Printf("lost too"); // no error anywhere
}

// A file is filled up to its bound; the line that would pass it starts a fresh file (stamped with the date
// again), and the full file is kept as <name>.old, replacing the one kept before.
TEST_F(TraceLogTest, AFullFileIsKeptAsOldAndTheNextLineStartsAFreshOne)
{
    const auto path = folder_ / "test.tra";
    const auto old = folder_ / "test.tra.old";
    std::ofstream(old) << "the part an earlier run cut off";
    TraceLog log("test.tra");
    EXPECT_FALSE(std::filesystem::exists(old)) << "a start keeps only its own run";

    const std::string fits = "9:5:3 fits\n";
    const auto bound = static_cast<std::uintmax_t>(TraceLog::kMaxFileBytes);
    std::filesystem::resize_file(path, bound - fits.size());
    log.Printf("fits");
    EXPECT_EQ(std::filesystem::file_size(path), bound);
    EXPECT_FALSE(std::filesystem::exists(old));

    log.Printf("cut over");
    EXPECT_EQ(Read(path), kStart + "9:5:3 cut over\n");
    const std::string kept = Read(old);
    ASSERT_EQ(kept.size(), bound);
    EXPECT_EQ(kept.substr(0, kStart.size()), kStart);
    EXPECT_EQ(kept.substr(kept.size() - fits.size()), fits);

    std::filesystem::resize_file(path, bound);
    log.Printf("again");
    EXPECT_EQ(Read(path), kStart + "9:5:3 again\n");
    EXPECT_EQ(Read(old).substr(0, kStart.size() + 15), kStart + "9:5:3 cut over\n");
}

TEST_F(TraceLogTest, AWholeLineIsAtMost255Characters)
{
    TraceLog log("test.tra");
    log.Printf("%s", std::string(600, 'x').c_str());
    // Overwrites every byte, the terminator included, so WriteLine has to stop at the size of the
    // buffer.
    log.message.fill('y'); // not terminated by the caller
    log.WriteLine();
    const std::string text = Read(folder_ / "test.tra").substr(kStart.size());
    const std::string stamp = "9:5:3 ";
    // The limit counts stamp and line end: 6 + 248 + 1 = 255.
    EXPECT_EQ(text, stamp + std::string(255 - stamp.size() - 1, 'x') + "\n" + stamp +
                        std::string(255 - stamp.size() - 1, 'y') + "\n");
}

TEST_F(TraceLogTest, MovingTheFolderStartsTheLogsThereOnce)
{
    TraceLog log("test.tra");
    log.Printf("before");
    const std::string other = (folder_ / "other").string();
    SetLogFolder(other);
    // An existing log follows the move, and its file in the new folder begins with a start header
    // of its own.
    log.Printf("after");
    SetLogFolder(other); // the same folder again: nothing is emptied
    log.Printf("still");
    EXPECT_EQ(log.Path(), other + "/test.tra");
    EXPECT_EQ(Read(folder_ / "test.tra"), kStart + "9:5:3 before\n");
    EXPECT_EQ(Read(folder_ / "other" / "test.tra"), kStart + "9:5:3 after\n9:5:3 still\n");
    // The process-wide logs follow the folder too.
    EXPECT_EQ(Read(folder_ / "other" / "screenSaver.tra").substr(0, 6), "Start ");
    EXPECT_EQ(std::string(g_filesLog.Name()), "files.tra");
}

TEST_F(TraceLogTest, DisabledLogsWriteNothing)
{
    // Switched off before the log is constructed, because construction alone would write the
    // header.
    SetLogsEnabled(false);
    TraceLog log("quiet.tra");
    log.Printf("nothing");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "quiet.tra"));
}

} // namespace

namespace {

TEST_F(TraceLogTest, WithoutAFolderALogKeepsTheCurrentDirectoryItStartedIn)
{
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    SetLogFolder("");
    TraceLog log("here.tra");
    // The directory changes after the start; a path resolved at each write would put the line in
    // the other folder.
    std::filesystem::current_path(folder_ / "other");
    log.Printf("still here");
    std::filesystem::current_path(previous);
    EXPECT_EQ(Read(folder_ / "here.tra"), kStart + "9:5:3 still here\n");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "other" / "here.tra"));
}

} // namespace
