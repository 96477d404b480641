// LoadSettings and SaveSettings: the registry values "Wersja", "Path" and "MP3", the hooks for the display
// values, and config.cfg in the program folder; settings files that do not read whole.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>

#include "ConfigTestFolder.h"
#include "SettingsFiles.h"
#include "SettingsTestFixture.h"
#include "config/Playlist.h"
#include "config/Settings.h"

namespace {

TEST_F(SettingsTest, FirstStartWritesTheDefaultsAndTheKey)
{
    // The test stores nothing in the registry and writes no config.cfg first, so everything
    // checked below comes from the single LoadSettings call, which saves as well as loads.
    SettingsContext context;
    EXPECT_EQ(context.programFolder, program.string());
    Configuration config;
    EXPECT_TRUE(LoadSettings(config, context));

    EXPECT_EQ(Value("Wersja"), "1");
    EXPECT_EQ(Value("Path"), program.string());
    EXPECT_EQ(Value("MP3"), "");
    // A second Configuration reads the file back, so the defaults are checked as they were stored
    // and not as they stand in memory. The empty lists matter too: a first start invents no fish
    // kinds or scenes.
    Configuration written;
    written.LoadConfigFile((program / "config.cfg").string().c_str());
    EXPECT_EQ(written.version, 2.0f);
    EXPECT_TRUE(written.fishKindList.empty());
    EXPECT_TRUE(written.sceneList.empty());
    EXPECT_EQ(written.colourPeriod, 5.0f);
    EXPECT_EQ(written.bubbleCount, 100);
    EXPECT_EQ(written.soundName, "Sound1");
}

// "Path" names another folder with a config.cfg of its own; where the program folder holds no data/ (no
// copy of the program beside the binary), only a current "Wersja" lets it be used.
TEST_F(SettingsTest, StoredPathAndMusicTextAreTakenOnlyFromCurrentSettings)
{
    const auto elsewhere = root / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    Configuration other;
    other.colourPeriod = 33.0f;
    ASSERT_TRUE(other.SaveConfigFile((elsewhere / "config.cfg").string().c_str()));

    // storeVersion tells an absent "Wersja" from a stored 0; both must lead to the same result.
    // takesStored covers the folder, the music text and, through the folder, which config.cfg is
    // read.
    struct Case {
        const char* name;
        bool storeVersion;
        DWORD version;
        bool takesStored;
    };
    for (const Case& c : {Case{"missing", false, 0, false}, Case{"zero", true, 0, false},
                          Case{"one", true, 1, true}, Case{"newer", true, 7, true}}) {
        // Each case gets a registry file of its own, because LoadSettings writes "Wersja" back as
        // 1 and would make the next case look current.
        SetRegistryFile((root / (std::string(c.name) + ".reg")).string());
        if (c.storeVersion) {
            SetValue("Wersja", REG_DWORD, "", c.version);
        }
        SetValue("Path", REG_SZ, elsewhere.string());
        SetValue("MP3", REG_SZ, "my music");
        // Each case starts with the program folder current again, whatever folder the case before
        // it ended in.
        SetCurrentDirectory(program.string().c_str());

        SettingsContext context;
        Configuration config;
        // A marker other than the empty default shows that a refused "MP3" leaves the field
        // untouched instead of clearing it.
        config.musicText = "kept";
        LoadSettings(config, context);
        EXPECT_EQ(context.programFolder, c.takesStored ? elsewhere.string() : program.string()) << c.name;
        EXPECT_EQ(config.musicText, c.takesStored ? "my music" : "kept") << c.name;
        // 33 can only come from the config.cfg in the other folder; 5 is the default colour
        // period, so it shows that this file was not read.
        EXPECT_EQ(config.colourPeriod, c.takesStored ? 33.0f : 5.0f) << c.name;
        // The version is written back as 1 in all four cases, so a stored 7 is accepted on reading
        // and then lowered.
        EXPECT_EQ(Value("Wersja"), "1") << c.name;
    }
}

// A context without a usable value has a cap of -1, which differs from a stored 0. Values above
// 1000 are limited in memory only: 5000 gives a cap of 1000 while the registry still holds 5000.
TEST_F(SettingsTest, FrameRateCapIsReadFromItsDwordAndNeverWritten)
{
    SettingsContext context;
    Configuration config;
    LoadSettings(config, context);
    EXPECT_EQ(context.frameRateCap, -1);
    EXPECT_EQ(Value("MaxFps"), "<missing>");

    for (const auto& [stored, cap] : {std::pair<DWORD, int>{20, 20}, {0, 0}, {5000, 1000}}) {
        SetValue("MaxFps", REG_DWORD, "", stored);
        LoadSettings(config, context);
        EXPECT_EQ(context.frameRateCap, cap) << stored;
        EXPECT_EQ(Value("MaxFps"), std::to_string(stored));
    }
    // The same name with a text value counts as no cap, even though the text is a number. The
    // context is the one that just held 1000, so the load must also reset a cap left from before.
    SetValue("MaxFps", REG_SZ, "20");
    LoadSettings(config, context);
    EXPECT_EQ(context.frameRateCap, -1);
}

// A copy whose program folder holds data/ keeps to it: "Path" then names another copy's folder, whose
// config.cfg it neither reads nor rewrites.
TEST_F(SettingsTest, StoredPathIsNotFollowedAwayFromAProgramFolderOfItsOwn)
{
    // This folder is what separates the case from the "one" case above: "Wersja" is 1 in both, but
    // here the stored "Path" is not followed.
    std::filesystem::create_directories(program / "data");
    const auto elsewhere = root / "elsewhere";
    std::filesystem::create_directories(elsewhere / "data");
    Configuration other;
    other.colourPeriod = 33.0f;
    ASSERT_TRUE(other.SaveConfigFile((elsewhere / "config.cfg").string().c_str()));
    // The other copy's bytes are taken before the load, so that even a rewrite with equal settings
    // but different formatting would be noticed.
    const std::string otherBytes = Read(elsewhere / "config.cfg");
    SetValue("Wersja", REG_DWORD, "", 1);
    SetValue("Path", REG_SZ, elsewhere.string());
    SetValue("MP3", REG_SZ, "my music");

    SettingsContext context;
    Configuration config;
    EXPECT_TRUE(LoadSettings(config, context));
    EXPECT_EQ(context.programFolder, program.string());
    EXPECT_EQ(config.colourPeriod, 5.0f);
    // Only the folder is refused. The music text is still taken from the same key, and "Path" is
    // then rewritten to name this program folder.
    EXPECT_EQ(config.musicText, "my music");
    EXPECT_EQ(Value("Path"), program.string());
    EXPECT_TRUE(std::filesystem::exists(program / "config.cfg"));
    EXPECT_EQ(Read(elsewhere / "config.cfg"), otherBytes);
}

// Two loads show the order of the hooks. The first calls the read hook before the write hook, so
// it finds no value; the second finds the 1 that the first one stored.
TEST_F(SettingsTest, HooksSeeTheKeyAndTheColourPeriod)
{
    Configuration config;
    config.colourPeriod = 12.0f;
    ASSERT_TRUE(config.SaveConfigFile("config.cfg"));

    SettingsContext context;
    std::string readBack = "<not called>";
    float period = 0.0f;
    context.writeDisplayValues = [](HKEY key) {
        const DWORD same = 1;
        RegSetValueEx(key, "AllScreensSame", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&same), sizeof same);
    };
    // The hook looks the value up by name through Value, which opens the settings key itself, so
    // readBack records what is stored at the moment of the call.
    context.readDisplayValues = [&readBack](HKEY) { readBack = Value("AllScreensSame"); };
    context.colourPeriodLoaded = [&period](float seconds) { period = seconds; };

    LoadSettings(config, context); // reads before it writes: nothing stored yet
    EXPECT_EQ(readBack, "<missing>");
    EXPECT_EQ(period, 12.0f);
    LoadSettings(config, context);
    EXPECT_EQ(readBack, "1");
}

// A settings file the program cannot read whole is kept aside, byte for byte, before the save that every
// start makes replaces it, and the user is told once; a byte-order mark before the text is no damage.
struct DamagedFile {
    // The name becomes the last part of the test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    const char* file;
    // Takes the bytes of a file the program has just saved and returns the bytes to put in its
    // place.
    std::function<std::string(const std::string& good)> damage;
    bool readsWhole;
};

class DamagedSettingsFileTest : public SettingsTest, public ::testing::WithParamInterface<DamagedFile> {
protected:
    // One start: the settings are loaded and saved back, and the playlist is edited and saved.
    static void Start()
    {
        // New objects stand for a new process: nothing but the files and the registry carries over
        // from one call to the next.
        SettingsContext context;
        Configuration config;
        LoadSettings(config, context);
        Playlist playlist;
        playlist.Load(kPlaylistFileName);
        // The playlist is written only when it was changed, so without this edit Save would leave
        // a damaged mp3.cfg in place and the playlist cases would test nothing.
        playlist.Append("added.mp3");
        playlist.Save(kPlaylistFileName);
    }
};

// Both files are first written whole, then one of them is damaged, and two starts follow. The
// first must keep the damaged bytes under ".bad" and report it; the second meets the replacement,
// which reads whole, and must stay silent.
TEST_P(DamagedSettingsFileTest, IsKeptAsideBeforeItIsReplacedAndTheUserIsToldOnce)
{
    const DamagedFile& param = GetParam();
    ASSERT_TRUE(WriteInitialConfiguration((program / "config.cfg").string(), {"CoralReef", "KelpForest"},
                                          {"Clownfish", "Goldfish", "Betta"}, {"Betta", "Clownfish"}));
    Playlist tracks;
    tracks.Append("one.mp3");
    tracks.Append("two.ogg");
    ASSERT_TRUE(tracks.Save(kPlaylistFileName));
    const std::string damaged = param.damage(Read(program / param.file));
    Write(program / param.file, damaged);

    ::testing::internal::CaptureStderr();
    Start();
    const std::string told = ::testing::internal::GetCapturedStderr();
    const auto bad = program / (std::string(param.file) + ".bad");
    // A file that still reads whole must leave no copy and no message, and its contents must come
    // through the rewrite: three fish kinds, two scenes, and both tracks followed by the added
    // one.
    if (param.readsWhole) {
        EXPECT_FALSE(std::filesystem::exists(bad));
        EXPECT_EQ(told, "");
        Configuration config;
        EXPECT_EQ(config.LoadConfigFile("config.cfg"), SettingsFileRead::Whole);
        EXPECT_EQ(config.fishKindList.size(), 3u) << "the lists survive";
        EXPECT_EQ(config.sceneList.size(), 2u);
        Playlist playlist;
        EXPECT_EQ(playlist.Load(kPlaylistFileName), SettingsFileRead::Whole);
        EXPECT_EQ(playlist.Entries(), (std::vector<std::string>{"one.mp3", "two.ogg", "added.mp3"}));
        return;
    }
    EXPECT_EQ(Read(bad), damaged);
    EXPECT_NE(told.find(bad.string()), std::string::npos) << told;
    // One line break means one message of one line, even though a start both loads and saves the
    // file.
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_NE(Read(g_screenSaverLog.Path()).find(bad.string()), std::string::npos);

    ::testing::internal::CaptureStderr();
    Start();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "told once";
    EXPECT_EQ(Read(bad), damaged);
    // A second copy would show that the replacement was itself taken for damaged.
    EXPECT_FALSE(std::filesystem::exists(bad.string() + ".2"));
}

// A copy kept from an earlier damage is never overwritten: the next one takes the next free name.
TEST_F(SettingsTest, AnEarlierKeptCopyStaysAndTheNextTakesTheNextName)
{
    Write(program / "config.cfg.bad", "kept last week");
    // The text ends after its first record, so it cannot be read whole and has to be set aside
    // although ".bad" is already taken.
    Write(program / "config.cfg", "TXT\r\nORV_DATA_TEXT_FILE_v20\r\n#FLOAT  2.000000\r\n");
    ::testing::internal::CaptureStderr();
    SettingsContext context;
    Configuration config;
    EXPECT_TRUE(LoadSettings(config, context));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Read(program / "config.cfg.bad"), "kept last week");
    EXPECT_EQ(Read(program / "config.cfg.bad.2"), "TXT\r\nORV_DATA_TEXT_FILE_v20\r\n#FLOAT  2.000000\r\n");
    // The file now in place is the one the load saved, complete again.
    EXPECT_EQ(config.LoadConfigFile("config.cfg"), SettingsFileRead::Whole);
}

std::string WithByteOrderMark(const std::string& good)
{
    return "\xEF\xBB\xBF" + good;
}

// Six entries damage a file by cutting it short, removing a needed part, spoiling its header or
// adding a record after the end; the last two only put a byte-order mark in front and expect no
// report.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedSettingsFileTest,
    ::testing::Values(
        DamagedFile{"ConfigCutShort", "config.cfg",
                    [](const std::string& good) { return good.substr(0, 300); }, false},
        DamagedFile{"ConfigWithoutABeginLine", "config.cfg",
                    [](const std::string& good) {
                        std::string damaged = good;
                        // Removes the first begin line with its line end, eight characters, and
                        // leaves the rest of that block. The line must be there: erase throws when
                        // find returns npos.
                        damaged.erase(damaged.find("#BEGIN"), std::strlen("#BEGIN\r\n"));
                        return damaged;
                    },
                    false},
        DamagedFile{"ConfigNotADataFile", "config.cfg",
                    [](const std::string& good) { return "TXT\r\nORV_DATA" + good.substr(20); }, false},
        DamagedFile{"ConfigWithTrailingRecords", "config.cfg",
                    [](const std::string& good) { return good + "#INT  7\r\n"; }, false},
        DamagedFile{"PlaylistWithoutAQuote", "mp3.cfg",
                    [](const std::string& good) {
                        std::string damaged = good;
                        // Drops the one character after the name, so "one.mp3" keeps its opening
                        // quote and loses the closing one.
                        damaged.erase(damaged.find("one.mp3") + std::strlen("one.mp3"), 1);
                        return damaged;
                    },
                    false},
        DamagedFile{"PlaylistCutShort", "mp3.cfg",
                    [](const std::string& good) { return good.substr(0, good.find("two.ogg")); }, false},
        DamagedFile{"ConfigWithAByteOrderMark", "config.cfg", WithByteOrderMark, true},
        DamagedFile{"PlaylistWithAByteOrderMark", "mp3.cfg", WithByteOrderMark, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
