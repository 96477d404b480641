// The sound manager on a machine without a sound output, the same on every system: Init fails with
// DSERR_NODRIVER, every sound stays silent, and sound.tra holds the described lines. Shared by
// SoundManagerTest (SDL with no driver) and SystemSoundTest (the system's DirectSound without an output).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogTail.h"
#include "audio/SoundMenager.h"
#include "log/TraceLog.h"

// `path` is a WAV file that would play; `window` is the window handed to Init.
inline void ExpectSilentAndLoggedWithoutOutput(HWND window, const std::string& path)
{
    LogTail log(g_soundLog);
    CSoundMenager sound;
    EXPECT_EQ(sound.Init(window), DSERR_NODRIVER);
    CSoundMenagerFile* entry = sound.AddFile(path.c_str(), 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(sound.Play(entry, true, 0.5f), nullptr);
    EXPECT_EQ(sound.SetVolume(entry, 0.5f), 0);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "Initialize COM",
                               " Create IDirectSound using the primary sound device",
                               "ERRROR !!! DSERR_NODRIVER",
                               "ERROR                               SoundMenager , 98",
                               "#### ERROR DSERR_UNINITIALIZED",
                               " AddFile - OK",
                               path,
                               "Nie udało sie zrobic bufora usuwam",
                               path,
                               "Nie udało sie zrobic bufora usuwam",
                           }));
}
