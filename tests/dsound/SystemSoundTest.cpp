// The sound manager and the layer's DirectSound on the system's dsound.dll. Which path runs depends on the
// machine's sound output (under Wine, on the ALSA configuration the test runs with): with one the device is
// opened and its buffers keep the layer's promises; without one Init fails with the described lines and
// every sound stays silent.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LogTail.h"
#include "SoundWithoutOutput.h"
#include "TempFolder.h"
#include "WavBytes.h"
#include "audio/SoundMenager.h"
#include "log/TraceLog.h"
#include "platform/DSound.h"

namespace {

// No window stands behind this value. It is only a non-null handle to pass to Init and
// SetCooperativeLevel, so nothing here may use it as a real window.
const HWND kWindow = reinterpret_cast<HWND>(1);

// The last two fields are derived and must agree with the first ones: Pcm(2, 22050, 16) gives
// blocks of 2 * 16 / 8 = 4 bytes and 22050 * 4 = 88200 bytes a second.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

// The descriptor keeps the pointer and not a copy, so the format must outlive the
// CreateSoundBuffer call that reads it.
DSBUFFERDESC Secondary(const WAVEFORMATEX* format, DWORD bytes)
{
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = format;
    return desc;
}

// Whether DirectSound opens an output here. AQ_EXPECT_SOUND_OUTPUT (1 or 0), when set, says which the
// machine was set up for, and the other answer fails.
bool HasSoundOutput()
{
    IDirectSound* device = nullptr;
    const HRESULT result = DirectSoundCreate(nullptr, &device, nullptr);
    const bool output = result == DS_OK;
    // The device is opened only as a probe and released at once; a caller that needs one opens its
    // own.
    if (output) {
        device->Release();
    } else {
        EXPECT_EQ(result, DSERR_NODRIVER);
        EXPECT_EQ(device, nullptr);
    }
    // Only the exact text "1" stands for a machine with an output; any other value counts as none.
    if (const char* expected = std::getenv("AQ_EXPECT_SOUND_OUTPUT")) {
        EXPECT_EQ(output, std::string(expected) == "1") << "AQ_EXPECT_SOUND_OUTPUT=" << expected;
    }
    return output;
}

TEST(SystemSoundTest, InitOpensTheOutputOrFailsWithTheDescribedLines)
{
    TempFolder folder;
    const std::string path = folder.File("tone.wav");
    // Interleaved for two channels, 2000 samples make 1000 frames, about 45 ms at 22050 Hz.
    std::vector<std::int16_t> samples(2000, 1000);
    TempFolder::Write(path, wav::PcmFile(2, 22050, 16, wav::Pcm16(samples)));
    const bool output = HasSoundOutput();
    std::printf("the system's DirectSound %s\n",
                output ? "opened an output" : "has no output (DSERR_NODRIVER)");

    if (output) {
        LogTail log(g_soundLog);
        CSoundMenager sound;
        ASSERT_EQ(sound.Init(kWindow), 0);
        CSoundMenagerFile* entry = sound.AddFile(path.c_str(), 0);
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(sound.Play(entry, true, 0.5f), nullptr);
        // Index 5 is the sixth line, so a line added to or dropped from the log ahead of it breaks
        // this check.
        EXPECT_EQ(log.Lines()[5], " Init() = OK");
        return;
    }
    ExpectSilentAndLoggedWithoutOutput(kWindow, path);
}

TEST(SystemSoundTest, CreateRefusesWhatTheLayerDoesNotOffer)
{
    // A non-null start value that is never dereferenced: the null check after the refused
    // aggregation then proves that the call cleared the pointer.
    IDirectSound* device = reinterpret_cast<IDirectSound*>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, &device), DSERR_NOAGGREGATION);
    EXPECT_EQ(device, nullptr);
    const GUID other{};
    EXPECT_EQ(DirectSoundCreate(&other, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
}

// Only where the system has an output: the layer's promises on top of the system's buffers.
TEST(SystemSoundTest, BuffersKeepTheLayersPromises)
{
    if (!HasSoundOutput()) {
        GTEST_SKIP() << "the system has no sound output here";
    }
    IDirectSound* device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    // DirectSound lets the primary buffer's format be set only from the priority level up, so this
    // precedes the SetFormat below.
    ASSERT_EQ(device->SetCooperativeLevel(kWindow, DSSCL_PRIORITY), DS_OK);
    EXPECT_EQ(device->SetCooperativeLevel(kWindow, 9), DSERR_INVALIDPARAM);

    // Size and format stay zero, as DirectSound requires for a primary buffer.
    DSBUFFERDESC primaryDesc{};
    primaryDesc.dwSize = sizeof primaryDesc;
    primaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    IDirectSoundBuffer* again = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
    ASSERT_EQ(device->CreateSoundBuffer(&primaryDesc, &again, nullptr), DS_OK);
    // Both requests yield one object but each holds its own reference, so releasing `again` leaves
    // `primary` usable.
    EXPECT_EQ(primary, again);
    again->Release();
    const WAVEFORMATEX output = Pcm(2, 22050, 16);
    EXPECT_EQ(primary->SetFormat(&output), DS_OK);
    primary->Release();

    // The sizes of the refused formats are whole blocks (1200 is 200 blocks of 6 bytes, 100 of 12
    // or 300 of 4), which leaves the format as the reason. The last row has a good format, but 2
    // bytes are less than its 4-byte block.
    const struct {
        const char* name;
        WAVEFORMATEX format;
        DWORD bytes;
        HRESULT expected;
    } cases[] = {
        {"8-bit mono", Pcm(1, 11025, 8), 1000, DS_OK},
        {"24-bit", Pcm(2, 22050, 24), 1200, DSERR_BADFORMAT},
        {"six channels", Pcm(6, 22050, 16), 1200, DSERR_BADFORMAT},
        {"rate too high", Pcm(2, 400000, 16), 1200, DSERR_BADFORMAT},
        {"too small", Pcm(2, 22050, 16), 2, DSERR_INVALIDPARAM},
    };
    for (const auto& c : cases) {
        const DSBUFFERDESC desc = Secondary(&c.format, c.bytes);
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected) << c.name;
        if (buffer != nullptr) {
            buffer->Release();
        }
    }

    const WAVEFORMATEX format = Pcm(1, 11025, 8);
    const DSBUFFERDESC desc = Secondary(&format, 1000);
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    // The buffer keeps its device: the caller's reference can go first.
    device->Release();

    LPVOID part1 = nullptr;
    DWORD bytes1 = 0;
    // With DSBLOCK_ENTIREBUFFER the byte count of 0 is ignored, and a lock from offset 0 does not
    // wrap, so no second part is asked for.
    ASSERT_EQ(buffer->Lock(0, 0, &part1, &bytes1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(bytes1, 1000u);
    const auto* data = static_cast<const BYTE*>(part1);
    // 8-bit PCM is unsigned with its midpoint at 0x80; zero bytes would be the lowest level, not
    // silence. Nothing has been written yet, so this is the content the buffer was created with.
    EXPECT_EQ(std::vector<BYTE>(data, data + bytes1), std::vector<BYTE>(1000, 0x80)) << "8-bit silence";
    LPVOID other = nullptr;
    DWORD otherBytes = 0;
    // Must run while the first lock is still held, as that is what makes the call invalid.
    EXPECT_EQ(buffer->Lock(0, 10, &other, &otherBytes, nullptr, nullptr, 0), DSERR_INVALIDCALL);
    EXPECT_EQ(buffer->Unlock(part1, bytes1, nullptr, 0), DS_OK);

    EXPECT_EQ(buffer->SetFormat(&format), DSERR_INVALIDCALL);
    // DirectSound volumes run from -10000 to 0, in hundredths of a decibel.
    EXPECT_EQ(buffer->SetVolume(-20000), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Play(0, 1, 0), DSERR_INVALIDPARAM);
    // One pass of 1000 bytes at 11025 bytes a second lasts about 91 ms; looping keeps the buffer
    // playing however late GetStatus is called.
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    DWORD status = 0;
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    ASSERT_EQ(buffer->Stop(), DS_OK);
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    // A count of 0 shows that this was the last reference and that no earlier call left one
    // behind.
    EXPECT_EQ(buffer->Release(), 0u);
}

} // namespace
