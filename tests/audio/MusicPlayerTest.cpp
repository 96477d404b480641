// The music player's logic on the fake media backend: the order of tracks across ends of stream, missing
// and unplayable files, the video window and audioOnly, volume, switching on and off, and the messages it
// ignores.
#include <cmath>
#include <fstream>

#include "MusicTestWindow.h"
#include "config/Playlist.h"
#include "platform/Clock.h"
#include "platform/fakemedia/FakeMedia.h"

namespace {

using fake_media::Graphs;

// Plays scripted files through CMusicPlayer on the fake media backend and checks the graphs it
// records, the player's state and the sound log. A test fills the playlist, calls Init and then
// PlayFile; after that the tracks move on through EndOfStream, which queues an event in the fake
// and hands the player the timer message that makes it look. The backend's records are shared by
// the whole process, so SetUp clears them before each test.
class MusicPlayerTest : public MusicTestWindow {
protected:
    void SetUp() override
    {
        MusicTestWindow::SetUp();
        fake_media::Reset();
    }

    // A file that exists, added to the playlist.
    void Add(const std::string& name, bool create = true)
    {
        // With create false the entry joins the playlist but nothing is written, which gives a
        // missing file or, if the name was added before, a repeated entry.
        if (create) {
            std::ofstream(File(name)) << "music";
        }
        playlist.Append(File(name).c_str());
    }
    void EndOfStream(HRESULT error = S_OK)
    {
        // A failed ASSERT leaves just this helper, not the calling test.
        ASSERT_TRUE(fake_media::EndStream(error));
        player.OnTimer(owner, WM_TIMER, CMusicPlayer::kTimerId, 0);
    }
    // The files of the graphs that got one, in order.
    std::vector<std::string> Rendered() const
    {
        std::vector<std::string> files;
        for (const auto& graph : Graphs()) {
            // A graph that got no file, such as the one left after the music stops, is passed
            // over.
            if (!graph->file.empty()) {
                files.push_back(std::filesystem::path(graph->file).filename().string());
            }
        }
        return files;
    }
    // Needs at least one graph, so call it after Init, which creates the first one.
    const fake_media::GraphRecord& Newest() const { return *Graphs().back(); }

    // Declared before the player, which keeps using it for later tracks; members are destroyed in
    // reverse order, so the list outlives the player.
    Playlist playlist;
    CMusicPlayer player{playlist};
};

TEST_F(MusicPlayerTest, EndOfStreamPlaysTheNextTrackInAFreshGraphAndWraps)
{
    for (const char* name : {"one.mp3", "two.ogg", "three.flac"}) {
        Add(name);
    }
    player.Init(owner);
    ASSERT_EQ(player.PlayFile(playlist.NextTrack()), S_OK);
    EXPECT_EQ(player.State(), 2);
    EXPECT_TRUE(PollTimerRuns());
    for (int i = 0; i < 3; ++i) {
        EndOfStream();
    }
    EXPECT_EQ(Rendered(), (std::vector<std::string>{"one.mp3", "two.ogg", "three.flac", "one.mp3"}));
    // Writing i + 1 < size() leaves out the graph still playing and avoids the unsigned wrap of
    // size() - 1 on an empty list.
    for (std::size_t i = 0; i + 1 < Graphs().size(); ++i) {
        EXPECT_TRUE(Graphs()[i]->released) << i;
    }
    EXPECT_TRUE(Newest().running);
    EXPECT_EQ(Newest().notifyWindow, reinterpret_cast<OAHWND>(owner));
    EXPECT_TRUE(PollTimerRuns());
}

TEST_F(MusicPlayerTest, MissingNextFileStopsTheMusic)
{
    Add("one.mp3");
    Add("gone.mp3", false);
    player.Init(owner);
    player.PlayFile(playlist.NextTrack());
    EndOfStream();

    EXPECT_EQ(player.State(), 0);
    EXPECT_FALSE(PollTimerRuns());
    EXPECT_EQ(Rendered(), std::vector<std::string>{"one.mp3"}); // the graph was not asked to render it
    EXPECT_NE(SoundLog().find("gone.mp3 is missing"), std::string::npos);

    CMusicPlayer other(playlist);
    other.Init(owner);
    // Neither result is negative, so SUCCEEDED() would hold for both the missing file and the null
    // path.
    EXPECT_EQ(other.PlayFile(File("gone.mp3").c_str()), 2);
    EXPECT_EQ(other.PlayFile(nullptr), 0);
}

TEST_F(MusicPlayerTest, UnplayableFilesAreSkippedAndAListOfThemStops)
{
    for (const char* name : {"one.mp3", "broken.mp3", "three.wav"}) {
        Add(name);
    }
    fake_media::DescribeFile(File("broken.mp3"), {VFW_E_UNSUPPORTED_STREAM});
    player.Init(owner);
    player.PlayFile(playlist.NextTrack());
    // One end of stream moves on two entries: broken.mp3 gets a graph, fails to render, and
    // three.wav is tried in the same call.
    EndOfStream();
    EXPECT_EQ(Rendered(), (std::vector<std::string>{"one.mp3", "broken.mp3", "three.wav"}));
    EXPECT_TRUE(Newest().running);
    EXPECT_NE(SoundLog().find("cannot play " + File("broken.mp3") + " (0x80040265)"), std::string::npos);

    // Failing while playing counts too: when every file fails the music stops instead of cycling.
    fake_media::DescribeFile(File("one.mp3"), {VFW_E_CANNOT_RENDER});
    fake_media::DescribeFile(File("three.wav"), {VFW_E_CANNOT_RENDER});
    const std::size_t before = Graphs().size();
    // The current entry is three.wav, so the search wraps through one.mp3 and broken.mp3 and ends
    // after trying three.wav itself.
    EndOfStream(E_FAIL);
    EXPECT_EQ(Graphs().size() - before, 4u); // three tries, then an empty graph
    EXPECT_EQ(player.State(), 0);
    EXPECT_FALSE(PollTimerRuns());
    EXPECT_NE(SoundLog().find("no file of the playlist plays"), std::string::npos);
}

TEST_F(MusicPlayerTest, RandomOrderMovesOnFromAnUnplayableFileWhileAPlayableOneRemains)
{
    Add("broken.mp3");
    Add("good.mp3");
    Add("aborts.mp3");
    playlist.random = true;
    fake_media::DescribeFile(File("broken.mp3"), {VFW_E_UNSUPPORTED_STREAM});
    // Every tick the list may be seeded from, each in a clock that stands still while the player chooses.
    for (std::uint64_t tick = 0; tick < 20; ++tick) {
        SCOPED_TRACE(tick);
        SetMonotonicClockForTesting([tick] { return tick * 1000000u; });
        Playlist list;
        list.random = true;
        for (const std::string& entry : playlist.Entries()) {
            list.Append(entry.c_str());
        }
        CMusicPlayer random(list);
        random.Init(owner);
        random.PlayNextTrack();
        // A file that fails while it plays is not chosen again either.
        for (int i = 0; i < 3 && random.State() == 2 && Rendered().back() != "good.mp3"; ++i) {
            ASSERT_TRUE(fake_media::EndStream(E_FAIL));
            random.OnTimer(owner, WM_TIMER, CMusicPlayer::kTimerId, 0);
        }
        SetMonotonicClockForTesting(nullptr);
        EXPECT_EQ(random.State(), 2);
        EXPECT_EQ(Rendered().back(), "good.mp3");
    }
}

TEST_F(MusicPlayerTest, VideoIsShownUntilAFileWithoutVideoMakesThePlayerAudioOnly)
{
    Add("clip.ogv");
    Add("song.mp3");
    Add("clip.ogv", false);
    fake_media::DescribeFile(File("clip.ogv"), {S_OK, true, true});
    player.Init(owner);
    player.PlayFile(playlist.NextTrack());
    EXPECT_FALSE(player.audioOnly());
    EXPECT_EQ(Newest().owner, reinterpret_cast<OAHWND>(owner));
    EXPECT_TRUE(Newest().videoVisible);
    // The video fills the 640 x 480 owner window.
    EXPECT_EQ(Newest().videoPosition.right, 640);
    EXPECT_EQ(Newest().videoPosition.bottom, 480);

    EndOfStream();
    EXPECT_TRUE(player.audioOnly());
    // The third entry has video again, but audioOnly stays set once a file without video has
    // played, so the clip gets no owner window and stays hidden.
    EndOfStream();
    EXPECT_TRUE(player.audioOnly());
    EXPECT_EQ(Newest().file, File("clip.ogv"));
    EXPECT_EQ(Newest().owner, 0);
    EXPECT_FALSE(Newest().videoVisible);
}

TEST_F(MusicPlayerTest, VolumeIsAnAmplitudeWithinThirtyDecibelsAndEveryTrackGetsIt)
{
    Add("one.mp3");
    Add("two.mp3");
    Add("three.mp3");
    player.Init(owner);
    player.SetVolume(0.5f); // nothing rendered: the graph has no volume yet, the player keeps it
    EXPECT_EQ(Newest().volume, 0);
    player.PlayFile(playlist.NextTrack());
    EXPECT_EQ(Newest().volume, -602);
    for (const auto& [volume, hundredths] : {std::pair{1.0f, 0},
                                             {0.25f, -1204},
                                             {0.1f, -2000},
                                             {0.03f, -3000},
                                             {0.0f, -3000},
                                             {std::nanf(""), -3000},
                                             {0.5f, -602}}) {
        player.SetVolume(volume);
        EXPECT_EQ(Newest().volume, hundredths) << volume;
    }
    player.SetVolume(0.18f);
    EndOfStream();
    EXPECT_EQ(Newest().file, File("two.mp3"));
    EXPECT_EQ(Newest().volume, -1489); // the next file's graph plays at the volume set, not at full volume
    player.Close();
    player.Init(owner);
    player.PlayFile(playlist.NextTrack());
    EXPECT_EQ(Newest().volume, -1489);
}

TEST_F(MusicPlayerTest, OnlyItsOwnTimerMovesItAndSetOnSwitchesTheGraph)
{
    Add("one.mp3");
    Add("two.mp3");
    player.SetOn(true); // no graph: nothing happens
    player.SetVolume(1.0f);
    player.Init(owner);
    player.PlayFile(playlist.NextTrack());
    // The event stays queued while a timer with another id and a message of another kind arrive;
    // reacting to either would have created a second graph.
    fake_media::EndStream();
    player.OnTimer(owner, WM_TIMER, CMusicPlayer::kTimerId + 1, 0);
    player.OnTimer(owner, WM_PAINT, CMusicPlayer::kTimerId, 0);
    EXPECT_EQ(Graphs().size(), 1u);

    // Switching off stops the graph but keeps it, so switching on resumes without rendering again;
    // Close is what releases it.
    player.SetOn(false);
    EXPECT_EQ(player.State(), 0);
    EXPECT_FALSE(Newest().running);
    player.SetOn(true);
    EXPECT_EQ(player.State(), 2);
    EXPECT_TRUE(Newest().running);

    player.Close();
    EXPECT_FALSE(player.HasGraph());
    EXPECT_TRUE(Newest().released);
    EXPECT_FALSE(PollTimerRuns());
}

} // namespace
