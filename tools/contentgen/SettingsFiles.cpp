/*
 * Both writers create a file in the text form, put out a fixed run of records and then judge
 * success by the file on disk. The calls pass values without names, so a value is known only by
 * its place: adding, dropping or moving a write shifts the meaning of what follows. The inner
 * block ends the life of the DataTextFile before the size is checked.
 */
#include "SettingsFiles.h"

#include <algorithm>
#include <filesystem>

#include "datafile/DataTextFile.h"

const std::array<std::array<float, 4>, 6> kWaterLightPalette = {{{0.86f, 0.95f, 1.00f, 1.0f},
                                                                 {0.78f, 0.93f, 0.96f, 1.0f},
                                                                 {0.84f, 0.97f, 0.90f, 1.0f},
                                                                 {0.94f, 0.96f, 0.88f, 1.0f},
                                                                 {0.80f, 0.88f, 1.00f, 1.0f},
                                                                 {0.90f, 0.95f, 0.98f, 1.0f}}};

namespace {

constexpr float kColourPeriod = 8.0f; // seconds from one tone to the next: slow enough to go unnoticed
constexpr float kSoundVolume = 0.5f;
constexpr float kMusicVolume = 0.5f;
constexpr char kSoundName[] = "Sound1";
constexpr int kMaxFish = 5; // most fish in the aquarium at once

// DataTextFile takes values by pointer; these wrappers give a constant or an expression an address
// for the length of the call.
void WriteFloat(DataTextFile& f, float v)
{
    f.WriteFloat(&v);
}
void WriteInt(DataTextFile& f, int v)
{
    f.WriteInt(&v);
}
void WriteBool(DataTextFile& f, bool v)
{
    f.WriteBool(&v);
}

// Passes the address of the first tone and relies on the nested arrays lying end to end: 6 rows of
// 4, 24 floats.
void WritePalette(DataTextFile& f)
{
    f.WriteFloat(kWaterLightPalette[0].data(), 6, 4);
}

// The first block holds a flag, a name and a volume, the second only a flag and a volume. Both
// settings files share this layout.
void WriteSoundBlocks(DataTextFile& f)
{
    f.WriteBegin();
    WriteBool(f, true);
    f.WriteString(kSoundName);
    WriteFloat(f, kSoundVolume);
    f.WriteEnd();
    f.WriteBegin();
    WriteBool(f, false);
    WriteFloat(f, kMusicVolume);
    f.WriteEnd();
}

// An empty file counts as a failure. The error test is needed too, because file_size returns the
// largest possible number when it fails, which is also above zero.
bool Exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::file_size(path, error) > 0 && !error;
}

} // namespace

bool WriteDefaultSettings(const std::string& path)
{
    {
        DataTextFile f;
        f.Open(path.c_str(), true, true);
        WriteFloat(f, 2.0f);
        WriteFloat(f, kColourPeriod);
        WritePalette(f);
        WriteSoundBlocks(f);
        WriteFloat(f, 0.0f); // brightness
    }
    return Exists(path);
}

bool WriteInitialConfiguration(const std::string& path, const std::vector<std::string>& scenes,
                               const std::vector<std::string>& fish,
                               const std::vector<std::string>& selection)
{
    // All 20 slots are written later, so those without a fish must hold -1.
    std::array<int, 20> kinds;
    kinds.fill(-1);
    std::vector<int> counts(fish.size(), 0);
    int fishCount = 0;
    // Unknown names take no slot, and a repeated name takes another one. With fish A, B, C and
    // selection C, X, A, C the kinds become 2, 0, 2, -1 and so on, the counts 1, 0, 2, and
    // fishCount 3.
    for (const std::string& name : selection) {
        const auto found = std::find(fish.begin(), fish.end(), name);
        if (found != fish.end() && fishCount < kMaxFish) {
            const int index = static_cast<int>(found - fish.begin());
            ++counts[static_cast<std::size_t>(index)];
            kinds[static_cast<std::size_t>(fishCount++)] = index;
        }
    }
    {
        DataTextFile f;
        f.Open(path.c_str(), true, true);
        WriteFloat(f, 2.0f);
        WriteFloat(f, kColourPeriod);
        WritePalette(f);
        WriteInt(f, 0);  // scene index
        WriteInt(f, 60); // bubble emitters: a calm scatter of streams
        WriteInt(f, static_cast<int>(fish.size()));
        for (std::size_t i = 0; i < fish.size(); ++i) {
            f.WriteBegin();
            f.WriteString(fish[i].c_str());
            WriteFloat(f, 1.0f);
            WriteInt(f, counts[i]);
            f.WriteEnd();
        }
        WriteInt(f, static_cast<int>(scenes.size()));
        for (const std::string& name : scenes) {
            f.WriteBegin();
            f.WriteString(name.c_str());
            f.WriteEnd();
        }
        WriteInt(f, kMaxFish);
        WriteInt(f, fishCount);
        f.WriteInt(kinds.data(), 20);
        WriteSoundBlocks(f);
        WriteInt(f, 0);       // bubble mode: scattered streams
        WriteFloat(f, 0.0f);  // bubble column
        WriteFloat(f, 20.0f); // bubble depth
        WriteBool(f, false);  // colour not locked
        WriteFloat(f, 0.0f);  // brightness
        f.WriteFloat(kWaterLightPalette[0].data(), 4);
        WriteBool(f, false); // no frame rate
    }
    return Exists(path);
}
