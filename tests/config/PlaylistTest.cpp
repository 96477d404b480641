// The playlist: its mp3.cfg form, its edits and the order NextTrack plays it in.
#include <filesystem>
#include <set>
#include <string>

#include "ConfigTestFolder.h"
#include "config/Playlist.h"
#include "platform/Clock.h"

namespace {

class PlaylistTest : public ConfigTestFolder {};

std::vector<std::string> Take(Playlist& list, int n)
{
    std::vector<std::string> played;
    for (int i = 0; i < n; ++i) {
        const char* track = list.NextTrack();
        played.push_back(track ? track : "<none>");
    }
    return played;
}

TEST_F(PlaylistTest, SavedListReadsBackInOrderWithItsSpaces)
{
    Playlist saved;
    saved.random = true;
    for (const char* path :
         {"/home/ann/My Music/first song.mp3", "second one.ogg", "C:\\old files\\third.flac"}) {
        saved.Append(path);
    }
    ASSERT_TRUE(saved.Save("mp3.cfg"));

    Playlist loaded;
    // Gives the list an entry and a position, both of which Load has to discard.
    loaded.Append("stale");
    loaded.NextTrack();
    loaded.Load("mp3.cfg");
    EXPECT_TRUE(loaded.random);
    EXPECT_EQ(loaded.Entries(), saved.Entries());
    EXPECT_FALSE(loaded.Current().has_value());
}

TEST_F(PlaylistTest, InOrderPlaysFromTheFirstAndWraps)
{
    Playlist list;
    EXPECT_EQ(list.NextTrack(), nullptr);
    for (const char* path : {"a.mp3", "b.ogg", "c.wav"}) {
        list.Append(path);
    }
    // Five steps through three entries wrap once and leave "b.ogg" as the current entry, which the
    // removal below depends on.
    EXPECT_EQ(Take(list, 5), (std::vector<std::string>{"a.mp3", "b.ogg", "c.wav", "a.mp3", "b.ogg"}));

    // Removing the current entry forgets the position; removing an earlier one keeps it on its entry.
    list.Remove("b.ogg");
    EXPECT_EQ(Take(list, 1), std::vector<std::string>{"a.mp3"});
    list.Append("d.opus");
    list.NextTrack(); // c.wav
    // "c.wav" is current and moves from index 1 to 0. The position must move with it, or the next
    // track would not be "d.opus".
    list.Remove("a.mp3");
    list.Remove("not there");
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"c.wav", "d.opus"}));
    EXPECT_EQ(Take(list, 2), (std::vector<std::string>{"d.opus", "c.wav"}));

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.NextTrack(), nullptr);
}

TEST_F(PlaylistTest, RandomOrderReachesEveryEntryAndOneEntryIsAlwaysThatEntry)
{
    Playlist list;
    list.random = true;
    for (const char* path : {"a", "b", "c", "d"}) {
        list.Append(path);
    }
    // The list seeds its generator once: within one millisecond the choices still differ.
    SetMonotonicClockForTesting([] { return std::uint64_t{1234} * 1000000u; });
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        seen.insert(list.NextTrack());
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_FALSE(list.Current().has_value());

    // Avoided paths are never chosen; with every path avoided there is nothing to play.
    const std::vector<std::string> avoid{"a", "c"};
    seen.clear();
    for (int i = 0; i < 200; ++i) {
        seen.insert(list.NextTrack(avoid));
    }
    SetMonotonicClockForTesting(nullptr);
    EXPECT_EQ(seen, (std::set<std::string>{"b", "d"}));
    EXPECT_EQ(list.NextTrack(std::vector<std::string>{"d", "c", "b", "a"}), nullptr);

    for (const bool random : {true, false}) {
        Playlist one;
        one.random = random;
        one.Append("only.mp3");
        EXPECT_EQ(Take(one, 3), (std::vector<std::string>(3, "only.mp3"))) << random;
    }
}

TEST_F(PlaylistTest, MissingOrShortFileGivesWhatItHoldsAndLogsTheFailures)
{
    Playlist list;
    list.Append("old.mp3");
    list.Load("mp3.cfg");
    // A file that cannot be read still empties the list, so "old.mp3" does not survive.
    EXPECT_EQ(list.Count(), 0);
    EXPECT_NE(Read(g_orvFileLog.Path()).find("mp3.cfg"), std::string::npos);

    // Announces a million entries but holds one. Loading keeps that one and ends with the file.
    Write(program / "mp3.cfg",
          "ORVT\n#FLOAT 1.0\n#FLOAT 1.0\n#BOOL NIE\n#INT 1000000\n#STRING \"one.mp3\"\n");
    list.Load("mp3.cfg");
    EXPECT_EQ(list.Entries(), std::vector<std::string>{"one.mp3"});
}

// mp3.cfg is written only by a process that changed its list; then the newer file's list is kept, with the
// process's own removals and additions applied to it.
TEST_F(PlaylistTest, OnlyChangesAreSavedAndAStaleListNeverOverwritesANewerOne)
{
    Playlist first;
    for (const char* path : {"a.mp3", "b.ogg", "c.wav"}) {
        first.Append(path);
    }
    ASSERT_TRUE(first.Save("mp3.cfg"));

    // An unchanged list (played through, even with a file the process could not read whole) is not written.
    const std::string marked = "\xEF\xBB\xBF" + Read(program / "mp3.cfg");
    Write(program / "mp3.cfg", marked);
    const auto before = std::filesystem::last_write_time(program / "mp3.cfg");
    Playlist player;
    player.Load("mp3.cfg");
    player.NextTrack();
    player.Append("d.flac");
    player.Remove("d.flac");
    ASSERT_TRUE(player.Save("mp3.cfg"));
    EXPECT_EQ(Read(program / "mp3.cfg"), marked);
    EXPECT_EQ(std::filesystem::last_write_time(program / "mp3.cfg"), before);

    // The settings dialog's process saves its edits; the saver, which loaded the list before, then saves its
    // own.
    Playlist saver;
    saver.Load("mp3.cfg");
    Playlist dialog;
    dialog.Load("mp3.cfg");
    dialog.Remove("b.ogg");
    dialog.Append("d.flac");
    dialog.random = true;
    ASSERT_TRUE(dialog.Save("mp3.cfg"));
    ASSERT_TRUE(saver.Save("mp3.cfg")) << "nothing changed: nothing written";
    saver.Remove("a.mp3");
    saver.Append("e.opus");
    ASSERT_TRUE(saver.Save("mp3.cfg"));

    const std::vector<std::string> merged{"c.wav", "d.flac", "e.opus"};
    EXPECT_EQ(saver.Entries(), merged) << "the saver goes on with the merged list";
    Playlist stored;
    stored.Load("mp3.cfg");
    EXPECT_EQ(stored.Entries(), merged);
    EXPECT_TRUE(stored.random) << "the flag the saver left alone is the dialog's";

    // Only the process that changed the flag sets it.
    saver.random = false;
    ASSERT_TRUE(saver.Save("mp3.cfg"));
    stored.Load("mp3.cfg");
    EXPECT_FALSE(stored.random);
    EXPECT_EQ(stored.Entries(), merged);
}

} // namespace
