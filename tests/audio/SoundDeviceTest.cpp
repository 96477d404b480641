// The sound device: the mixer's conversions of sample size, channels and rate, its gain and clipping, and the
// DirectSound buffer rules (creation checks, locking, play state and positions) on SDL's disk driver.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "DiskOutput.h"
#include "TempFolder.h"
#include "platform/DSound.h"
#include "platform/sdlaudio/SoundMixer.h"

namespace {

// Checks the sound code at two levels. The mixer tests hand-build MixVoice records, run
// SoundMixer::Mix into a byte vector and compare exact samples, with no device involved. The
// device tests go through the DirectSound interface while the mix is written to a scratch file, so
// they check return codes, locked memory and positions, and use the file's growth to tell that
// playback advances. The scratch output has to exist before DirectSoundCreate, and buffers are
// released before the device. The last test stands apart from the fixture because it must create
// the device while its own thread runs at idle priority.
std::vector<BYTE> Bytes16(const std::vector<std::int16_t>& samples)
{
    std::vector<BYTE> out(samples.size() * 2);
    std::memcpy(out.data(), samples.data(), out.size());
    return out;
}

// The inverse of Bytes16, used to read mixed output back as numbers. The division rounds down, so
// an odd trailing byte would be dropped rather than read past the end.
std::vector<std::int16_t> Samples16(const std::vector<BYTE>& bytes)
{
    std::vector<std::int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// One row of the conversion table. The frames field counts output frames to mix, not source
// frames, which are worked out from the size of data. The want list is interleaved, so it holds
// frames times the output's channel count.
struct ConversionCase {
    const char* name;
    PcmFormat source;
    std::vector<BYTE> data;
    PcmFormat output;
    int frames;
    std::vector<int> want; // output samples (16-bit signed or 8-bit unsigned values)
};

TEST(SoundMixer, ConvertsEveryFormatToTheOutput)
{
    const PcmFormat stereo16{22050, 2, 16};
    // Worked values: 8-bit input becomes (byte - 128) * 256, so 0xFF gives 32512 and 0x00 gives
    // -32768. Going to 8 bits reverses this, so 256 becomes 129. Stereo to mono takes the mean,
    // (100 + 300) / 2 = 200. From 11025 to 22050 Hz the source advances half a frame per output
    // frame, which puts 500 between 0 and 1000.
    const ConversionCase cases[] = {
        {"16-bit stereo as it is",
         stereo16,
         Bytes16({100, -100, 32767, -32768}),
         stereo16,
         2,
         {100, -100, 32767, -32768}},
        {"mono to both sides", {22050, 1, 16}, Bytes16({5, -7}), stereo16, 2, {5, 5, -7, -7}},
        {"8-bit is unsigned around 128",
         {22050, 1, 8},
         {0x80, 0xFF, 0x00},
         stereo16,
         3,
         {0, 0, 32512, 32512, -32768, -32768}},
        {"8-bit stereo", {22050, 2, 8}, {0x81, 0x7F}, stereo16, 1, {256, -256}},
        {"stereo into mono averages",
         stereo16,
         Bytes16({100, 300, -50, -150}),
         {22050, 1, 16},
         2,
         {200, -100}},
        {"half the rate interpolates",
         {11025, 1, 16},
         Bytes16({0, 1000, 2000, 3000}),
         {22050, 1, 16},
         6,
         {0, 500, 1000, 1500, 2000, 2500}},
        {"twice the rate skips", {44100, 1, 16}, Bytes16({1, 2, 3, 4, 5, 6}), {22050, 1, 16}, 3, {1, 3, 5}},
        {"16-bit into 8-bit output",
         {22050, 1, 16},
         Bytes16({0, 32767, -32768, 256}),
         {22050, 1, 8},
         4,
         {128, 255, 0, 129}},
        // A one-shot sound ends in silence and does not interpolate past its last frame.
        {"one shot stops at the end",
         {11025, 1, 16},
         Bytes16({1000, 2000}),
         {22050, 1, 16},
         6,
         {1000, 1500, 2000, 2000, 0, 0}},
    };
    for (const auto& c : cases) {
        SoundMixer mixer(c.output, 4); // several passes per block
        MixVoice voice;
        voice.data = c.data.data();
        // The length is in source frames: four 16-bit mono samples are 8 bytes at 2 bytes a frame,
        // so 4 frames, whatever the output format is.
        voice.frames = static_cast<DWORD>(c.data.size() / c.source.BlockAlign());
        voice.format = c.source;
        voice.playing = true;
        mixer.Add(&voice);
        // The 0xAA fill makes unwritten output visible. Mix must overwrite the whole block,
        // including the silent tail after a one-shot sound, where zeros are expected.
        std::vector<BYTE> out(static_cast<std::size_t>(c.frames) * c.output.BlockAlign(), 0xAA);
        mixer.Mix(out.data(), out.size());
        std::vector<int> got;
        if (c.output.bits == 16) {
            for (std::int16_t s : Samples16(out)) {
                got.push_back(s);
            }
        } else {
            got.assign(out.begin(), out.end());
        }
        EXPECT_EQ(got, c.want) << c.name;
    }
}

TEST(SoundMixer, LoopsGainsAndClips)
{
    const PcmFormat mono{22050, 1, 16};
    const std::vector<BYTE> loud = Bytes16({30000, -30000, 1000});
    MixVoice a;
    a.data = loud.data();
    a.frames = 3;
    a.format = mono;
    a.playing = true;
    a.looping = true;
    // The copy shares the same sample data but has its own position and gain, so both voices stay
    // in step and their equal frames add up.
    MixVoice b = a;
    b.gain = GainOfVolume(-600); // about one half
    SoundMixer mixer(mono, 64);
    mixer.Add(&a);
    mixer.Add(&b);
    std::vector<BYTE> out(7 * 2);
    mixer.Mix(out.data(), out.size());
    const float half = GainOfVolume(-600);
    EXPECT_NEAR(half, 0.501f, 0.001f);
    // Full gain plus about one half gives 1000 + 501 = 1501, which fits. The first frame sums to
    // about 45036 and must clip to 32767, and the second clips to -32768 instead of wrapping
    // round.
    const int third = static_cast<int>(std::lrint(1000 + 1000 * half));
    EXPECT_EQ(Samples16(out),
              (std::vector<std::int16_t>{32767, -32768, static_cast<std::int16_t>(third), 32767, -32768,
                                         static_cast<std::int16_t>(third), 32767}));
    EXPECT_TRUE(a.playing);
    // The whole frame number sits in the upper 32 bits of the position. Seven frames through a
    // loop of three leave it at 7 mod 3 = 1, and the mixer has updated the voice it was given, not
    // a copy.
    EXPECT_EQ(a.position >> 32, 1u); // seven frames of a three-frame loop
    EXPECT_EQ(GainOfVolume(DSBVOLUME_MIN), 0.0f);
    EXPECT_EQ(GainOfVolume(0), 1.0f);
}

TEST(SoundMixer, AcceptsOnlyPcmItCanPlay)
{
    auto format = [](WORD tag, WORD channels, DWORD rate, WORD bits) {
        WAVEFORMATEX f{};
        f.wFormatTag = tag;
        f.nChannels = channels;
        f.nSamplesPerSec = rate;
        f.wBitsPerSample = bits;
        // Block size and byte rate are derived from the other fields, for example 2 * 16 / 8 = 4,
        // so a row is not refused merely for an inconsistent alignment. The cbSize field stays
        // zero, which is what makes the extensible row incomplete.
        f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
        f.nAvgBytesPerSec = rate * f.nBlockAlign;
        return f;
    };
    const struct {
        const char* name;
        WAVEFORMATEX format;
        bool accepted;
    } cases[] = {
        {"16-bit stereo", format(1, 2, 22050, 16), true},
        {"8-bit mono at 8 kHz", format(1, 1, 8000, 8), true},
        {"24-bit", format(1, 2, 44100, 24), false},
        {"three channels", format(1, 3, 44100, 16), false},
        {"float", format(3, 2, 44100, 32), false},
        {"rate too low", format(1, 2, 99, 16), false},
        {"rate too high", format(1, 2, 200001, 16), false},
        {"extensible without its extra bytes", format(0xFFFE, 2, 44100, 16), false},
    };
    for (const auto& c : cases) {
        PcmFormat pcm;
        EXPECT_EQ(ParsePcmFormat(c.format, &pcm), c.accepted) << c.name;
    }
    // Here the alignment alone is wrong: 16-bit stereo needs 4 bytes a frame, so the same format
    // that passed above must fail with 3.
    WAVEFORMATEX badAlign = format(1, 2, 22050, 16);
    badAlign.nBlockAlign = 3;
    PcmFormat pcm;
    EXPECT_FALSE(ParsePcmFormat(badAlign, &pcm));
}

// The device on the disk driver, writing its mix to a scratch file.
class SoundDevice : public ::testing::Test {
protected:
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow. A failed creation leaves device_ null, so each test asserts on it before use.
    SoundDevice() : output_(folder_.File("mix.raw"))
    {
        EXPECT_EQ(DirectSoundCreate(nullptr, &device_, nullptr), DS_OK);
        if (device_ != nullptr) {
            EXPECT_EQ(device_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
        }
    }
    // The body runs before the members are destroyed, so the device lets go of the output while
    // output_ and its folder still exist.
    ~SoundDevice() override
    {
        if (device_ != nullptr) {
            device_->Release();
        }
    }

    // Makes a 16-bit stereo buffer at 22050 Hz, where 4 bytes are one frame and 88200 bytes are
    // one second. The result is null if creation failed, and otherwise the caller must release it.
    // The format is a local, so the description pointing to it is good only for this call.
    IDirectSoundBuffer* Make(DWORD bytes, DWORD flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY)
    {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = 22050;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = 88200;
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = flags;
        desc.dwBufferBytes = bytes;
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device_->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        return buffer;
    }

    // Declaration order matters: output_ is built from a path in folder_, so the folder must be
    // constructed first and destroyed last.
    TempFolder folder_;
    DiskOutput output_;
    IDirectSound* device_ = nullptr;
};

TEST_F(SoundDevice, RefusesBuffersItCannotMake)
{
    ASSERT_NE(device_, nullptr);
    WAVEFORMATEX pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = 2;
    pcm.nSamplesPerSec = 22050;
    pcm.wBitsPerSample = 16;
    pcm.nBlockAlign = 4;
    WAVEFORMATEX wide = pcm;
    wide.wBitsPerSample = 24;
    wide.nBlockAlign = 6;
    // Each row starts from a usable description and spoils one thing, so the expected code belongs
    // to that one check. For 24-bit the block size is set to 2 * 24 / 8 = 6, which leaves the
    // sample size as the reason for DSERR_BADFORMAT.
    const struct {
        const char* name;
        DWORD size;
        DWORD flags;
        DWORD bytes;
        const WAVEFORMATEX* format;
        bool outer;
        HRESULT want;
    } cases[] = {
        {"description size", 20, 0, 64, &pcm, false, DSERR_INVALIDPARAM},
        {"no format", sizeof(DSBUFFERDESC), 0, 64, nullptr, false, DSERR_INVALIDPARAM},
        {"too small", sizeof(DSBUFFERDESC), 0, 3, &pcm, false, DSERR_INVALIDPARAM},
        {"too large", sizeof(DSBUFFERDESC), 0, DSBSIZE_MAX + 1, &pcm, false, DSERR_INVALIDPARAM},
        {"24-bit", sizeof(DSBUFFERDESC), 0, 64, &wide, false, DSERR_BADFORMAT},
        {"aggregation", sizeof(DSBUFFERDESC), 0, 64, &pcm, true, DSERR_NOAGGREGATION},
        {"primary with a size", sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 64, nullptr, false,
         DSERR_INVALIDPARAM},
    };
    for (const auto& c : cases) {
        DSBUFFERDESC desc{};
        desc.dwSize = c.size;
        desc.dwFlags = c.flags;
        desc.dwBufferBytes = c.bytes;
        desc.lpwfxFormat = c.format;
        IDirectSoundBuffer* buffer = nullptr;
        int outer = 0;
        EXPECT_EQ(device_->CreateSoundBuffer(&desc, &buffer, c.outer ? &outer : nullptr), c.want) << c.name;
        // A refused creation must leave the caller's pointer null, so that nobody releases a
        // buffer that was never made.
        EXPECT_EQ(buffer, nullptr) << c.name;
    }
}

TEST_F(SoundDevice, PrimaryFormatNeedsPriority)
{
    ASSERT_NE(device_, nullptr);
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(device_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 8;
    format.nBlockAlign = 1;
    // The fixture has already asked for priority, so the level is lowered first to provoke the
    // refusal, then raised again to show that the same format is accepted.
    ASSERT_EQ(device_->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
    ASSERT_EQ(device_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    EXPECT_EQ(primary->SetFormat(&format), DS_OK);
    format.wFormatTag = 3;
    EXPECT_EQ(primary->SetFormat(&format), DSERR_BADFORMAT);
    LPVOID part = nullptr;
    DWORD bytes = 0;
    // The primary buffer's memory is not open to the caller here, so the lock must fail even at
    // priority level.
    EXPECT_NE(primary->Lock(0, 4, &part, &bytes, nullptr, nullptr, 0), DS_OK);
    primary->Release();
}

TEST_F(SoundDevice, LockGivesTheBufferInTwoPartsAcrossItsEnd)
{
    ASSERT_NE(device_, nullptr);
    IDirectSoundBuffer* buffer = Make(64);
    ASSERT_NE(buffer, nullptr);
    LPVOID part1 = nullptr;
    LPVOID part2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    // With DSBLOCK_ENTIREBUFFER the byte count of 0 is ignored and all 64 bytes come back in one
    // part. Each byte is then set to its own offset, so later locks can tell which place they were
    // given.
    ASSERT_EQ(buffer->Lock(0, 0, &part1, &bytes1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(bytes1, 64u);
    for (DWORD i = 0; i < 64; ++i) {
        static_cast<BYTE*>(part1)[i] = static_cast<BYTE>(i);
    }
    EXPECT_EQ(buffer->Lock(0, 4, &part1, &bytes1, nullptr, nullptr, 0), DSERR_INVALIDCALL); // one at a time
    // This uses part1 after the refused Lock above, so a failed call must not change the pointer,
    // and the first lock must still be held.
    ASSERT_EQ(buffer->Unlock(part1, 64, nullptr, 0), DS_OK);

    // While it plays, what is written goes in at Unlock, and reads back.
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Starting at 48 in a 64-byte buffer, 32 bytes run 16 to the end and 16 more from the start.
    // The first bytes of the parts therefore read 48 and 0.
    ASSERT_EQ(buffer->Lock(48, 32, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
    EXPECT_EQ(bytes1, 16u);
    EXPECT_EQ(bytes2, 16u);
    EXPECT_EQ(static_cast<BYTE*>(part1)[0], 48);
    EXPECT_EQ(static_cast<BYTE*>(part2)[0], 0);
    static_cast<BYTE*>(part2)[0] = 200;
    // A pointer that Lock did not hand out is refused, and the refusal keeps the lock: the correct
    // Unlock that follows still succeeds.
    EXPECT_EQ(buffer->Unlock(static_cast<BYTE*>(part1) + 1, 16, part2, 16), DSERR_INVALIDPARAM);
    ASSERT_EQ(buffer->Unlock(part1, 16, part2, 16), DS_OK);
    ASSERT_EQ(buffer->Stop(), DS_OK);
    ASSERT_EQ(buffer->Lock(0, 1, &part1, &bytes1, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(static_cast<BYTE*>(part1)[0], 200);
    ASSERT_EQ(buffer->Unlock(part1, 1, nullptr, 0), DS_OK);

    // Valid offsets end at 63 and a lock may not be longer than the buffer, so 64 and 65 are the
    // first values beyond each limit.
    EXPECT_EQ(buffer->Lock(64, 4, &part1, &bytes1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 65, &part1, &bytes1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    buffer->Release();
}

TEST_F(SoundDevice, PlayStateAndPositions)
{
    ASSERT_NE(device_, nullptr);
    // A one-shot sound of 100 frames plays to its end, stops, and is back at its start.
    IDirectSoundBuffer* shortSound = Make(400);
    ASSERT_NE(shortSound, nullptr);
    ASSERT_EQ(shortSound->Play(0, 0, 0), DS_OK);
    DWORD status = 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // At 22050 Hz, 100 frames last about 4.5 ms, but the output thread sets the pace, so the state
    // is polled with a deadline that keeps a stuck device from hanging the test.
    while (shortSound->GetStatus(&status) == DS_OK && status != 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(status, 0u);
    DWORD play = 1;
    DWORD write = 1;
    ASSERT_EQ(shortSound->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);

    // A stopped sound keeps its position; positions are whole frames.
    IDirectSoundBuffer* loop = Make(88200, DSBCAPS_CTRLVOLUME);
    ASSERT_NE(loop, nullptr);
    // Frames are 4 bytes, so 4003 is rounded down to 4000, the start of frame 1000.
    ASSERT_EQ(loop->SetCurrentPosition(4003), DS_OK);
    ASSERT_EQ(loop->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, 4000u);
    ASSERT_EQ(loop->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_EQ(loop->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    ASSERT_TRUE(output_.WaitFor([](const std::vector<Frame>& f) { return f.size() > 4096; }));
    ASSERT_EQ(loop->Stop(), DS_OK);
    DWORD stopped = 0;
    ASSERT_EQ(loop->GetCurrentPosition(&stopped, nullptr), DS_OK);
    EXPECT_GT(stopped, 4000u);
    // The pause gives the output thread time to run on. The position must stay exactly where Stop
    // left it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(loop->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, stopped);

    // These are the first values outside each range: one past the last byte, above the top volume
    // of 0, and below the minimum of -10000. The first argument of Play is reserved and must be
    // zero.
    EXPECT_EQ(loop->SetCurrentPosition(88200), DSERR_INVALIDPARAM);
    EXPECT_EQ(loop->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(loop->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(loop->Play(1, 0, 0), DSERR_INVALIDPARAM);
    DWORD frequency = 0;
    EXPECT_EQ(loop->GetFrequency(&frequency), DSERR_CONTROLUNAVAIL); // made without DSBCAPS_CTRLFREQUENCY
    ASSERT_EQ(shortSound->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 22050u);
    shortSound->Release();
    loop->Release();
}

// The program's thread may run at idle priority; the output thread must not inherit it, or any busy
// process would starve the sound.
TEST(SoundDeviceThread, OutputThreadDoesNotRunAtIdlePriority)
{
    TempFolder folder;
    DiskOutput output(folder.File("mix.raw"));
    int policy = 0;
    sched_param param{};
    ASSERT_EQ(pthread_getschedparam(pthread_self(), &policy, &param), 0);
    const sched_param idle{};
    // On Linux a new thread takes over its creator's scheduling by default, so the device has to
    // be created while this thread is idle for the test to mean anything.
    ASSERT_EQ(pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle), 0);
    IDirectSound* device = nullptr;
    const HRESULT created = DirectSoundCreate(nullptr, &device, nullptr);
    int afterwards = 0;
    sched_param ignored{};
    pthread_getschedparam(pthread_self(), &afterwards, &ignored);
    // The original priority is restored before the first assertion on the result, since a failing
    // ASSERT returns at once and would leave later tests running at idle priority.
    pthread_setschedparam(pthread_self(), policy, &param);
    ASSERT_EQ(created, DS_OK);
    EXPECT_EQ(afterwards, SCHED_IDLE); // the caller's own priority comes back
    const auto self = static_cast<pid_t>(::syscall(SYS_gettid));
    int others = 0;
    // Linux lists each thread of the process as a directory named by its thread id, and
    // sched_getscheduler accepts such an id. The device is still open here, so its output thread
    // is among them.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const pid_t tid = std::stoi(task.path().filename().string());
        if (tid != self) {
            ++others;
            EXPECT_NE(sched_getscheduler(tid), SCHED_IDLE) << "thread " << tid;
        }
    }
    // Without at least one other thread the loop would have checked nothing and passed.
    EXPECT_GT(others, 0);
    device->Release();
}

} // namespace
