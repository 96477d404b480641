// The settings dialog with its live preview on a headless device and the ambient sound on SDL's disk driver:
// the timer draws preview frames, fish added there get fish objects (loaded only from folders inside
// data/fish), a click on another scene's picture loads that scene alone, and choosing a sound plays it even
// with the sound switched off.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "../audio/WavBytes.h"
#include "../config/ConfigTestFolder.h"
#include "../scene/SceneFixtures.h"
#include "app/AquariumApp.h"
#include "common/Globals.h"
#include "host/SaverMode.h"
#include "platform/AdapterSource.h"
#include "platform/Dialogs.h"
#include "platform/HeadlessDevice.h"
#include "platform/Media.h"
#include "platform/fakedialog/FakeDialogs.h"
#include "platform/fakegfx/FakeAdapterSource.h"
#include "scene/BubbleSystem.h"
#include "scene/Water.h"
#include "support/TestEnvironment.h"
#include "ui/SettingsDialog.h"

namespace {

// Runs the settings dialog with a real preview, rendered offscreen, and with sound mixed into a
// file, so that the application's live objects can be checked while the dialog is open. The
// scripts send the preview timer's message themselves, which makes the number of frames certain
// and leaves only the time between them to the clock. They then compare fish, scene, water,
// bubbles and sound before and after a click. Set-up has to put the audio variables and the
// adapter source in place before a test makes its application, and tear-down undoes the global
// graphics state.
class SettingsPreviewTest : public ConfigTestFolder {
protected:
    void SetUp() override
    {
        ConfigTestFolder::SetUp();
        // SDL reads these variables when it opens audio. The disk driver writes the mix to a file
        // in the test's own folder, so no sound card is needed.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (root / "mix.raw").c_str(), 1);
        InstallDialogBackend(std::make_unique<FakeDialogBackend>());
        // Only a probe: the source made here is dropped again, and a machine that cannot provide
        // one skips the test.
        if (CreateHeadlessAdapterSource(320, 240) == nullptr) {
            AQ_SKIP_WITHOUT("needs the headless EGL device");
        }
        // A hardware adapter whose devices render offscreen, whatever GL driver the machine has.
        InstallAdapterSource(std::make_shared<FakeAdapterSource>(
            std::vector<AdapterDescription>{FakeAdapterSource::MakeAdapter(320, 240, {}, true, true)}));
        g_restart.restart = false;
    }
    void TearDown() override
    {
        InstallAdapterSource(nullptr);
        unsetenv("SDL_DISKAUDIOFILE");
        // The material library has to outlive the reset of the globals, so its pointer is put
        // aside and restored; the other globals go back to their defaults.
        MaterialLibrary* materials = g_globals.materials;
        g_globals = Globals{};
        g_globals.materials = materials;
        ConfigTestFolder::TearDown();
    }
    void WriteSound(const std::string& name)
    {
        std::filesystem::create_directories(program / "data" / "sound");
        Write(program / "data" / "sound" / (name + ".wav"),
              wav::PcmFile(2, 22050, 16, wav::Pcm16(std::vector<std::int16_t>(4000, 1200))));
    }
};

TEST_F(SettingsPreviewTest, TimerDrawsThePreviewAndAChosenSoundPlaysWithSoundOff)
{
    WriteSound("Sound1");
    WriteSound("Sound2");
    Configuration config;
    config.soundOn = false;
    config.soundName = "Sound1";
    // Neither kind has files to load. The first name is acceptable, while the second climbs out of
    // data/fish, so the two differ only in how the name is treated.
    config.fishKindList.push_back(FishKind{"none"});
    config.fishKindList.push_back(FishKind{"../../outside"});
    config.fishKinds.fill(-1);
    ASSERT_TRUE(config.SaveConfigFile("config.cfg"));

    AquariumApp app;
    FakeDialogs().WhenOpened(kSettingsDialogId, [&](Dialog& d) {
        EXPECT_EQ(d.Control(1038).text, "") << "the preview has its device";
        ASSERT_NE(app.SoundManager(), nullptr);
        // The first tick has no earlier frame to measure from. The pause makes sure that the
        // second one finds time gone by, which moves the caustic clock above 0.
        SendMessage(d.Handle(), WM_TIMER, kSettingsPreviewTimer, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        SendMessage(d.Handle(), WM_TIMER, kSettingsPreviewTimer, 0);
        EXPECT_GT(app.CausticClock(), 0.0f) << "the second frame advanced by the time between the ticks";

        d.Click(1023);
        ASSERT_EQ(app.Fish().size(), 1u);
        // The fish object is made with its path even though no such folder exists.
        EXPECT_EQ(app.Fish()[0]->base, "data/fish/none/fish");
        d.Click(1022);
        EXPECT_TRUE(app.Fish().empty());
        d.Click(1026);
        ASSERT_EQ(app.Fish().size(), 1u);
        // The climbing name still gets a fish object, so the objects keep matching the
        // configuration's fish, but its base stays empty.
        EXPECT_EQ(app.Fish()[0]->base, "") << "a kind that climbs out of data/fish is not loaded";
        d.Click(1025);

        // The sound is off, so nothing loops until a choice is made; this gives the check after
        // the selection its meaning.
        EXPECT_EQ(app.LoopingSound(), nullptr);
        d.Select(1072, 1);
        EXPECT_EQ(app.Config().soundName, "Sound2");
        EXPECT_NE(app.LoopingSound(), nullptr) << "a newly chosen sound plays with the sound off";
        d.Click(1073); // on: plays again
        EXPECT_NE(app.LoopingSound(), nullptr);
        d.Click(1073); // off
        EXPECT_EQ(app.LoopingSound(), nullptr);
        d.Click(2);
    });
    EXPECT_EQ(ShowSettingsDialog(nullptr, app), 2);
    EXPECT_EQ(g_globals.device, nullptr) << "the preview device went with the dialog";
}

// Only the scene and its water are loaded: the fish swim on where they were, the bubbles rise on, and the
// sound and music play on.
TEST_F(SettingsPreviewTest, ScenePictureLoadsOnlyTheSceneAndItsWater)
{
    MessageCapture quiet;
    for (const char* name : {"Reef", "Kelp"}) {
        SceneSpec spec;
        spec.hasWater = true;
        spec.bubbles = true;
        // The two depths differ so that the water grids get different numbers of rows, which is
        // how the test tells later that the water was replaced.
        spec.water[1] = name[0] == 'R' ? 10.0f : 20.0f; // the depth: rows of the water grid
        const std::filesystem::path folder = program / "data" / "akw" / name;
        std::filesystem::create_directories(folder);
        WriteSceneDescription(folder.string(), spec, true);
    }
    WriteSound("Sound1");
    Configuration config;
    config.sceneList = {SceneEntry{"Reef"}, SceneEntry{"Kelp"}};
    config.sceneIndex = 0;
    config.soundOn = true;
    config.soundName = "Sound1";
    config.fishKindList.push_back(FishKind{"none"});
    config.fishKindList[0].count = 3;
    config.fishKinds.fill(-1);
    // The three filled slots, the kind's count and fishCount must agree; all of them say three
    // fish of kind 0.
    config.fishKinds[0] = config.fishKinds[1] = config.fishKinds[2] = 0;
    config.fishCount = 3;
    ASSERT_TRUE(config.SaveConfigFile("config.cfg"));

    AquariumApp app;
    FakeDialogs().WhenOpened(kSettingsDialogId, [&](Dialog& d) {
        const AquariumScene* first = app.Scene();
        ASSERT_NE(first, nullptr);
        d.Click(1060); // the scene shown is the current one: nothing is loaded
        EXPECT_EQ(app.Scene(), first);
        // Ten frames about 20 ms apart let the bubbles start to rise and give the fish time to
        // swim, so that a reload would show as a change.
        for (int frame = 0; frame < 10; ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            SendMessage(d.Handle(), WM_TIMER, kSettingsPreviewTimer, 0);
        }
        std::vector<const CFish*> fish;
        std::vector<D3DXVECTOR3> places;
        for (const auto& f : app.Fish()) {
            // Raw pointers, kept to compare identity: equal addresses later mean that the fish
            // were kept and not made again.
            fish.push_back(f.get());
            places.push_back(f->position);
        }
        const BubbleSystem* bubbles = app.Bubbles();
        ASSERT_NE(bubbles, nullptr);
        const int liveBubbles = bubbles->liveCount;
        ASSERT_GT(liveBubbles, 0);
        const float firstEmitterX = bubbles->emitterSets[0].at(0).x;
        const CSoundMenager* sound = app.SoundManager();
        const CSoundMenagerFile* looping = app.LoopingSound();
        ASSERT_NE(looping, nullptr);
        ASSERT_NE(app.Water(), nullptr);
        const int waterRows = app.Water()->rows;
        const bool musicGraph = app.Music().HasGraph();
        const int musicState = app.Music().State();

        // Scrolling only chooses which scene's picture is shown; the click on the picture is what
        // loads it and sets sceneIndex.
        d.Scroll(1059, SB_LINEDOWN);
        d.Click(1060);
        EXPECT_EQ(app.Config().sceneIndex, 1);
        // The old pointer is only compared here, never followed, since its scene may be gone by
        // now.
        EXPECT_NE(app.Scene(), first) << "a new scene was made and loaded";
        ASSERT_NE(app.Water(), nullptr);
        EXPECT_NE(app.Water()->rows, waterRows) << "the water is the new scene's";
        ASSERT_EQ(app.Fish().size(), fish.size());
        for (std::size_t i = 0; i < fish.size(); ++i) {
            EXPECT_EQ(app.Fish()[i].get(), fish[i]) << i;
            const D3DXVECTOR3& at = app.Fish()[i]->position;
            // Exact comparison is right here: no timer message was sent since the places were
            // noted, so a kept fish cannot have moved.
            EXPECT_TRUE(at.x == places[i].x && at.y == places[i].y && at.z == places[i].z)
                << "fish " << i << " stays where it swam";
        }
        EXPECT_EQ(app.Bubbles(), bubbles);
        EXPECT_EQ(app.Bubbles()->liveCount, liveBubbles) << "the bubbles rise on";
        EXPECT_EQ(app.Bubbles()->emitterSets[0].at(0).x, firstEmitterX);
        EXPECT_EQ(app.SoundManager(), sound);
        EXPECT_EQ(app.LoopingSound(), looping) << "the ambient sound plays on";
        EXPECT_EQ(app.Music().HasGraph(), musicGraph);
        EXPECT_EQ(app.Music().State(), musicState);
        // One more frame with the new scene and water beside the old fish and bubbles; nothing is
        // checked but that it can be drawn.
        SendMessage(d.Handle(), WM_TIMER, kSettingsPreviewTimer, 0);
        d.Click(2);
    });
    EXPECT_EQ(ShowSettingsDialog(nullptr, app), 2);
}

TEST_F(SettingsPreviewTest, MusicSwitchedOnPlaysPastAFileThatDoesNotPlay)
{
    // This setting is global and not covered by the fixture, so the test puts it back to System at
    // its end.
    SetMediaAudioOutput(MediaAudioOutput::Discard);
    Write(program / "noise.mp3", std::string(4096, 'x'));
    Write(program / "tone.wav",
          wav::PcmFile(2, 22050, 16, wav::Pcm16(std::vector<std::int16_t>(44100, 900))));
    Configuration config;
    config.musicOn = false;
    ASSERT_TRUE(config.SaveConfigFile("config.cfg"));

    AquariumApp app;
    FakeDialogs().WhenOpened(kSettingsDialogId, [&](Dialog& d) {
        Playlist& tracks = app.TrackList();
        tracks.Clear();
        // Random order is switched off so that the unplayable file surely comes first and has to
        // be passed over.
        tracks.random = false;
        tracks.Append((program / "noise.mp3").c_str());
        tracks.Append((program / "tone.wav").c_str());
        d.Click(1068); // music on: nothing is rendered yet, so nothing runs
        // At most two ticks: one for noise.mp3, which fails, and one for tone.wav. The loop ends
        // early once the state is 2, and the check below fails if two ticks were not enough.
        for (int tick = 0; tick < 2 && app.Music().State() != 2; ++tick) {
            SendMessage(d.Handle(), WM_TIMER, kSettingsPreviewTimer, 0);
        }
        EXPECT_EQ(app.Music().State(), 2) << "the second tick plays tone.wav in a graph of its own";
        d.Click(2);
    });
    ShowSettingsDialog(nullptr, app);
    SetMediaAudioOutput(MediaAudioOutput::System);
}

} // namespace
