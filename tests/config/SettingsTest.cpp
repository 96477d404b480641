// LoadSettings and SaveSettings: the registry values "Wersja", "Path" and "MP3", the hooks for the display
// values, and config.cfg in the program folder.
#include <cstring>

#include "ConfigTestFolder.h"
#include "config/Settings.h"

namespace {

class SettingsTest : public ConfigTestFolder {
protected:
    static void SetValue(const char* name, DWORD type, const std::string& text, DWORD number = 0)
    {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        if (type == REG_DWORD) {
            RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
        } else {
            RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
        }
        RegCloseKey(key);
    }
    // The value's text ("<missing>" when absent); a DWORD as its decimal number.
    static std::string Value(const char* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return "<no key>";
        }
        char data[600] = {};
        DWORD type = REG_NONE;
        DWORD size = sizeof data;
        const LONG result = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS) {
            return "<missing>";
        }
        if (type == REG_DWORD) {
            DWORD number = 0;
            std::memcpy(&number, data, sizeof number);
            return std::to_string(number);
        }
        return data;
    }
};

TEST_F(SettingsTest, FirstStartWritesTheDefaultsAndTheKey)
{
    SettingsContext context;
    EXPECT_EQ(context.programFolder, program.string());
    Configuration config;
    EXPECT_TRUE(LoadSettings(config, context));

    EXPECT_EQ(Value("Wersja"), "1");
    EXPECT_EQ(Value("Path"), program.string());
    EXPECT_EQ(Value("MP3"), "");
    Configuration written;
    written.LoadConfigFile((program / "config.cfg").c_str());
    EXPECT_EQ(written.version, 2.0f);
    EXPECT_TRUE(written.fishKindList.empty());
    EXPECT_TRUE(written.sceneList.empty());
    EXPECT_EQ(written.colourPeriod, 5.0f);
    EXPECT_EQ(written.bubbleCount, 100);
    EXPECT_EQ(written.soundName, "Sound1");
}

// "Path" names another folder with a config.cfg of its own; only a current "Wersja" lets it be used.
TEST_F(SettingsTest, StoredPathAndMusicTextAreTakenOnlyFromCurrentSettings)
{
    const auto elsewhere = root / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    Configuration other;
    other.colourPeriod = 33.0f;
    ASSERT_TRUE(other.SaveConfigFile((elsewhere / "config.cfg").c_str()));

    struct Case {
        const char* name;
        bool storeVersion;
        DWORD version;
        bool takesStored;
    };
    for (const Case& c : {Case{"missing", false, 0, false}, Case{"zero", true, 0, false},
                          Case{"one", true, 1, true}, Case{"newer", true, 7, true}}) {
        SetRegistryFile((root / (std::string(c.name) + ".reg")).string());
        if (c.storeVersion) {
            SetValue("Wersja", REG_DWORD, "", c.version);
        }
        SetValue("Path", REG_SZ, elsewhere.string());
        SetValue("MP3", REG_SZ, "my music");
        SetCurrentDirectory(program.c_str());

        SettingsContext context;
        Configuration config;
        config.musicText = "kept";
        LoadSettings(config, context);
        EXPECT_EQ(context.programFolder, c.takesStored ? elsewhere.string() : program.string()) << c.name;
        EXPECT_EQ(config.musicText, c.takesStored ? "my music" : "kept") << c.name;
        EXPECT_EQ(config.colourPeriod, c.takesStored ? 33.0f : 5.0f) << c.name;
        EXPECT_EQ(Value("Wersja"), "1") << c.name;
    }
}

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
    SetValue("MaxFps", REG_SZ, "20");
    LoadSettings(config, context);
    EXPECT_EQ(context.frameRateCap, -1);
}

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
    context.readDisplayValues = [&readBack](HKEY) { readBack = Value("AllScreensSame"); };
    context.colourPeriodLoaded = [&period](float seconds) { period = seconds; };

    LoadSettings(config, context); // reads before it writes: nothing stored yet
    EXPECT_EQ(readBack, "<missing>");
    EXPECT_EQ(period, 12.0f);
    LoadSettings(config, context);
    EXPECT_EQ(readBack, "1");
}

} // namespace
