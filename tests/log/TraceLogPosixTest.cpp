// Trace logs against what only Linux puts in a log's place: a FIFO.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "TraceLogFixture.h"

namespace {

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

} // namespace
