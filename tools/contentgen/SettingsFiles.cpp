#include "SettingsFiles.h"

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

void WritePalette(DataTextFile& f)
{
    f.WriteFloat(kWaterLightPalette[0].data(), 6, 4);
}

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

bool WriteInitialConfiguration(const std::string& path, const std::vector<std::string>& scenes)
{
    {
        DataTextFile f;
        f.Open(path.c_str(), true, true);
        WriteFloat(f, 2.0f);
        WriteFloat(f, kColourPeriod);
        WritePalette(f);
        WriteInt(f, 0);  // scene index
        WriteInt(f, 60); // bubble emitters: a calm scatter of streams
        WriteInt(f, 0);  // fish kinds: installed by the fish content
        WriteInt(f, static_cast<int>(scenes.size()));
        for (const std::string& name : scenes) {
            f.WriteBegin();
            f.WriteString(name.c_str());
            f.WriteEnd();
        }
        WriteInt(f, 5); // most fish at once
        WriteInt(f, 0); // fish in the aquarium
        std::array<int, 20> kinds;
        kinds.fill(-1);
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
