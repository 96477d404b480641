// The configuration record's files: config.cfg round trips, older and shorter files, the factory values of
// def.cfg, the generator's files, and saves that fail or die midway.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

#include "ConfigSamples.h"
#include "ConfigTestFolder.h"
#include "SettingsFiles.h"
#include "config/Configuration.h"
#include "config/Playlist.h"
#include "datafile/DataTextFile.h"
#include "datafile/DataTypes.h"

namespace {

// Checks that Configuration survives its files: each test puts a config.cfg or def.cfg into the
// fixture's program folder, loads it by its bare name and compares the fields. The files come from
// the record's own save, from the content generator's writers, or from text records laid out by
// hand in the order the loader reads them. The parameterised tests save a record holding a marker
// number, copy the file record by record into the binary form with the marker exchanged for a bad
// value, and expect the load to repair it. The bare names work because the fixture makes the
// program folder current first.
class ConfigurationTest : public ConfigTestFolder {};

// Compares two records field by field, so a failure names the field that differs. List entries are
// compared by their named values only; the pointer that FilledConfiguration sets to null is left
// out. A field added to Configuration goes unnoticed by the tests until it is compared here too.
void ExpectSameFields(const Configuration& a, const Configuration& b)
{
    EXPECT_EQ(a.showFrameRate, b.showFrameRate);
    EXPECT_EQ(a.brightness, b.brightness);
    EXPECT_EQ(a.heldColour, b.heldColour);
    EXPECT_EQ(a.colourLocked, b.colourLocked);
    EXPECT_EQ(a.bubbleDepth, b.bubbleDepth);
    EXPECT_EQ(a.bubbleColumn, b.bubbleColumn);
    EXPECT_EQ(a.bubbleMode, b.bubbleMode);
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.colourPeriod, b.colourPeriod);
    EXPECT_EQ(a.soundOn, b.soundOn);
    EXPECT_EQ(a.soundName, b.soundName);
    EXPECT_EQ(a.soundVolume, b.soundVolume);
    EXPECT_EQ(a.musicOn, b.musicOn);
    EXPECT_EQ(a.musicVolume, b.musicVolume);
    EXPECT_EQ(a.maxFish, b.maxFish);
    EXPECT_EQ(a.fishCount, b.fishCount);
    EXPECT_EQ(a.fishKinds, b.fishKinds);
    EXPECT_EQ(a.sceneIndex, b.sceneIndex);
    EXPECT_EQ(a.bubbleCount, b.bubbleCount);
    EXPECT_EQ(a.cycleColours, b.cycleColours);
    // The sizes are asserted because the loop indexes both lists by the length of the first. A
    // failed assertion leaves only this helper; the calling test runs on.
    ASSERT_EQ(a.fishKindList.size(), b.fishKindList.size());
    for (std::size_t i = 0; i < a.fishKindList.size(); ++i) {
        EXPECT_EQ(a.fishKindList[i].name, b.fishKindList[i].name);
        EXPECT_EQ(a.fishKindList[i].carriedValue, b.fishKindList[i].carriedValue);
        EXPECT_EQ(a.fishKindList[i].count, b.fishKindList[i].count);
    }
    ASSERT_EQ(a.sceneList.size(), b.sceneList.size());
    for (std::size_t i = 0; i < a.sceneList.size(); ++i) {
        EXPECT_EQ(a.sceneList[i].name, b.sceneList[i].name);
    }
}

TEST_F(ConfigurationTest, SaveThenLoadGivesBackEveryFieldWithUnderscoresForSpaces)
{
    Configuration saved = FilledConfiguration();
    ASSERT_TRUE(saved.SaveConfigFile("config.cfg"));
    // FilledConfiguration does not set the version, so this pins what the record holds after a
    // save; the comparison below then expects the same number back from the file.
    EXPECT_EQ(saved.version, 2.0f);

    Configuration loaded;
    loaded.LoadConfigFile("config.cfg");
    // Only names with a space differ after the round trip: "Clown Fish" returns as "Clown_Fish",
    // while "Guppy" and "KelpForest" return unchanged and need no correction here.
    Configuration expected = saved;
    expected.fishKindList[0].name = "Clown_Fish";
    expected.fishKindList[1].name = "Blue_Tang";
    expected.sceneList[0].name = "Coral_Reef";
    ExpectSameFields(loaded, expected);
    EXPECT_EQ(OtherFiles(program, "config.cfg"), 0); // no temporary file stays behind
}

TEST_F(ConfigurationTest, ReadsTheFilesTheContentGeneratorWrites)
{
    // The lists are the scenes, the fish kinds and the fish in the tank. The loaded fish are
    // indices into the kinds: "Betta" is kind 2 and "Clownfish" kind 0, so fishKinds starts 2, 0
    // and then -1 for an unused place. Each kind's count follows from the same list: 1 for Betta,
    // 0 for Goldfish.
    ASSERT_TRUE(WriteInitialConfiguration((program / "config.cfg").string(), {"CoralReef", "KelpForest"},
                                          {"Clownfish", "Goldfish", "Betta"}, {"Betta", "Clownfish"}));
    ASSERT_TRUE(WriteDefaultSettings((program / "def.cfg").string()));

    Configuration c;
    c.LoadConfigFile("config.cfg");
    EXPECT_EQ(c.version, 2.0f);
    ASSERT_EQ(c.sceneList.size(), 2u);
    EXPECT_EQ(c.sceneList[1].name, "KelpForest");
    ASSERT_EQ(c.fishKindList.size(), 3u);
    EXPECT_EQ(c.fishKindList[2].name, "Betta");
    EXPECT_EQ(c.fishKindList[2].count, 1);
    EXPECT_EQ(c.fishKindList[1].count, 0);
    EXPECT_EQ(c.fishCount, 2);
    EXPECT_EQ(c.fishKinds[0], 2);
    EXPECT_EQ(c.fishKinds[1], 0);
    EXPECT_EQ(c.fishKinds[2], -1);
    EXPECT_EQ(c.bubbleCount, 60);
    EXPECT_EQ(c.maxFish, 5);
    EXPECT_EQ(c.soundName, "Sound1");
    EXPECT_EQ(c.bubbleDepth, 20.0f);
    EXPECT_EQ(c.heldColour, kWaterLightPalette[0]);
    EXPECT_FALSE(c.showFrameRate);
    for (int i = 0; i < Configuration::kCycleColours; ++i) {
        EXPECT_EQ(c.cycleColours[i], kWaterLightPalette[i]) << i;
    }

    // The generator writes the two files through separate functions, so the settings they share
    // have to agree. A fresh record takes them from def.cfg and is held against the one loaded
    // from config.cfg.
    Configuration d;
    d.LoadDefaults("def.cfg");
    EXPECT_EQ(d.colourPeriod, c.colourPeriod);
    EXPECT_EQ(d.musicVolume, c.musicVolume);
    EXPECT_EQ(d.cycleColours, c.cycleColours);
}

TEST_F(ConfigurationTest, VersionOneFileReadsItsLastRecordIntoShowFrameRate)
{
    // The sample text stops at bubble depth, so the added boolean is the next record. TAK reads as
    // true and NIE as false.
    Write(program / "config.cfg", ConfigUpToBubbleDepth("1.0") + "#BOOL TAK\n");
    Configuration c;
    // A version 1.0 file has no records for these three fields. They get recognisable values
    // before the load, so one that was reset or filled from the wrong record would show.
    c.colourLocked = true;
    c.brightness = 0.5f;
    c.heldColour = {0.25f, 0.5f, 0.75f, 1.0f};
    c.LoadConfigFile("config.cfg");

    EXPECT_EQ(c.version, 1.0f);
    EXPECT_TRUE(c.showFrameRate);
    EXPECT_TRUE(c.colourLocked);
    EXPECT_EQ(c.brightness, 0.5f);
    EXPECT_EQ(c.heldColour, (Colour{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(c.bubbleDepth, 30.0f);
    EXPECT_EQ(c.soundName, "Sound2");
    EXPECT_EQ(c.maxFish, 4);
}

TEST_F(ConfigurationTest, MissingOrShortFilesLeaveWhatTheyDoNotReach)
{
    Configuration missing;
    missing.LoadConfigFile("config.cfg");
    ExpectSameFields(missing, Configuration());

    // Ends after bubble depth in a version 2.0 file: the last four fields keep their values.
    Write(program / "config.cfg", ConfigUpToBubbleDepth("2.0"));
    // Starting from the filled record tells the two outcomes apart: depth 12.5 becomes the file's
    // 30 and mode 2 becomes 1, while brightness stays at -0.25 because the file ends before it.
    Configuration c = FilledConfiguration();
    c.LoadConfigFile("config.cfg");
    EXPECT_EQ(c.bubbleDepth, 30.0f);
    EXPECT_EQ(c.bubbleMode, 1);
    EXPECT_TRUE(c.fishKindList.empty()); // the lists were in the file, empty
    EXPECT_TRUE(c.colourLocked);
    EXPECT_EQ(c.brightness, -0.25f);
    EXPECT_TRUE(c.showFrameRate);
}

TEST_F(ConfigurationTest, ListsKeepTheirFirst256EntriesAndFishStayWithinTheTable)
{
    // The records ahead of the lists: version, colour period, the 6 by 4 colour table with its 24
    // numbers, and two integers.
    std::string head = "#FLOAT 2.0\n#FLOAT 5.0\n#FLOAT_ARRAY_2D 6 4";
    for (int i = 0; i < 24; ++i) {
        head += " 1";
    }
    head += "\n#INT 0\n#INT 100\n";
    // 300 kinds are 44 more than the list keeps. Their blocks must still be consumed, or the scene
    // count that follows would be looked for inside a kind's block.
    std::string kinds = "#INT 300\n";
    for (int i = 0; i < 300; ++i) {
        kinds += "#BEGIN\n#STRING \"Kind" + std::to_string(i) + "\"\n#FLOAT 1.0\n#INT 0\n#END\n";
    }
    Write(program / "config.cfg",
          TextFile(head + kinds + "#INT 1\n#BEGIN\n#STRING \"Reef\"\n#END\n#INT 50\n#INT 40\n"));
    Configuration c;
    c.LoadConfigFile("config.cfg");
    ASSERT_EQ(c.fishKindList.size(), 256u);
    EXPECT_EQ(c.fishKindList[255].name, "Kind255");
    ASSERT_EQ(c.sceneList.size(), 1u); // the blocks past 256 were read past, in step
    // The file gives 50 and 40 for these two, and both are expected to come out as the table's
    // size.
    EXPECT_EQ(c.maxFish, Configuration::kFishTable);
    EXPECT_EQ(c.fishCount, Configuration::kFishTable);

    // A count far beyond the blocks the file holds ends with the file.
    Write(program / "config.cfg",
          TextFile(head + "#INT 0\n#INT 2000000000\n#BEGIN\n#STRING \"Only\"\n#END\n"));
    // The same record is loaded again, so the lists must be replaced and not added to: the 256
    // kinds give way to none, and "Reef" to "Only".
    c.LoadConfigFile("config.cfg");
    ASSERT_EQ(c.sceneList.size(), 1u);
    EXPECT_EQ(c.sceneList[0].name, "Only");
    EXPECT_TRUE(c.fishKindList.empty());
}

TEST_F(ConfigurationTest, LoadDefaultsChangesOnlyItsSubset)
{
    // The order in def.cfg is version, colour period, colour table, sound block, music block and
    // brightness.
    Write(program / "def.cfg", TextFile("#FLOAT 2.0\n#FLOAT 11.0\n#FLOAT_ARRAY_2D 6 4"
                                        " 0 0 1 1  0 0 1 1  0 0 1 1  0 0 1 1  0 0 1 1  0 0 1 1\n"
                                        "#BEGIN\n#BOOL NIE\n#STRING \"Waves\"\n#FLOAT 0.125\n#END\n"
                                        "#BEGIN\n#BOOL NIE\n#FLOAT 0.625\n#END\n#FLOAT 0.375\n"));
    const Configuration before = FilledConfiguration();
    Configuration c = before;
    c.LoadDefaults("def.cfg");

    EXPECT_EQ(c.colourPeriod, 11.0f);
    EXPECT_EQ(c.cycleColours[5], (Colour{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(c.soundOn);
    EXPECT_EQ(c.soundName, "Waves");
    EXPECT_EQ(c.soundVolume, 0.125f);
    EXPECT_FALSE(c.musicOn);
    EXPECT_EQ(c.musicVolume, 0.625f);
    EXPECT_EQ(c.brightness, 0.375f);

    // Puts the old values back into the fields def.cfg may change, after which the whole record
    // must equal the earlier one. A field newly read by LoadDefaults has to be restored here as
    // well.
    Configuration kept = c;
    kept.version = before.version; // def.cfg carries one too
    kept.colourPeriod = before.colourPeriod;
    kept.cycleColours = before.cycleColours;
    kept.soundOn = before.soundOn;
    kept.soundName = before.soundName;
    kept.soundVolume = before.soundVolume;
    kept.musicOn = before.musicOn;
    kept.musicVolume = before.musicVolume;
    kept.brightness = before.brightness;
    ExpectSameFields(kept, before); // fish, scenes, bubbles, frame rate, held colour as they were

    Configuration untouched = before;
    untouched.LoadDefaults("missing.cfg");
    ExpectSameFields(untouched, before);
}

// Numbers out of their range (which the binary form, unlike the text form, can also hold as NaN) are brought
// into it as the file is read: no volume below 0 or above 1, no depth that overflows what is computed from
// it.
struct OutOfRange {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::function<void(Configuration&)> mark; // sets the field under test to a marker value
    // Reads the field back as a float, so that integer and float fields fit one table.
    std::function<float(const Configuration&)> field;
    float stored; // what the file holds in place of the marker
    float expected;
};

// The marker must match no other value in FilledConfiguration, since every match in the file is
// replaced. 4321 is exact as a float, so it can be found again by equality after passing through
// the text file. This also relies on the save writing the number as it stands: values are brought
// into range on reading.
constexpr float kFloatMarker = 4321.0f;
constexpr int kIntMarker = 4321;

// config.cfg in the binary form, written from `c` with every value equal to a marker replaced by `stored`.
void WriteBinaryWith(const Configuration& c, float stored)
{
    Configuration copy = c;
    ASSERT_TRUE(copy.SaveConfigFile("text.cfg"));
    DataTextFile in;
    ASSERT_EQ(in.Open("text.cfg"), 0);
    DataTextFile out;
    out.Open("config.cfg", true, false);
    // Each record is copied with its type code and dimensions, so the binary file keeps the order
    // the loader expects. The code is reset to -1 on each pass, and a negative one after the read
    // ends the copy.
    for (;;) {
        int typeCode = -1;
        int n = 0;
        int m = 0;
        DataValuePtr value = in.ReadRecord(typeCode, n, m);
        if (typeCode < 0) {
            break;
        }
        // The remainder by 3 gives the record's shape: 0 is a single value, 1 a row of n, 2 a
        // table of n by m. The 6 by 4 colour table thus has 24 values to search, the row of fish
        // kinds 20.
        const int count = typeCode % 3 == 0 ? 1 : (typeCode % 3 == 1 ? n : n * m);
        // Codes from kTypeString upwards are kept from the numeric casts and copied unchanged.
        if (ElementTypeOf(typeCode) == kTypeFloat && typeCode < kTypeString) {
            auto* values = static_cast<float*>(value.get());
            std::replace(values, values + count, kFloatMarker, stored);
        } else if (ElementTypeOf(typeCode) == kTypeInt && typeCode < kTypeString) {
            auto* values = static_cast<std::int32_t*>(value.get());
            std::replace(values, values + count, kIntMarker, static_cast<std::int32_t>(stored));
        }
        out.WriteRecord(typeCode, value.get(), n, m);
    }
}

class OutOfRangeTest : public ConfigTestFolder, public ::testing::WithParamInterface<OutOfRange> {};

TEST_P(OutOfRangeTest, IsBroughtIntoRangeAsItIsRead)
{
    const OutOfRange& param = GetParam();
    Configuration marked = FilledConfiguration();
    param.mark(marked);
    WriteBinaryWith(marked, param.stored);

    Configuration loaded;
    // A value out of range does not count as a failed read; the file is still reported as read
    // whole.
    EXPECT_EQ(loaded.LoadConfigFile("config.cfg"), SettingsFileRead::Whole);
    EXPECT_EQ(param.field(loaded), param.expected);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Expands to two lambdas separated by a comma, which fill mark and field in that order. The
// argument is pasted after "c.", so an element such as heldColour[1] works too.
#define AQ_FLOAT_FIELD(member)                                                                               \
    [](Configuration& c) { c.member = kFloatMarker; },                                                       \
        [](const Configuration& c) { return static_cast<float>(c.member); }
// The integer twin sets the integer marker, because WriteBinaryWith searches integer records for
// that one.
#define AQ_INT_FIELD(member)                                                                                 \
    [](Configuration& c) { c.member = kIntMarker; },                                                         \
        [](const Configuration& c) { return static_cast<float>(c.member); }

// Each row ends with the stored value and the expected one. Numbers and infinities normally move
// to the nearer bound, as a colour period of 0 becomes 1 and an infinite one 60. An unknown bubble
// mode is different: 7 becomes 0. Rows that index a list, such as fishKindList[1], need
// FilledConfiguration to hold that entry.
INSTANTIATE_TEST_SUITE_P(
    Values, OutOfRangeTest,
    ::testing::Values(
        OutOfRange{"SoundVolumeNegative", AQ_FLOAT_FIELD(soundVolume), -0.5f, 0.0f},
        OutOfRange{"SoundVolumeNaN", AQ_FLOAT_FIELD(soundVolume), kNaN, 0.5f},
        OutOfRange{"SoundVolumeHuge", AQ_FLOAT_FIELD(soundVolume), 1e30f, 1.0f},
        OutOfRange{"SoundVolumeMinusInfinity", AQ_FLOAT_FIELD(soundVolume), -kInfinity, 0.0f},
        OutOfRange{"MusicVolumeNaN", AQ_FLOAT_FIELD(musicVolume), kNaN, 0.0f},
        OutOfRange{"MusicVolumeMinusHuge", AQ_FLOAT_FIELD(musicVolume), -1e30f, 0.0f},
        OutOfRange{"BubbleDepthHuge", AQ_FLOAT_FIELD(bubbleDepth), 1e9f, Configuration::kMaxBubbleDepth},
        OutOfRange{"BubbleDepthNaN", AQ_FLOAT_FIELD(bubbleDepth), kNaN, 20.0f},
        OutOfRange{"BubbleDepthNegative", AQ_FLOAT_FIELD(bubbleDepth), -5.0f, 0.0f},
        OutOfRange{"BubbleColumnHuge", AQ_FLOAT_FIELD(bubbleColumn), 1e30f, Configuration::kMaxBubbleColumn},
        OutOfRange{"BubbleColumnNaN", AQ_FLOAT_FIELD(bubbleColumn), kNaN, 0.0f},
        OutOfRange{"ColourPeriodZero", AQ_FLOAT_FIELD(colourPeriod), 0.0f, 1.0f},
        OutOfRange{"ColourPeriodNaN", AQ_FLOAT_FIELD(colourPeriod), kNaN, 5.0f},
        OutOfRange{"ColourPeriodInfinite", AQ_FLOAT_FIELD(colourPeriod), kInfinity, 60.0f},
        OutOfRange{"BrightnessLow", AQ_FLOAT_FIELD(brightness), -7.0f, -1.0f},
        OutOfRange{"BrightnessNaN", AQ_FLOAT_FIELD(brightness), kNaN, 0.0f},
        OutOfRange{"HeldColourAboveOne", AQ_FLOAT_FIELD(heldColour[1]), 2.0f, 1.0f},
        OutOfRange{"HeldColourNaN", AQ_FLOAT_FIELD(heldColour[2]), kNaN, 0.0f},
        OutOfRange{"CycleColourNegative", AQ_FLOAT_FIELD(cycleColours[3][0]), -1.0f, 0.0f},
        OutOfRange{"CycleColourNaN", AQ_FLOAT_FIELD(cycleColours[4][2]), kNaN, 0.75f},
        OutOfRange{"CarriedValueNaN", AQ_FLOAT_FIELD(fishKindList[1].carriedValue), kNaN, 1.0f},
        OutOfRange{"BubbleModeUnknown", AQ_INT_FIELD(bubbleMode), 7.0f, 0.0f},
        OutOfRange{"BubbleCountHuge", AQ_INT_FIELD(bubbleCount), 2e9f, Configuration::kMaxBubbleCount},
        OutOfRange{"BubbleCountNegative", AQ_INT_FIELD(bubbleCount), -5.0f, 0.0f},
        OutOfRange{"KindCountHuge", AQ_INT_FIELD(fishKindList[0].count), 2e9f, Configuration::kFishSlots}),
    [](const auto& info) { return std::string(info.param.name); });

#undef AQ_FLOAT_FIELD
#undef AQ_INT_FIELD

// def.cfg is kept in range the same way.
TEST_F(ConfigurationTest, DefaultsAreBroughtIntoRangeToo)
{
    // One number in each group lies outside its range: period 1000 comes back as 60, the first
    // colour's 9 as 1, the volumes -3 and 1e30 as 0 and 1, and brightness 5 as 1.
    Write(program / "def.cfg", TextFile("#FLOAT 2.0\n#FLOAT 1000.0\n#FLOAT_ARRAY_2D 6 4"
                                        " 9 0 1 1  0 0 1 1  0 0 1 1  0 0 1 1  0 0 1 1  0 0 1 1\n"
                                        "#BEGIN\n#BOOL NIE\n#STRING \"Waves\"\n#FLOAT -3\n#END\n"
                                        "#BEGIN\n#BOOL NIE\n#FLOAT 1e30\n#END\n#FLOAT 5\n"));
    Configuration c;
    c.LoadDefaults("def.cfg");
    EXPECT_EQ(c.colourPeriod, 60.0f);
    EXPECT_EQ(c.cycleColours[0][0], 1.0f);
    EXPECT_EQ(c.soundVolume, 0.0f);
    EXPECT_EQ(c.musicVolume, 1.0f);
    EXPECT_EQ(c.brightness, 1.0f);
}

} // namespace
