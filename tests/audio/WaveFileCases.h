// The WAV reader's cases that hold on every system, over the RIFF functions of each (the layer's own on
// Linux, winmm's mmio on Windows): a fixture that writes test files, the table of files that are no WAV
// file, and the checks of chunk sizes and list searches, shared by WaveReaderTest and WinmmWaveTest.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "WavBytes.h"
#include "audio/WaveReader.h"
#include "platform/Mmio.h"

namespace wavecases {

inline const std::string kPcm = wav::FormatFields(1, 2, 22050, 16);

// A WAV file with `data` among other chunks: an odd-sized chunk with its pad byte, "data" before "fmt ",
// a "fmt " chunk longer than the format, and a chunk after them.
inline std::string AmongOtherChunks(const std::string& data)
{
    return wav::Riff(wav::Chunk("LIST", "INFOabc") + wav::Chunk("data", data) +
                     wav::Chunk("fmt ", kPcm + wav::Le16(0) + "xx") + wav::Chunk("junk", "1"));
}

struct NotAWaveFile {
    const char* name;
    std::string bytes;
};

// Files the reader refuses: each Open fails and leaves no format.
inline std::vector<NotAWaveFile> NotAWaveFiles()
{
    const std::string data = wav::Chunk("data", "abcd");
    return {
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
        // Sizes whose 32-bit sum with the chunk's offset lands on the chunk's own header again.
        {"chunk size wrapping to itself",
         wav::Riff(wav::Chunk("junk", "", 0xFFFFFFF8) + wav::Chunk("fmt ", kPcm))},
        {"odd size wrapping to itself",
         wav::Riff(wav::Chunk("fmt ", kPcm) + wav::Chunk("junk", "", 0xFFFFFFF7))},
    };
}

class WaveFileFixture : public ::testing::Test {
protected:
    // A new file in the test's folder holding `bytes`; its path.
    std::string Write(const std::string& bytes)
    {
        const std::string path = folder_.File("test" + std::to_string(count_++) + ".wav");
        TempFolder::Write(path, bytes);
        return path;
    }

    void ExpectNotAWaveFileRefused()
    {
        for (const NotAWaveFile& c : NotAWaveFiles()) {
            CWaveReader reader;
            EXPECT_EQ(reader.Open(Write(c.bytes).c_str()), -1) << c.name;
            EXPECT_EQ(reader.Format(), nullptr) << c.name;
        }
    }

    // A "data" chunk that claims 256 MB and a RIFF chunk that claims 4 GB, in a file of a few dozen bytes:
    // the reader yields the bytes that are there.
    void ExpectSizesBeyondTheFileYieldOnlyWhatIsThere()
    {
        const std::string file =
            wav::Chunk("RIFF", "WAVE" + wav::Chunk("fmt ", kPcm) + wav::Chunk("data", "12345678", 0x0FFFFFF0),
                       0xFFFFFFF0);
        CWaveReader reader;
        ASSERT_EQ(reader.Open(Write(file).c_str()), 0);
        EXPECT_EQ(reader.DataSize(), 8u);
        std::vector<BYTE> out(64);
        DWORD read = 0;
        ASSERT_EQ(reader.Read(out.data(), 64, &read), 0);
        EXPECT_EQ(read, 8u);
    }

    // mmioDescend finds a LIST by its form type inside the RIFF chunk and not past its end, with a buffer
    // smaller than a chunk header; ascending, seeking and reading past the end keep their places.
    void ExpectDescendFindsListsByFormTypeWithinTheParent()
    {
        const std::string file =
            wav::Riff(wav::Chunk("LIST", "adtl" + wav::Chunk("labl", "x")) + wav::Chunk("LIST", "INFOab")) +
            wav::Chunk("LIST", "late");
        MMIOINFO info{};
        info.cchBuffer = 5;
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

    TempFolder folder_;
    int count_ = 0;
};

} // namespace wavecases
