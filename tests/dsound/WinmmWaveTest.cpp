// WAV files read back through winmm's mmio functions: the WAV reader on generated files, chunk searches
// among other chunks and within a parent, sizes that claim more than the file holds (up to the 32-bit sizes
// that winmm's own search would wrap on), and paths that are no file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "WavBytes.h"
#include "audio/WaveReader.h"
#include "platform/Mmio.h"

namespace {

class WinmmWaveTest : public ::testing::Test {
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

TEST_F(WinmmWaveTest, ReadsAGeneratedWaveBackAmongOtherChunks)
{
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 5000; ++i) {
        samples.push_back(static_cast<std::int16_t>(i * 7));
    }
    const std::string data = wav::Pcm16(samples);
    // An odd-sized chunk with its pad byte, "data" before "fmt ", a longer "fmt " chunk.
    const std::string file =
        wav::Riff(wav::Chunk("LIST", "INFOabc") + wav::Chunk("data", data) +
                  wav::Chunk("fmt ", kPcm + wav::Le16(0) + "xx") + wav::Chunk("junk", "1"));
    CWaveReader reader;
    ASSERT_EQ(reader.Open(Write(file).c_str()), 0);
    EXPECT_EQ(reader.Format()->nChannels, 2);
    EXPECT_EQ(reader.Format()->nSamplesPerSec, 22050u);
    EXPECT_EQ(reader.Format()->wBitsPerSample, 16);
    ASSERT_EQ(reader.DataSize(), data.size());

    std::string out(data.size() + 16, '\0');
    DWORD read = 0;
    ASSERT_EQ(reader.Read(reinterpret_cast<BYTE*>(out.data()), 3001, &read), 0);
    ASSERT_EQ(reader.Read(reinterpret_cast<BYTE*>(out.data()) + read, 20000, &read), 0);
    EXPECT_EQ(read, data.size() - 3001);
    EXPECT_EQ(out.substr(0, data.size()), data);
    ASSERT_EQ(reader.ResetFile(), 0);
    ASSERT_EQ(reader.Read(reinterpret_cast<BYTE*>(out.data()), 4, &read), 0);
    EXPECT_EQ(out.substr(0, 4), data.substr(0, 4));
}

TEST_F(WinmmWaveTest, SizesBeyondTheFileYieldOnlyWhatIsThere)
{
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

TEST_F(WinmmWaveTest, RefusesWhatIsNotAWaveFileWithoutHanging)
{
    const std::string data = wav::Chunk("data", "abcd");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not RIFF", wav::Chunk("RIFX", "WAVE" + wav::Chunk("fmt ", kPcm) + data)},
        {"another form", wav::Chunk("RIFF", "AVI " + wav::Chunk("fmt ", kPcm) + data)},
        {"fmt cut short by the file", wav::Riff(wav::Chunk("fmt ", kPcm.substr(0, 10), 16))},
        {"no data", wav::Riff(wav::Chunk("fmt ", kPcm) + wav::Chunk("fact", "abcd"))},
        // Sizes whose 32-bit sum with the chunk's offset lands on the chunk's own header again.
        {"chunk size wrapping to itself",
         wav::Riff(wav::Chunk("junk", "", 0xFFFFFFF8) + wav::Chunk("fmt ", kPcm))},
        {"odd size wrapping to itself",
         wav::Riff(wav::Chunk("fmt ", kPcm) + wav::Chunk("junk", "", 0xFFFFFFF7))},
    };
    for (const auto& c : cases) {
        CWaveReader reader;
        EXPECT_EQ(reader.Open(Write(c.bytes).c_str()), -1) << c.name;
        EXPECT_EQ(reader.Format(), nullptr) << c.name;
    }
    // Device names are no files: handed to winmm, CON would wait on the console.
    for (const std::string& path : {folder_.File("missing.wav"), folder_.Path().string(), std::string("CON"),
                                    folder_.File("nul.wav")}) {
        CWaveReader reader;
        EXPECT_EQ(reader.Open(path.c_str()), -1) << path;
    }
}

TEST_F(WinmmWaveTest, DescendFindsListsByFormTypeWithinTheParent)
{
    const std::string file =
        wav::Riff(wav::Chunk("LIST", "adtl" + wav::Chunk("labl", "x")) + wav::Chunk("LIST", "INFOab")) +
        wav::Chunk("LIST", "late");
    MMIOINFO info{};
    info.cchBuffer = 5; // a buffer smaller than a chunk header
    HMMIO mmio = mmioOpen(const_cast<LPSTR>(Write(file).c_str()), &info, MMIO_ALLOCBUF);
    ASSERT_NE(mmio, nullptr);
    EXPECT_EQ(mmioFileSize(mmio), static_cast<LONG>(file.size()));
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(mmio, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    EXPECT_EQ(riff.dwDataOffset, 8u);
    MMCKINFO list{};
    list.fccType = mmioFOURCC('I', 'N', 'F', 'O');
    ASSERT_EQ(mmioDescend(mmio, &list, &riff, MMIO_FINDLIST), MMSYSERR_NOERROR);
    EXPECT_EQ(list.cksize, 6u);
    char two[2] = {};
    ASSERT_EQ(mmioRead(mmio, two, 2), 2);
    EXPECT_EQ(std::string(two, 2), "ab");
    ASSERT_EQ(mmioAscend(mmio, &list, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(mmioSeek(mmio, 0, SEEK_CUR), static_cast<LONG>(riff.dwDataOffset + riff.cksize));
    // "late" lies after the RIFF chunk's end: not found inside it.
    mmioSeek(mmio, static_cast<LONG>(riff.dwDataOffset + 4), SEEK_SET);
    MMCKINFO late{};
    late.fccType = mmioFOURCC('l', 'a', 't', 'e');
    EXPECT_EQ(mmioDescend(mmio, &late, &riff, MMIO_FINDLIST), MMIOERR_CHUNKNOTFOUND);
    // Past the end a read yields nothing.
    EXPECT_EQ(mmioSeek(mmio, 1000, SEEK_END), static_cast<LONG>(file.size() + 1000));
    EXPECT_EQ(mmioRead(mmio, two, 2), 0);
    EXPECT_EQ(mmioClose(mmio, 0), MMSYSERR_NOERROR);

    EXPECT_EQ(mmioOpen(const_cast<LPSTR>(folder_.File("none").c_str()), &info, 0), nullptr);
    EXPECT_EQ(info.wErrorRet, MMIOERR_FILENOTFOUND);
}

} // namespace
