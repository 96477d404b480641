// The playlist dialog on the fake dialog manager: rows in reverse list order, adding on top and at the end,
// deleting by the selection mark, deleting all, and the random flag stored only by OK.
#include "ui/PlaylistDialog.h"
#include "config/Playlist.h"
#include "platform/fakedialog/FakeDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

// Each test scripts the user's side of the dialog as a lambda, then checks both the rows on screen
// and the playlist behind them, since the two can differ in order.
class PlaylistDialogTest : public ::testing::Test {
protected:
    // A new backend for each test keeps queued file answers and recorded requests from leaking
    // into the next one.
    void SetUp() override { InstallDialogBackend(std::make_unique<FakeDialogBackend>()); }

    Playlist Make(const Rows& paths, bool random)
    {
        Playlist p;
        for (const std::string& path : paths) {
            p.Append(path.c_str());
        }
        p.random = random;
        return p;
    }

    // Returns the dialog's own result, IDOK or IDCANCEL. The script has to close the dialog
    // itself, by Enter, Escape, the close box or OK.
    INT_PTR Run(Playlist& playlist, FakeDialogBackend::Script user)
    {
        // The script must be registered before the dialog is shown, because it acts while the
        // dialog is open.
        FakeDialogs().WhenOpened(117, std::move(user));
        return ShowPlaylistDialog(nullptr, playlist);
    }
};

TEST_F(PlaylistDialogTest, OpensWithTheLastEntryOnTop)
{
    Playlist playlist = Make({"A", "B", "C"}, true);
    const INT_PTR result = Run(playlist, [](Dialog& d) {
        EXPECT_EQ(d.Control(1085).rows, (Rows{"C", "B", "A"}));
        // ASSERT guards the columns[0] reads below; on failure it leaves only the lambda, so
        // PressEnter is skipped too.
        ASSERT_EQ(d.Control(1085).columns.size(), 1u);
        EXPECT_EQ(d.Control(1085).columns[0].title, "File name");
        EXPECT_EQ(d.Control(1085).columns[0].width, 400);
        EXPECT_EQ(d.Control(1088).check, BST_CHECKED);
        d.PressEnter();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(playlist.random);
}

TEST_F(PlaylistDialogTest, AddedFileGoesOnTopAndToTheEnd)
{
    Playlist playlist = Make({"A", "B", "C"}, false);
    // Answers are used in order: the first click gets the cancel, the second gets the path.
    FakeDialogs().fileAnswers.push_back(std::nullopt);
    FakeDialogs().fileAnswers.push_back(std::vector<std::string>{"/music/D.mp3"});
    Run(playlist, [](Dialog& d) {
        d.Click(1087); // cancelled
        EXPECT_EQ(d.Control(1085).rows.size(), 3u);
        d.Click(1087);
        EXPECT_EQ(d.Control(1085).rows, (Rows{"/music/D.mp3", "C", "B", "A"}));
        d.PressClose();
    });
    // The list keeps insertion order, so the new top row is its last entry.
    EXPECT_EQ(playlist.Entries(), (Rows{"A", "B", "C", "/music/D.mp3"}));
    const FileRequest& asked = FakeDialogs().fileRequests.back();
    EXPECT_EQ(asked.title, "Select music");
    EXPECT_EQ(asked.filters.at(0),
              (std::pair<std::string, std::string>{"Music (MP3, Ogg Vorbis, Opus, FLAC, WAV)",
                                                   "*.mp3;*.ogg;*.oga;*.opus;*.flac;*.wav"}));
    EXPECT_EQ(asked.initialName, "");
    EXPECT_TRUE(asked.mustExist);
}

TEST_F(PlaylistDialogTest, DeleteRemovesTheMarkedRowsFirstMatchingEntry)
{
    Playlist playlist = Make({"A", "B", "A"}, false);
    // Capturing the playlist by reference lets the script see that deletions reach it at once,
    // before OK.
    Run(playlist, [&](Dialog& d) {
        d.Click(1086); // no selection mark: nothing happens
        EXPECT_EQ(playlist.Count(), 3);
        d.Select(1085, 0); // the top row: the last "A" of the list
        d.Click(1086);
        // Row 0 stood for entry 2, but entry 0 is the one removed. Rows A, B, A lose their top and
        // entries A, B, A lose their first, so both now read B, A and the rows no longer mirror
        // the list.
        EXPECT_EQ(d.Control(1085).rows, (Rows{"B", "A"}));
        EXPECT_EQ(playlist.Entries(), (Rows{"B", "A"})) << "the first matching entry goes";
        EXPECT_EQ(d.Control(1085).selectionMark, -1);
        d.Click(1086);
        EXPECT_EQ(playlist.Count(), 2) << "the mark went with its row";
        d.PressEnter();
    });
}

// 253 bytes come before the three-byte character, which fills bytes 254 to 256, so a cut after 255
// splits it. The stored entry then differs from the chosen path, and deleting works only if the
// row carries the stored text.
TEST_F(PlaylistDialogTest, LongPathDeletedByItsRowLeavesThePlaylist)
{
    // 300 bytes whose 255th byte falls inside a three-byte character: the playlist keeps its first 255.
    const std::string path =
        "/music/" + std::string(246, 'a') + "\xe9\xb1\xbc" + std::string(44, 'b') + ".mp3";
    Playlist playlist = Make({}, false);
    FakeDialogs().fileAnswers.push_back(std::vector<std::string>{path});
    Run(playlist, [&](Dialog& d) {
        d.Click(1087);
        ASSERT_EQ(playlist.Count(), 1);
        EXPECT_EQ(d.Control(1085).rows, (Rows{playlist.Entries()[0]})) << "the row shows what the list holds";
        d.Select(1085, 0);
        d.Click(1086);
        EXPECT_EQ(playlist.Count(), 0);
        d.PressEnter();
    });
}

TEST_F(PlaylistDialogTest, CloseBoxKeepsTheRandomFlagOkStoresIt)
{
    Playlist playlist = Make({"A", "B"}, true);
    // Deleting all takes effect even though the dialog is then dismissed; only the flag waits for
    // OK.
    EXPECT_EQ(Run(playlist,
                  [](Dialog& d) {
                      d.Click(1091);
                      EXPECT_TRUE(d.Control(1085).rows.empty());
                      d.Click(1088);
                      d.PressClose();
                  }),
              IDCANCEL);
    EXPECT_EQ(playlist.Count(), 0);
    EXPECT_TRUE(playlist.random) << "the close box stores nothing";

    // The same playlist is reopened with the flag still set, so one click clears the box and OK
    // stores false.
    EXPECT_EQ(Run(playlist,
                  [](Dialog& d) {
                      d.Click(1088);
                      d.Click(1);
                  }),
              IDOK);
    EXPECT_FALSE(playlist.random);
}

TEST_F(PlaylistDialogTest, OnlyPlainClicksAreActedOn)
{
    Playlist playlist = Make({"A"}, false);
    Run(playlist, [](Dialog& d) {
        // The high word of wParam is the notification code, and a plain click has 0 there. With 5,
        // the button that empties the list elsewhere must do nothing.
        SendMessage(d.Handle(), WM_COMMAND, MAKEWPARAM(1091, 5), 0);
        EXPECT_EQ(d.Control(1085).rows.size(), 1u);
        d.PressEscape();
    });
    EXPECT_EQ(playlist.Count(), 1);
}

} // namespace
