// What an application object sets up once, at its first content load (sound manager, playlist, music), and
// the playlist it writes back to mp3.cfg when it ends, in a program folder of the test's own.
#include <gtest/gtest.h>

#include "../config/ConfigTestFolder.h"
#include "app/AquariumApp.h"
#include "common/Globals.h"
#include "platform/HeadlessDevice.h"
#include "platform/MessageBox.h"
#include "support/TestEnvironment.h"

namespace {

class AppAudioTest : public ConfigTestFolder {
protected:
    void SetUp() override
    {
        ConfigTestFolder::SetUp();
        // The sound device writes its mix into the test's folder instead of opening the machine's.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (root / "mix.raw").c_str(), 1);
        Playlist stored;
        stored.Append("a.mp3");
        stored.Append("b.ogg");
        ASSERT_TRUE(stored.Save(kPlaylistFileName));
    }
    void TearDown() override
    {
        AquariumApp::SetSettingsDialogRunner(nullptr);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        MaterialLibrary* materials = g_globals.materials;
        g_globals = Globals{};
        g_globals.materials = materials;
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
TEST_F(AppAudioTest, TheSettingsDialogEditsTheStoredPlaylistEvenWithoutAPreview)
{
    shown = -1;
    AquariumApp::SetSettingsDialogRunner([](HWND, AquariumApp& app) -> INT_PTR {
        shown = app.TrackList().Count();
        app.TrackList().Append("c.flac");
        return IDOK;
    });
    {
        AquariumApp app;
        EXPECT_EQ(app.ShowSettingsDialog(), S_OK);
    }
    EXPECT_EQ(shown, 2) << "the dialog sees mp3.cfg's entries";
    EXPECT_EQ(Stored(), 3) << "the addition is saved";

    AquariumApp::SetSettingsDialogRunner([](HWND, AquariumApp&) -> INT_PTR { return -1; });
    AquariumApp app;
    EXPECT_EQ(app.ShowSettingsDialog(), E_FAIL) << "no dialog could be shown";
}

// A run that never reads mp3.cfg (here: no content load, no dialog) leaves it as it was.
TEST_F(AppAudioTest, AnObjectThatNeverReadThePlaylistLeavesTheFile)
{
    {
        AquariumApp app;
        app.TrackList().Clear();
    }
    EXPECT_EQ(Stored(), 2);
}

TEST_F(AppAudioTest, SoundMusicAndPlaylistAreSetUpAtTheFirstLoadOnlyAndSurviveDeviceResets)
{
    IDirect3DDevice9* device = CreateHeadlessDevice(64, 64);
    if (device == nullptr) {
        AQ_SKIP_WITHOUT("needs the headless EGL device");
    }
    g_globals.settingsSaved = true;
    {
        AquariumApp app;
        app.UseDevice(device);
        app.OnScreenSelected(0);
        ASSERT_EQ(S_OK, app.RestoreDeviceResources());
        const CSoundMenager* sound = app.SoundManager();
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(app.TrackList().Count(), 2);
        Playlist changed; // another process's list, saved while this object runs
        changed.Load(kPlaylistFileName);
        changed.Append("x.mp3");
        ASSERT_TRUE(changed.Save(kPlaylistFileName));
        app.TrackList().Append("c.flac");
        for (int reset = 0; reset < 2; ++reset) {
            app.ReleaseDeviceResources();
            ASSERT_EQ(S_OK, app.RestoreDeviceResources());
        }
        EXPECT_EQ(app.SoundManager(), sound) << "the sound manager and its looping sound live on";
        EXPECT_EQ(app.TrackList().Count(), 3) << "mp3.cfg is not read again";
        app.ReleaseDeviceResources();
        app.UseDevice(nullptr);
    }
    EXPECT_EQ(Stored(), 4) << "the object's addition joins the newer file's list when it ends";
    device->Release();
}

// In the modes that draw, the first frame does not wait for the sound and music: they start with the frame
// step after it, once, and later loads leave them alone.
TEST_F(AppAudioTest, DeferredAudioStartsWithTheSecondFrameStep)
{
    IDirect3DDevice9* device = CreateHeadlessDevice(64, 64);
    if (device == nullptr) {
        AQ_SKIP_WITHOUT("needs the headless EGL device");
    }
    g_globals.settingsSaved = true;
    {
        AquariumApp app;
        app.SetAudioAfterFirstFrame(true);
        app.SetFixedFrameTime(1.0f / 30.0f);
        app.UseDevice(device);
        app.OnScreenSelected(0);
        ASSERT_EQ(S_OK, app.RestoreDeviceResources());
        EXPECT_EQ(app.SoundManager(), nullptr);
        app.AdvanceFrame();
        app.DrawFrame();
        EXPECT_EQ(app.SoundManager(), nullptr) << "nothing before the first frame is presented";
        app.AdvanceFrame();
        const CSoundMenager* sound = app.SoundManager();
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(app.TrackList().Count(), 2) << "the playlist is read with it";
        app.ReleaseDeviceResources();
        ASSERT_EQ(S_OK, app.RestoreDeviceResources());
        app.AdvanceFrame();
        app.AdvanceFrame();
        EXPECT_EQ(app.SoundManager(), sound) << "a reload starts no second one";
        app.ReleaseDeviceResources();
        app.UseDevice(nullptr);
    }
    device->Release();
}

} // namespace
