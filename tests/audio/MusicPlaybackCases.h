// The music player's cases that hold over every system's media graphs, shared by MusicPlaybackTest
// (GStreamer on Linux) and DShowMusicTest (DirectShow on Windows): a player over a playlist on the test
// window, pumped through its poll timer, and the checks of a list played in order and of the files it
// skips or stops at.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "MusicTestWindow.h"
#include "config/Playlist.h"

class MusicPlaybackFixture : public MusicTestWindow {
protected:
    // Passes the poll timer's messages to the player until `done` holds; false after 20 seconds.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            player.OnTimer(owner, WM_TIMER, CMusicPlayer::kTimerId, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // Three music files play one after another as each ends, and the list wraps to its start and goes on.
    void ExpectEndOfStreamAdvancesInOrderAndWraps(const std::vector<std::string>& three)
    {
        for (const std::string& path : three) {
            playlist.Append(path.c_str());
        }
        player.Init(owner);
        ASSERT_EQ(player.PlayFile(playlist.NextTrack()), S_OK);
        EXPECT_EQ(player.State(), 2);
        for (const std::size_t next : {1u, 2u, 0u, 1u}) {
            ASSERT_TRUE(PumpUntil([&] { return playlist.Current() == next; })) << next;
            EXPECT_EQ(player.State(), 2) << next;
        }
    }

    // Of music, a file that is no music, music and a missing file: the second is skipped with a line in
    // sound.tra, the third plays, and the missing fourth stops the player and its poll timer.
    void ExpectNoMusicIsSkippedAndAMissingFileStops(const std::string& music, const std::string& noMusic,
                                                    const std::string& moreMusic, const std::string& missing)
    {
        for (const std::string* path : {&music, &noMusic, &moreMusic, &missing}) {
            playlist.Append(path->c_str());
        }
        player.Init(owner);
        ASSERT_EQ(player.PlayFile(playlist.NextTrack()), S_OK);
        ASSERT_TRUE(PumpUntil([&] { return playlist.Current() == 2u; }));
        EXPECT_EQ(player.State(), 2);
        EXPECT_NE(SoundLog().find("cannot play " + noMusic), std::string::npos);
        ASSERT_TRUE(PumpUntil([&] { return playlist.Current() == 3u; }));
        EXPECT_EQ(player.State(), 0);
        EXPECT_FALSE(PollTimerRuns());
    }

    Playlist playlist;
    CMusicPlayer player{playlist};
};
