// The sound manager on SDL's disk driver: what a looping sound puts into the output stream, stopping and
// going on, volumes, and the sound.tra lines for files that do not load.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "DiskOutput.h"
#include "LogTail.h"
#include "SoundWithoutOutput.h"
#include "TempFolder.h"
#include "WavBytes.h"
#include "audio/SoundMenager.h"
#include "log/TraceLog.h"
#include "platform/Files.h"

namespace {

// No window is created for these tests. Init only gets a handle value that is not null.
const HWND kWindow = reinterpret_cast<HWND>(1);

// A loop whose every frame is different and not silent, so the output shows which frame played when.
constexpr int kLoopFrames = 3000;
Frame LoopFrame(int i)
{
    // The remainder is taken before 1000 is added, so values run from 1000 to at most 28999 and
    // both v and -v fit in 16 bits. Frame 756 gives 27972 + 1000 = 28972; frame 757 gives 28009 %
    // 28000 + 1000 = 1009. 37 and 28000 share no factor, so no value repeats within the 3000
    // frames. An index past the end wraps: frame 3000 equals frame 0.
    const auto v = static_cast<std::int16_t>(1000 + (i % kLoopFrames) * 37 % 28000);
    return {v, static_cast<std::int16_t>(-v)};
}
// Left and right samples alternate, as a stereo WAV file stores them. The callers' headers must
// therefore say 2 channels and 16 bits, or the frames read back would not match LoopFrame.
std::string LoopData()
{
    std::vector<std::int16_t> samples;
    for (int i = 0; i < kLoopFrames; ++i) {
        samples.push_back(LoopFrame(i).left);
        samples.push_back(LoopFrame(i).right);
    }
    return wav::Pcm16(samples);
}

// The frame index of the loop that `frame` is, or -1.
int LoopIndexOf(const Frame& frame)
{
    // The first match is the only one, because no two frames of the loop are equal. Silence gives
    // -1, as the left sample is at least 1000.
    for (int i = 0; i < kLoopFrames; ++i) {
        if (LoopFrame(i) == frame) {
            return i;
        }
    }
    return -1;
}

class SoundManagerTest : public ::testing::Test {
protected:
    // folder_ must stay declared before output_: members are built in that order, and the path of
    // the recording comes from the folder. Destruction runs the other way, so the output goes
    // before its folder.
    SoundManagerTest() : output_(folder_.File("mix.raw")) {}

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = folder_.File(name);
        // A name may hold a subfolder, as in LongPathsAreKeptWhole, so the parent folders are made
        // first.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        TempFolder::Write(path, bytes);
        return path;
    }

    TempFolder folder_;
    DiskOutput output_;
};

TEST_F(SoundManagerTest, InitOpensTheDeviceWithItsLogLines)
{
    // Taken before Init so that the lines Init writes fall into it. Tests that want only the lines
    // of AddFile take theirs after Init.
    LogTail log(g_soundLog);
    CSoundMenager sound;
    EXPECT_EQ(sound.Init(kWindow), 0);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "Initialize COM",
                               " Create IDirectSound using the primary sound device",
                               " Set coop level to DSSCL_PRIORITY",
                               " Get the primary buffer",
                               " Set primary buffer format to 22kHz and 16-bit output.",
                               " Init() = OK",
                           }));
}

TEST_F(SoundManagerTest, LoopingSoundPlaysAtTheSetVolumeTakenAsAnAmplitude)
{
    // The slider's value scales the samples: half is 6 dB down, a quarter 12 dB, nothing is silence.
    const std::string path = Write("loop.wav", wav::PcmFile(2, 22050, 16, LoopData()));
    // 6500 frames: two whole passes and 500 frames of a third, so the comparison crosses the
    // loop's seam twice, at frames 3000 and 6000.
    constexpr std::size_t kHeard = 2 * kLoopFrames + 500;
    const struct {
        float volume;
        // The expected gain comes from the rounded volume, not from the slider value: half is -602
        // hundredths, or 10^-0.301, about 0.50003.
        double gain; // 10^(hundredths / 2000)
    } cases[] = {{1.0f, 1.0},
                 {0.5f, std::pow(10.0, -602 / 2000.0)},
                 {0.25f, std::pow(10.0, -1204 / 2000.0)},
                 {0.0f, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume);
        // Each volume records into a file of its own, such as mix-0.250000.raw, so frames of an
        // earlier case cannot satisfy the wait or the comparison.
        DiskOutput output(folder_.File("mix-" + std::to_string(c.volume) + ".raw"));
        {
            CSoundMenager sound;
            ASSERT_EQ(sound.Init(kWindow), 0);
            CSoundMenagerFile* entry = sound.AddFile(path.c_str(), 0);
            ASSERT_NE(entry, nullptr);
            ASSERT_EQ(sound.Play(entry, true, c.volume), entry);
            EXPECT_EQ(static_cast<CSoundMenagerFileWav*>(entry)->Frequency(), 22050);
            // At gain 0 there is no first sound to count from, so the raw length of the output is
            // used. Otherwise the silence before the sound starts does not count towards the 6500
            // frames.
            const auto enough = [&](const std::vector<Frame>& f) {
                return (c.gain == 0.0 ? f : FromFirstSound(f)).size() > kHeard;
            };
            ASSERT_TRUE(output.WaitFor(enough));
        }
        // The wait above has already seen more than 6500 frames here, so finding no sound means
        // silence was put out, not that nothing was recorded.
        if (c.gain == 0.0) {
            const std::vector<Frame> all = output.Frames();
            EXPECT_EQ(FromFirstSound(all).size(), 0u) << "sound at volume 0 in " << all.size() << " frames";
            continue;
        }
        const std::vector<Frame> played = FromFirstSound(output.Frames());
        ASSERT_GT(played.size(), kHeard);
        for (std::size_t i = 0; i < kHeard; ++i) {
            const Frame want = LoopFrame(static_cast<int>(i));
            // One step of tolerance allows for rounding when the scaled sample becomes an integer
            // again.
            ASSERT_NEAR(played[i].left, want.left * c.gain, 1.0) << "frame " << i;
            ASSERT_NEAR(played[i].right, want.right * c.gain, 1.0) << "frame " << i;
        }
    }
}

TEST_F(SoundManagerTest, StopThenPlayGoesOnWhereItStopped)
{
    const std::string path = Write("loop.wav", wav::PcmFile(2, 22050, 16, LoopData()));
    {
        CSoundMenager sound;
        ASSERT_EQ(sound.Init(kWindow), 0);
        CSoundMenagerFile* entry = sound.AddFile(path.c_str(), 0);
        ASSERT_NE(sound.Play(entry, true, 1.0f), nullptr);
        // More than 4000 frames is more than one pass of the loop, so the stop falls after the
        // first wrap and the resume position has to be worked out modulo 3000.
        ASSERT_TRUE(
            output_.WaitFor([](const std::vector<Frame>& f) { return FromFirstSound(f).size() > 4000; }));
        sound.Stop(entry);
        // Measured after Stop, so the 3000 further frames waited for are recorded while the sound
        // is stopped. They form the gap that separates the two runs below.
        const std::size_t stoppedAt = output_.Frames().size();
        ASSERT_TRUE(
            output_.WaitFor([&](const std::vector<Frame>& f) { return f.size() > stoppedAt + 3000; }));
        ASSERT_NE(sound.Play(entry, true, 1.0f), nullptr);
        const std::size_t playedAgainAt = output_.Frames().size();
        ASSERT_TRUE(
            output_.WaitFor([&](const std::vector<Frame>& f) { return f.size() > playedAgainAt + 6000; }));
    }
    // Two runs of sound with silence between; the second starts with the frame after the first one's last.
    std::vector<std::vector<Frame>> runs;
    bool inRun = false;
    for (const Frame& f : output_.Frames()) {
        // No frame of the loop is zero, so a zero frame can only be a gap and ends the current
        // run. Silence before the first sound or after the last opens no run.
        if (f == Frame{}) {
            inRun = false;
            continue;
        }
        if (!inRun) {
            runs.emplace_back();
            inRun = true;
        }
        runs.back().push_back(f);
    }
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(LoopIndexOf(runs[0].front()), 0);
    const int resumed = LoopIndexOf(runs[1].front());
    // The first run starts at index 0, so its length is also the index of the next frame due. With
    // 4500 frames played, the last one was 4499 % 3000 = 1499 and the second run must start at
    // 1500.
    EXPECT_EQ(resumed, static_cast<int>(runs[0].size() % kLoopFrames));
    for (std::size_t i = 0; i < runs[1].size(); ++i) {
        // The index may grow past 3000, since LoopFrame wraps it, so this also checks the seam in
        // the resumed run.
        ASSERT_EQ(runs[1][i], LoopFrame(resumed + static_cast<int>(i))) << "frame " << i << " after resuming";
    }
}

TEST_F(SoundManagerTest, VolumeReachesTheBufferInHundredthsOfADecibel)
{
    const std::string path = Write("loop.wav", wav::PcmFile(2, 22050, 16, LoopData()));
    CSoundMenager sound;
    ASSERT_EQ(sound.Init(kWindow), 0);
    auto* entry = static_cast<CSoundMenagerFileWav*>(sound.AddFile(path.c_str(), 0));
    ASSERT_NE(entry, nullptr);
    IDirectSoundBuffer* buffer = entry->Sound()->Buffer();
    ASSERT_NE(buffer, nullptr);
    // The expected value is 2000 * log10(volume), kept within -10000 and 0. For 0.5 that is
    // -602.06, so -602; for 1e-7 it would be -14000, so -10000. Zero, negative values and NaN give
    // the lower limit, and values above 1 give 0.
    const struct {
        float volume;
        LONG buffer;
    } cases[] = {{0.5f, -602},           {0.0f, -10000},  {1.0f, 0},       {0.25f, -1204},  {0.1f, -2000},
                 {0.001f, -6000},        {1e-5f, -10000}, {1e-7f, -10000}, {-0.5f, -10000}, {1.5f, 0},
                 {std::nanf(""), -10000}};
    for (const auto& c : cases) {
        // 1 lies above the highest volume, 0, so a GetVolume that wrote nothing would fail the
        // first comparison.
        LONG volume = 1;
        ASSERT_NE(sound.Play(entry, true, c.volume), nullptr);
        ASSERT_EQ(buffer->GetVolume(&volume), DS_OK);
        EXPECT_EQ(volume, c.buffer) << "Play at " << c.volume;
        // Play has just left the expected volume in the buffer. Going to full volume first makes
        // the next check depend on SetVolume itself.
        sound.SetVolume(entry, 1.0f);
        EXPECT_EQ(sound.SetVolume(entry, c.volume), 0);
        ASSERT_EQ(buffer->GetVolume(&volume), DS_OK);
        EXPECT_EQ(volume, c.buffer) << "SetVolume to " << c.volume;
    }
    EXPECT_EQ(sound.SetVolume(nullptr, 0.5f), -1);
    // There is no result to check: the call with null only has to return.
    sound.Stop(nullptr);
}

TEST_F(SoundManagerTest, AddFileFindsEntriesByPathAndKey)
{
    const std::string path = Write("a.wav", wav::PcmFile(2, 22050, 16, LoopData()));
    CSoundMenager sound;
    ASSERT_EQ(sound.Init(kWindow), 0);
    // Taken after Init to leave its lines out. The first AddFile logs no search, as the list is
    // still empty; the second searches and finds, the third searches and adds.
    LogTail log(g_soundLog);
    CSoundMenagerFile* first = sound.AddFile(path.c_str(), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(sound.AddFile(path.c_str(), 0), first);
    CSoundMenagerFile* otherKey = sound.AddFile(path.c_str(), 7);
    ASSERT_NE(otherKey, nullptr);
    EXPECT_NE(otherKey, first);
    // A new entry is linked behind the existing one, so the list keeps the order of adding.
    EXPECT_EQ(first->Next(), otherKey);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{" AddFile - OK", " Serch file in old fils.", " File was find .",
                                        " Serch file in old fils.", " AddFile - OK"}));
}

TEST_F(SoundManagerTest, LongPathsAreKeptWhole)
{
    // Two paths alike in their first 60 characters are two files, each kept and found by its whole path.
    const std::string folder = std::string(60, 'x');
    const std::string a = Write(folder + "/first.wav", wav::PcmFile(2, 22050, 16, LoopData()));
    const std::string b = Write(folder + "/second.wav", wav::PcmFile(2, 22050, 16, LoopData()));
    CSoundMenager sound;
    ASSERT_EQ(sound.Init(kWindow), 0);
    CSoundMenagerFile* first = sound.AddFile(a.c_str(), 0);
    CSoundMenagerFile* second = sound.AddFile(b.c_str(), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->Path(), a);
    EXPECT_EQ(second->Path(), b);
    // The second path is asked for because its entry lies behind the first. A comparison that
    // stopped early in the path would return the first entry instead.
    EXPECT_EQ(sound.AddFile(b.c_str(), 0), second);
}

// Files that do not load, and the lines they leave in sound.tra.
TEST_F(SoundManagerTest, FilesThatDoNotLoadAreLogged)
{
    // The fields without the extra size. The short_fmt.wav case cuts them to 14 bytes, and the
    // non-PCM cases append a size and the extra bytes themselves.
    const std::string pcm = wav::FormatFields(1, 2, 22050, 16);
    const std::string data = wav::Chunk("data", LoopData());
    const struct {
        const char* name;
        std::string bytes; // empty: no file
        // Whether AddFile returns an entry. This is not the same as being playable: adpcm.wav and
        // empty_data.wav are added although creating their buffer fails.
        bool added;
        std::vector<std::string> lines; // "%s" stands for the path
    } cases[] = {
        {"missing.wav", "", false, {" ##### Cant find file %s - sound not load."}},
        {"music.mp3", "ID3", false, {" ##### Cant load file %s - file not load mp3."}},
        {"noextension", "RIFF", false, {" ##### Cant load file %s - file not load ."}},
        {"capitals.WAV", wav::PcmFile(2, 22050, 16, LoopData()), true, {" AddFile - OK"}},
        {"short_fmt.wav",
         wav::Riff(wav::Chunk("fmt ", pcm.substr(0, 14)) + data),
         false,
         {" ###### ERROR: CSoundMenagerFileWav::Load() "}},
        {"no_data.wav",
         wav::Riff(wav::Chunk("fmt ", pcm)),
         false,
         {" ###### ERROR: CSoundMenagerFileWav::Load() "}},
        {"not_wave.wav",
         wav::Chunk("RIFF", "AVI " + wav::Chunk("fmt ", pcm) + data),
         false,
         {" ###### ERROR: CSoundMenagerFileWav::Load() "}},
        // A non-PCM format whose extra bytes run past the end of the file.
        {"short_extra.wav",
         wav::Riff(wav::Chunk("fmt ", wav::FormatFields(2, 1, 22050, 4) + wav::Le16(32) + "ab")),
         false,
         {" ###### ERROR: CSoundMenagerFileWav::Load() "}},
        // A non-PCM format the device cannot play: the file reads, but there is no buffer.
        {"adpcm.wav",
         wav::Riff(wav::Chunk("fmt ", wav::FormatFields(2, 1, 22050, 4) + wav::Le16(2) + "ab") + data),
         true,
         {"#### ERROR DSERR_BADFORMAT", " AddFile - OK"}},
        {"empty_data.wav",
         wav::Riff(wav::Chunk("fmt ", pcm) + wav::Chunk("data", "")),
         true,
         {"#### ERROR DSERR_INVALIDPARAM", " AddFile - OK"}},
    };
    for (const auto& c : cases) {
        const std::string path = c.bytes.empty() ? folder_.File(c.name) : Write(c.name, c.bytes);
        // A new manager for each case starts with an empty list, so no search line comes before
        // the expected ones.
        CSoundMenager sound;
        ASSERT_EQ(sound.Init(kWindow), 0);
        LogTail log(g_soundLog);
        EXPECT_EQ(sound.AddFile(path.c_str(), 0) != nullptr, c.added) << c.name;
        std::vector<std::string> want;
        for (std::string line : c.lines) {
            if (const auto at = line.find("%s"); at != std::string::npos) {
                line.replace(at, 2, path);
            }
            want.push_back(line);
        }
        EXPECT_EQ(log.Lines(), want) << c.name;
    }
}

// The extensible format's extra bytes reach the device, which plays PCM named there and refuses the rest.
TEST_F(SoundManagerTest, ExtraFormatBytesGoToTheBuffer)
{
    const std::string pcm =
        Write("pcm.wav", wav::Riff(wav::Chunk("fmt ", wav::ExtensibleFields(2, 22050, 16)) +
                                   wav::Chunk("data", LoopData())));
    const std::string other =
        Write("float.wav", wav::Riff(wav::Chunk("fmt ", wav::ExtensibleFields(2, 22050, 16, false)) +
                                     wav::Chunk("data", LoopData())));
    CSoundMenager sound;
    ASSERT_EQ(sound.Init(kWindow), 0);
    auto* playable = static_cast<CSoundMenagerFileWav*>(sound.AddFile(pcm.c_str(), 0));
    ASSERT_NE(playable, nullptr);
    EXPECT_EQ(playable->Sound()->Format().wFormatTag, WAVE_FORMAT_EXTENSIBLE);
    // The tag stays extensible while the size of the extra bytes reads 0, so this copy cannot tell
    // which format the extra bytes named.
    EXPECT_EQ(playable->Sound()->Format().cbSize, 0); // the kept copy is the bare 18 bytes
    EXPECT_EQ(sound.Play(playable, true, 1.0f), playable);

    LogTail log(g_soundLog);
    CSoundMenagerFile* refused = sound.AddFile(other.c_str(), 0);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(sound.Play(refused, true, 1.0f), nullptr);
    // SetVolume returns 0 even though the entry has no buffer, so only the log shows the failure.
    // Play reports it by returning null.
    EXPECT_EQ(sound.SetVolume(refused, 0.5f), 0);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{" Serch file in old fils.", "#### ERROR DSERR_BADFORMAT",
                                        " AddFile - OK", other, "Nie udało sie zrobic bufora usuwam", other,
                                        "Nie udało sie zrobic bufora usuwam"}));
}

TEST_F(SoundManagerTest, WithoutASoundOutputEverythingIsSilentAndLogged)
{
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The driver name is set in the test body, after the fixture has built its disk output, and
    // before the call that needs it. SDL finds no driver of that name and opens no output.
    ExpectSilentAndLoggedWithoutOutput(kWindow, Write("loop.wav", wav::PcmFile(2, 22050, 16, LoopData())));
}

TEST_F(SoundManagerTest, DefaultContentSoundsLoadAndPlay)
{
    for (const char* name : {"Sound1", "Sound2"}) {
        const std::string path = std::string(AQ_PROGRAM_DIR) + "/data/sound/" + name + ".wav";
        CSoundMenager sound;
        ASSERT_EQ(sound.Init(kWindow), 0);
        auto* entry = static_cast<CSoundMenagerFileWav*>(sound.AddFile(path.c_str(), 0));
        ASSERT_NE(entry, nullptr) << path;
        EXPECT_EQ(entry->Sound()->Format().nSamplesPerSec, 22050u);
        // 22050 * 4 bytes is one second of 16-bit stereo, so each file must hold more than that.
        EXPECT_GT(entry->Sound()->DataSize(), 22050u * 4);
        EXPECT_EQ(entry->Sound()->BufferSize(), entry->Sound()->DataSize());
        EXPECT_EQ(sound.Play(entry, true, 0.5f), entry);
        DWORD status = 0;
        ASSERT_EQ(entry->Sound()->Buffer()->GetStatus(&status), DS_OK);
        // An exact comparison: both flags must be set and no other, such as the one for a lost
        // buffer.
        EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    }
}

} // namespace
