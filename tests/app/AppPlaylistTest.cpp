// The playlist an application object reads from mp3.cfg and writes back when it ends, in a program folder of
// the test's own.
#include <gtest/gtest.h>

#include "../config/ConfigTestFolder.h"
#include "app/AquariumApp.h"

namespace {

class AppPlaylistTest : public ConfigTestFolder {
protected:
    void SetUp() override
    {
        ConfigTestFolder::SetUp();
        Playlist stored;
        stored.Append("a.mp3");
        stored.Append("b.ogg");
        ASSERT_TRUE(stored.Save(kPlaylistFileName));
    }
    void TearDown() override
    {
        AquariumApp::SetSettingsDialogRunner(nullptr);
        ConfigTestFolder::TearDown();
    }

    static int Stored()
    {
        Playlist read;
        read.Load(kPlaylistFileName);
        return read.Count();
    }

    static inline int shown = -1;
};

// Without a preview no content load reads mp3.cfg; the playlist dialog must still show the stored list, and
// what the user adds there must reach the file.
TEST_F(AppPlaylistTest, TheSettingsDialogEditsTheStoredPlaylistEvenWithoutAPreview)
{
    shown = -1;
    AquariumApp::SetSettingsDialogRunner([](HWND, AquariumApp& app) {
        shown = app.TrackList().Count();
        app.TrackList().Append("c.flac");
    });
    {
        AquariumApp app;
        EXPECT_EQ(app.ShowSettingsDialog(), S_OK);
    }
    EXPECT_EQ(shown, 2) << "the dialog sees mp3.cfg's entries";
    EXPECT_EQ(Stored(), 3) << "the addition is saved";
}

// A run that never reads mp3.cfg (here: no content load, no dialog) leaves it as it was.
TEST_F(AppPlaylistTest, AnObjectThatNeverReadThePlaylistLeavesTheFile)
{
    {
        AquariumApp app;
        app.TrackList().Clear();
    }
    EXPECT_EQ(Stored(), 2);
}

} // namespace
