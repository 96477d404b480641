// TraceLog: the start and line formats in UTC, emptying at each start, dropped lines, the line length limit
// and the process-wide folder, and what is not a regular file in a log's place.
#include "log/TraceLog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::chrono::system_clock::time_point FixedTime()
{
    return sys_days{year{2005} / 3 / 7} + hours{9} + minutes{5} + seconds{3};
}

std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TraceLogTest : public ::testing::Test {
protected:
    TraceLogTest()
    {
        std::random_device random;
        folder_ = std::filesystem::temp_directory_path() / ("aq_log_" + std::to_string(random()));
        std::filesystem::create_directories(folder_ / "other");
        SetLogFolder(folder_.string());
        SetLogClock(&FixedTime);
    }
    ~TraceLogTest() override
    {
        SetLogClock(nullptr);
        SetLogsEnabled(true);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::filesystem::path folder_;
};

const std::string kStart = "Start 2005-3-7 9:5:3 \n\n";

TEST_F(TraceLogTest, StartsWithTheDateAndStampsLinesWithTheTimeWithoutLeadingZeros)
{
    TraceLog log("test.tra");
    EXPECT_EQ(Read(folder_ / "test.tra"), kStart);
    log.Printf("Wersja %d", 1);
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

// A FIFO in a log's place is never opened: the open for writing would wait for a reader, and the program
// would not start.
TEST_F(TraceLogTest, AFifoInTheLogsPlaceIsNotWaitedOn)
{
    const auto fifo = folder_ / "test.tra";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Should an open wait after all, a reader comes after a while (and stays until the end, so a write
    // finds it), and the test ends either way.
    std::atomic<bool> done{false};
    std::atomic<int> reader{-1};
    std::thread rescuer([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!done) {
            reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        }
    });
    {
        TraceLog log("test.tra");
        log.Printf("a line");
    }
    done = true;
    rescuer.join();
    EXPECT_EQ(reader, -1) << "the log's open waited for a reader";
    if (reader >= 0) {
        ::close(reader);
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(TraceLogTest, AWholeLineIsAtMost255Characters)
{
    TraceLog log("test.tra");
    log.Printf("%s", std::string(600, 'x').c_str());
    log.message.fill('y'); // not terminated by the caller
    log.WriteLine();
    const std::string text = Read(folder_ / "test.tra").substr(kStart.size());
    const std::string stamp = "9:5:3 ";
    EXPECT_EQ(text, stamp + std::string(255 - stamp.size() - 1, 'x') + "\n" + stamp +
                        std::string(255 - stamp.size() - 1, 'y') + "\n");
}

TEST_F(TraceLogTest, MovingTheFolderStartsTheLogsThereOnce)
{
    TraceLog log("test.tra");
    log.Printf("before");
    const std::string other = (folder_ / "other").string();
    SetLogFolder(other);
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
    std::filesystem::current_path(folder_ / "other");
    log.Printf("still here");
    std::filesystem::current_path(previous);
    EXPECT_EQ(Read(folder_ / "here.tra"), kStart + "9:5:3 still here\n");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "other" / "here.tra"));
}

} // namespace
