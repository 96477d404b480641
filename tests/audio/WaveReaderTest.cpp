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

#include "TempFolder.h"
#include "WavBytes.h"
#include "audio/WaveReader.h"
#include "platform/Mmio.h"

namespace {

class WaveReaderTest : public ::testing::Test {
protected:
    std::string Write(const std::string& bytes)
    {
        const std::string path = folder_.File("test" + std::to_string(count_++) + ".wav");
        TempFolder::Write(path, bytes);
        return path;
    }

    TempFolder folder_;
    int count_ = 0;
};

const std::string kPcm = wav::FormatFields(1, 2, 22050, 16);

TEST_F(WaveReaderTest, FindsItsChunksAmongOthers)
{
    // An odd-sized chunk (with its pad byte) before "fmt ", "data" before "fmt ", a longer "fmt " chunk.
    const std::string file =
        wav::Riff(wav::Chunk("LIST", "INFOabc") + wav::Chunk("data", "0123456789abcdef") +
                  wav::Chunk("fmt ", kPcm + wav::Le16(0) + "xx") + wav::Chunk("junk", "1"));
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
    const std::string file =
        wav::Riff(wav::Chunk("fmt ", wav::FormatFields(2, 1, 22050, 4) + wav::Le16(4) + "\x01\x02\x03\x04") +
                  wav::Chunk("data", "abcd"));
    CWaveReader reader;
    ASSERT_EQ(reader.Open(Write(file).c_str()), 0);
    ASSERT_EQ(reader.Format()->cbSize, 4);
    const auto* extra = reinterpret_cast<const BYTE*>(reader.Format()) + sizeof(WAVEFORMATEX);
    EXPECT_EQ(std::vector<BYTE>(extra, extra + 4), (std::vector<BYTE>{1, 2, 3, 4}));
}

TEST_F(WaveReaderTest, SizesBeyondTheFileYieldOnlyWhatIsThere)
{
    // A "data" chunk that claims 256 MB and a RIFF chunk that claims 4 GB, in a file of a few dozen bytes.
    const std::string file = wav::Chunk(
        "RIFF", "WAVE" + wav::Chunk("fmt ", kPcm) + wav::Chunk("data", "12345678", 0x0FFFFFF0), 0xFFFFFFF0);
    CWaveReader reader;
    ASSERT_EQ(reader.Open(Write(file).c_str()), 0);
    EXPECT_EQ(reader.DataSize(), 8u);
    std::vector<BYTE> out(64);
    DWORD read = 0;
    ASSERT_EQ(reader.Read(out.data(), 64, &read), 0);
    EXPECT_EQ(read, 8u);
}

TEST_F(WaveReaderTest, RefusesWhatIsNotAWaveFile)
{
    const std::string data = wav::Chunk("data", "abcd");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not RIFF", wav::Chunk("RIFX", "WAVE" + wav::Chunk("fmt ", kPcm) + data)},
        {"another form", wav::Chunk("RIFF", "AVI " + wav::Chunk("fmt ", kPcm) + data)},
        {"fmt of 15 bytes", wav::Riff(wav::Chunk("fmt ", kPcm.substr(0, 15)) + data)},
        {"fmt cut short by the file", wav::Riff(wav::Chunk("fmt ", kPcm.substr(0, 10), 16))},
        {"extra count cut off", wav::Riff(wav::Chunk("fmt ", wav::FormatFields(2, 1, 22050, 4)))},
        {"extra bytes past the file",
         wav::Riff(wav::Chunk("fmt ", wav::FormatFields(2, 1, 22050, 4) + wav::Le16(0xFFFF) + "ab"))},
        {"no data", wav::Riff(wav::Chunk("fmt ", kPcm) + wav::Chunk("fact", "abcd"))},
        {"data outside the RIFF chunk", wav::Chunk("RIFF", "WAVE" + wav::Chunk("fmt ", kPcm), 28) + data},
    };
    for (const auto& c : cases) {
        CWaveReader reader;
        EXPECT_EQ(reader.Open(Write(c.bytes).c_str()), -1) << c.name;
        EXPECT_EQ(reader.Format(), nullptr) << c.name;
    }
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
    const std::string file =
        wav::Riff(wav::Chunk("LIST", "adtl" + wav::Chunk("labl", "x")) + wav::Chunk("LIST", "INFOab")) +
        wav::Chunk("LIST", "late");
    MMIOINFO info{};
    info.cchBuffer = 5; // a buffer smaller than a chunk header
    HMMIO mmio = mmioOpen(const_cast<LPSTR>(Write(file).c_str()), &info, MMIO_ALLOCBUF);
    ASSERT_NE(mmio, nullptr);
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(mmio, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    MMCKINFO list{};
    list.fccType = mmioFOURCC('I', 'N', 'F', 'O');
    ASSERT_EQ(mmioDescend(mmio, &list, &riff, MMIO_FINDLIST), MMSYSERR_NOERROR);
    EXPECT_EQ(list.cksize, 6u);
    char two[2] = {};
    ASSERT_EQ(mmioRead(mmio, two, 2), 2);
    EXPECT_EQ(std::string(two, 2), "ab");
    ASSERT_EQ(mmioAscend(mmio, &list, 0), MMSYSERR_NOERROR);
    // "late" lies after the RIFF chunk's end: not found inside it.
    mmioSeek(mmio, static_cast<LONG>(riff.dwDataOffset + 4), SEEK_SET);
    MMCKINFO late{};
    late.fccType = mmioFOURCC('l', 'a', 't', 'e');
    EXPECT_EQ(mmioDescend(mmio, &late, &riff, MMIO_FINDLIST), MMIOERR_CHUNKNOTFOUND);
    EXPECT_EQ(mmioClose(mmio, 0), MMSYSERR_NOERROR);

    EXPECT_EQ(mmioOpen(const_cast<LPSTR>(folder_.File("none").c_str()), &info, 0), nullptr);
    EXPECT_EQ(info.wErrorRet, MMIOERR_FILENOTFOUND);
}

} // namespace
