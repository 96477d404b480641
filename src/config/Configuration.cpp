// The configuration record's defaults and its config.cfg and def.cfg layouts.
#include "config/Configuration.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "config/SafeSave.h"
#include "datafile/DataTextFile.h"
#include "datafile/DataTypes.h"
#include "platform/Files.h"

namespace {

constexpr int kBeginType = kTypeBegin + 1; // LastType() numbers are typeCode + 1
constexpr int kEndType = kTypeEnd + 1;

// The reads of one layout, each into the field it fills; a record that is not there leaves the field.
// `whole` stays true while every read finds a record of its kind (and arrays their size), so a file that is
// cut short, misses a line or holds something else is told from one that holds the layout.
struct Reader {
    DataTextFile& file;
    bool whole = true;

    void Expect(bool found) { whole = whole && found && !file.LastTagUnknown(); }
    bool FoundNumeric(int count)
    {
        return IsNumericType(file.LastType() - 1) && file.LastElementCount() == count;
    }

    void Read(bool& value)
    {
        file.ReadBool(&value, false, 1);
        Expect(FoundNumeric(1));
    }
    void Read(int& value)
    {
        file.ReadInt(&value, false, 1);
        Expect(FoundNumeric(1));
    }
    void Read(float& value)
    {
        file.ReadFloat(&value, false, 1);
        Expect(FoundNumeric(1));
    }
    void Read(std::string& value)
    {
        char text[kMaxText + 1] = {};
        file.ReadString(text, sizeof text);
        if (file.LastType() != -1) {
            value = text;
        }
        Expect(file.LastType() == kTypeString + 1 || file.LastType() == kTypeIdentifier + 1);
    }
    template <std::size_t N> void Read(std::array<float, N>& values)
    {
        file.ReadFloat(values.data(), false, static_cast<int>(N));
        Expect(FoundNumeric(static_cast<int>(N)));
    }
    template <std::size_t N> void Read(std::array<int, N>& values)
    {
        file.ReadInt(values.data(), false, static_cast<int>(N));
        Expect(FoundNumeric(static_cast<int>(N)));
    }
    void Read(std::array<Colour, Configuration::kCycleColours>& colours)
    {
        file.ReadFloat(colours[0].data(), false, Configuration::kCycleColours * 4);
        Expect(FoundNumeric(Configuration::kCycleColours * 4));
    }
    // A #BEGIN; false when the next record is something else.
    bool Begin()
    {
        file.SkipTag();
        const bool found = file.LastType() == kBeginType;
        Expect(found);
        return found;
    }
    void End()
    {
        file.SkipTag();
        Expect(file.LastType() == kEndType);
    }

    // A list: its count, then one block per entry filled by `readBlock`. The list is replaced once the
    // count is read; entries past `limit` are read and dropped. Reading stops at the first block that does
    // not open with #BEGIN, so a count larger than the file never keeps the reader going.
    template <typename Entry, typename ReadBlock> void ReadList(std::vector<Entry>& list, ReadBlock readBlock)
    {
        int count = 0;
        Read(count);
        if (file.LastType() == -1) {
            return;
        }
        Expect(count >= 0 && count <= Configuration::kMaxListEntries);
        list.clear();
        for (int i = 0; i < count && !file.AtEnd(); ++i) {
            if (!Begin()) {
                break;
            }
            Entry entry;
            readBlock(entry);
            End();
            if (list.size() < static_cast<std::size_t>(Configuration::kMaxListEntries)) {
                list.push_back(std::move(entry));
            }
        }
        Expect(list.size() == static_cast<std::size_t>(std::max(count, 0)));
    }

    // Shared by both layouts, which store these two blocks alike. The order here must match the
    // two blocks SaveConfigFile writes.
    void ReadSoundAndMusic(Configuration& c)
    {
        Begin();
        Read(c.soundOn);
        Read(c.soundName);
        Read(c.soundVolume);
        End();
        Begin();
        Read(c.musicOn);
        Read(c.musicVolume);
        End();
    }

    // What the reads found, once the layout's last record has been read.
    SettingsFileRead Result() const
    {
        return whole && file.AtEnd() ? SettingsFileRead::Whole : SettingsFileRead::NotWhole;
    }
};

// The writes of one layout, counting the records so that the written file can be checked.
struct Writer {
    DataTextFile& file;
    // One per call, however many values the record holds. SaveConfigFile compares it with
    // CountRecords, so a new kind of write must add to it too.
    int records = 0;

    void Write(bool value)
    {
        file.WriteBool(&value);
        ++records;
    }
    void Write(int value)
    {
        file.WriteInt(&value);
        ++records;
    }
    void Write(float value)
    {
        file.WriteFloat(&value);
        ++records;
    }
    void Write(const std::string& value)
    {
        file.WriteString(value.c_str());
        ++records;
    }
    void Begin()
    {
        file.WriteBegin();
        ++records;
    }
    void End()
    {
        file.WriteEnd();
        ++records;
    }
    // An n by m matrix still counts as one record: the six cycle colours (n = 6, m = 4) add 1, not
    // 24.
    void Write(const float* values, int n, int m = 1)
    {
        file.WriteFloat(values, n, m);
        ++records;
    }
    void Write(const int* values, int n)
    {
        file.WriteInt(values, n);
        ++records;
    }
};

// The number of whole records in a data file, or -1 when it cannot be read to its end.
int CountRecords(const std::string& path)
{
    DataTextFile file;
    if (file.Open(path.c_str()) != 0) {
        return -1;
    }
    int records = 0;
    for (;;) {
        int typeCode = -1;
        int n = 0;
        int m = 0;
        file.ReadRecord(typeCode, n, m);
        if (typeCode < 0) {
            break;
        }
        ++records;
    }
    // A negative type code ends the loop both at the end of the file and at a record that cannot
    // be read; AtEnd() tells the two apart. The -1 never equals a Writer's count, so such a file
    // fails the comparison.
    return file.AtEnd() ? records : -1;
}

// How a file at `realPath` reads as config.cfg.
SettingsFileRead ReadBack(const std::string& realPath)
{
    return Configuration().LoadConfigFile(realPath.c_str());
}

} // namespace

Configuration::Configuration()
{
    // Zero would be a valid index into fishKindList, so the empty slots are marked with -1.
    fishKinds.fill(-1);
    cycleColours = {{{1.0f, 0.0f, 0.0f, 1.0f},
                     {0.0f, 1.0f, 1.0f, 1.0f},
                     {1.0f, 1.0f, 0.0f, 1.0f},
                     {1.0f, 0.0f, 1.0f, 1.0f},
                     {1.0f, 0.5f, 0.75f, 1.0f},
                     {0.0f, 1.0f, 0.0f, 1.0f}}};
}

SettingsFileRead Configuration::LoadConfigFile(const char* path)
{
    if (path == nullptr) {
        return SettingsFileRead::Missing;
    }
    const std::string realPath = ResolvePath(path, PathAccess::Read);
    DataTextFile file;
    if (file.Open(realPath.c_str()) != 0) {
        return GetFileAttributes(realPath.c_str()) == INVALID_FILE_ATTRIBUTES ? SettingsFileRead::Missing
                                                                              : SettingsFileRead::NotWhole;
    }
    Reader in{file};
    in.Read(version);
    in.Read(colourPeriod);
    in.Read(cycleColours);
    in.Read(sceneIndex);
    in.Read(bubbleCount);
    in.ReadList(fishKindList, [&in](FishKind& kind) {
        in.Read(kind.name);
        in.Read(kind.carriedValue);
        in.Read(kind.count);
    });
    in.ReadList(sceneList, [&in](SceneEntry& scene) { in.Read(scene.name); });
    in.Read(maxFish);
    in.Read(fishCount);
    in.Read(fishKinds);
    in.ReadSoundAndMusic(*this);
    in.Read(bubbleMode);
    in.Read(bubbleColumn);
    in.Read(bubbleDepth);
    if (version >= kSavedVersion) {
        in.Read(colourLocked);
        in.Read(brightness);
        in.Read(heldColour);
    }
    in.Read(showFrameRate);

    KeepInRange();
    return in.Result();
}

bool Configuration::SaveConfigFile(const char* path)
{
    version = kSavedVersion;
    return SaveReplacing(path, ReadBack, [this](const std::string& temporaryPath) {
        int written = 0;
        {
            DataTextFile file;
            file.Open(temporaryPath.c_str(), true, true);
            Writer out{file};
            out.Write(version);
            out.Write(colourPeriod);
            out.Write(cycleColours[0].data(), kCycleColours, 4);
            out.Write(sceneIndex);
            out.Write(bubbleCount);
            out.Write(static_cast<int>(fishKindList.size()));
            for (const FishKind& kind : fishKindList) {
                out.Begin();
                out.Write(kind.name);
                out.Write(kind.carriedValue);
                out.Write(kind.count);
                out.End();
            }
            out.Write(static_cast<int>(sceneList.size()));
            for (const SceneEntry& scene : sceneList) {
                out.Begin();
                out.Write(scene.name);
                out.End();
            }
            out.Write(maxFish);
            out.Write(fishCount);
            out.Write(fishKinds.data(), kFishSlots);
            out.Begin();
            out.Write(soundOn);
            out.Write(soundName);
            out.Write(soundVolume);
            out.End();
            out.Begin();
            out.Write(musicOn);
            out.Write(musicVolume);
            out.End();
            out.Write(bubbleMode);
            out.Write(bubbleColumn);
            out.Write(bubbleDepth);
            out.Write(colourLocked);
            out.Write(brightness);
            out.Write(heldColour.data(), 4);
            out.Write(showFrameRate);
            written = out.records;
        }
        return CountRecords(temporaryPath) == written;
    });
}

void Configuration::LoadDefaults(const char* path)
{
    DataTextFile file;
    if (path == nullptr || file.Open(ResolvePath(path, PathAccess::Read).c_str()) != 0) {
        return;
    }
    Reader in{file};
    in.Read(version);
    in.Read(colourPeriod);
    in.Read(cycleColours);
    in.ReadSoundAndMusic(*this);
    in.Read(brightness);
    KeepFactoryValuesInRange();
}

namespace {

// A value outside its range takes the nearest end; one that is not a number takes the default.
void Keep(float& value, float low, float high, float fallback)
{
    value = std::isnan(value) ? fallback : std::clamp(value, low, high);
}

} // namespace

void Configuration::KeepFactoryValuesInRange()
{
    const Configuration defaults;
    Keep(colourPeriod, kMinColourPeriod, kMaxColourPeriod, defaults.colourPeriod);
    Keep(brightness, -1.0f, 1.0f, defaults.brightness);
    Keep(soundVolume, 0.0f, 1.0f, defaults.soundVolume);
    Keep(musicVolume, 0.0f, 1.0f, defaults.musicVolume);
    for (std::size_t c = 0; c < cycleColours.size(); ++c) {
        for (std::size_t i = 0; i < cycleColours[c].size(); ++i) {
            Keep(cycleColours[c][i], 0.0f, 1.0f, defaults.cycleColours[c][i]);
        }
    }
}

void Configuration::KeepInRange()
{
    KeepFactoryValuesInRange();
    const Configuration defaults;
    Keep(bubbleDepth, 0.0f, kMaxBubbleDepth, defaults.bubbleDepth);
    Keep(bubbleColumn, -kMaxBubbleColumn, kMaxBubbleColumn, defaults.bubbleColumn);
    for (std::size_t i = 0; i < heldColour.size(); ++i) {
        Keep(heldColour[i], 0.0f, 1.0f, defaults.heldColour[i]);
    }
    if (bubbleMode < 0 || bubbleMode >= kBubbleModes) {
        bubbleMode = defaults.bubbleMode;
    }
    bubbleCount = std::clamp(bubbleCount, 0, kMaxBubbleCount);
    maxFish = std::clamp(maxFish, 0, kFishTable);
    fishCount = std::clamp(fishCount, 0, maxFish);
    for (FishKind& kind : fishKindList) {
        kind.count = std::clamp(kind.count, 0, kFishSlots);
        if (!std::isfinite(kind.carriedValue)) {
            kind.carriedValue = FishKind{}.carriedValue;
        }
    }
}

int Configuration::FindScene(std::string_view name) const
{
    const auto sameLetters = [name](const std::string& folder) {
        return std::equal(name.begin(), name.end(), folder.begin(), folder.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    for (std::size_t i = 0; i < sceneList.size(); ++i) {
        if (sameLetters(sceneList[i].name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
