// WAV files read back through winmm's mmio functions: the WAV reader on generated files, chunk searches
// among other chunks and within a parent, sizes that claim more than the file holds (up to the 32-bit sizes
// that winmm's own search would wrap on), and paths that are no file.
#include <cstdint>
#include <string>
#include <vector>

#include "WaveFileCases.h"

namespace {

using WinmmWaveTest = wavecases::WaveFileFixture;

TEST_F(WinmmWaveTest, ReadsAGeneratedWaveBackAmongOtherChunks)
{
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 5000; ++i) {
        samples.push_back(static_cast<std::int16_t>(i * 7));
    }
    const std::string data = wav::Pcm16(samples);
    const std::string file = wavecases::AmongOtherChunks(data);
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
    ExpectSizesBeyondTheFileYieldOnlyWhatIsThere();
}

TEST_F(WinmmWaveTest, RefusesWhatIsNotAWaveFileWithoutHanging)
{
    ExpectNotAWaveFileRefused();
    // Device names are no files: handed to winmm, CON would wait on the console.
    for (const std::string& path : {folder_.File("missing.wav"), folder_.Path().string(), std::string("CON"),
                                    folder_.File("nul.wav")}) {
        CWaveReader reader;
        EXPECT_EQ(reader.Open(path.c_str()), -1) << path;
    }
}

TEST_F(WinmmWaveTest, DescendFindsListsByFormTypeWithinTheParent)
{
    ExpectDescendFindsListsByFormTypeWithinTheParent();
}

} // namespace
