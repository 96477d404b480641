// The WAV reader and the RIFF chunk functions under it: chunk search and padding, extra format bytes, and
// sizes that claim more than the file holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "WaveFileCases.h"

namespace {

using WaveReaderTest = wavecases::WaveFileFixture;

TEST_F(WaveReaderTest, FindsItsChunksAmongOthers)
{
    const std::string file = wavecases::AmongOtherChunks("0123456789abcdef");
    CWaveReader reader;
    ASSERT_EQ(reader.Open(Write(file).c_str()), 0);
    EXPECT_EQ(reader.Format()->nChannels, 2);
    EXPECT_EQ(reader.Format()->nSamplesPerSec, 22050u);
    EXPECT_EQ(reader.Format()->cbSize, 0);
    EXPECT_EQ(reader.DataSize(), 16u);

    // Reads in pieces, never past the chunk; ResetFile goes back to its start.
    BYTE out[32] = {};
    DWORD read = 0;
    ASSERT_EQ(reader.Read(out, 10, &read), 0);
    EXPECT_EQ(read, 10u);
    ASSERT_EQ(reader.Read(out, 32, &read), 0);
    EXPECT_EQ(read, 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), "abcdef");
    EXPECT_EQ(reader.Remaining(), 0u);
    ASSERT_EQ(reader.ResetFile(), 0);
    ASSERT_EQ(reader.Read(out, 4, &read), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "0123");
}

TEST_F(WaveReaderTest, KeepsTheExtraBytesOfOtherFormats)
{
    // With 4 bits and one channel the block size works out as 1 * 4 / 8 = 0, and the byte rate
    // becomes 0 too. Open has to accept both for a format that is not plain PCM.
    const std::string file =
        wav::Riff(wav::Chunk("fmt ", wav::FormatFields(2, 1, 22050, 4) + wav::Le16(4) + "\x01\x02\x03\x04") +
                  wav::Chunk("data", "abcd"));
    CWaveReader reader;
    ASSERT_EQ(reader.Open(Write(file).c_str()), 0);
    // Stops the test here if the count is wrong, because the lines below read four bytes behind
    // the structure.
    ASSERT_EQ(reader.Format()->cbSize, 4);
    // The extra bytes must lie directly behind the WAVEFORMATEX, in the same block of memory,
    // since a caller reaches them by pointer arithmetic alone.
    const auto* extra = reinterpret_cast<const BYTE*>(reader.Format()) + sizeof(WAVEFORMATEX);
    EXPECT_EQ(std::vector<BYTE>(extra, extra + 4), (std::vector<BYTE>{1, 2, 3, 4}));
}

TEST_F(WaveReaderTest, SizesBeyondTheFileYieldOnlyWhatIsThere)
{
    ExpectSizesBeyondTheFileYieldOnlyWhatIsThere();
}

TEST_F(WaveReaderTest, RefusesWhatIsNotAWaveFile)
{
    ExpectNotAWaveFileRefused();
    CWaveReader reader;
    EXPECT_EQ(reader.Open(folder_.File("missing.wav").c_str()), -1);
    EXPECT_EQ(reader.Open(folder_.Path().string().c_str()), -1); // a folder

    // A FIFO is refused at once; should its open wait for a writer after all, one comes after a while.
    const std::string fifo = folder_.File("pipe.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    std::atomic<bool> waited{false};
    std::thread writer([&] {
        for (int i = 0; i < 500 && !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!done) {
            waited = true;
            ::close(::open(fifo.c_str(), O_WRONLY));
        }
    });
    EXPECT_EQ(reader.Open(fifo.c_str()), -1);
    done = true;
    writer.join();
    EXPECT_FALSE(waited) << "the open waited for a writer";
}

TEST_F(WaveReaderTest, DescendFindsListsByFormTypeWithinTheParent)
{
    ExpectDescendFindsListsByFormTypeWithinTheParent();
}

} // namespace
