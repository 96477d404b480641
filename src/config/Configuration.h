// Configuration: the record of every user setting (scene, fish, light colours, brightness, bubbles, sound,
// music, frame-rate display) with the values the application starts with, and its two files: config.cfg
// (read and rewritten whole) and def.cfg (the factory values of a subset, read only). Both are typed data
// files; the records carry no names, so the reads follow the writer's order exactly.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "config/SafeSave.h"
#include "platform/WinTypes.h"

// An installed fish kind (a folder under data/fish).
struct FishKind {
    std::string name;
    // Loaded from fish.bmp and released by the settings dialog; never stored.
    HBITMAP picture = nullptr;
    // Carried through config.cfg unchanged; 1.0 for new kinds.
    float carriedValue = 1.0f;
    // How many fish of this kind are in the aquarium.
    int count = 0;
};

// An installed scene (a folder under data/akw).
struct SceneEntry {
    std::string name;
    // Loaded from mini.bmp and released by the settings dialog; never stored.
    HBITMAP picture = nullptr;
};

using Colour = std::array<float, 4>; // R, G, B, A in 0..1

class Configuration {
public:
    static constexpr int kFishSlots = 20;       // entries of fishKinds
    static constexpr int kFishTable = 10;       // fish the application can hold at once
    static constexpr int kMaxListEntries = 256; // installed fish kinds, installed scenes
    static constexpr int kCycleColours = 6;
    static constexpr float kSavedVersion = 2.0f;
    // The ranges the loads keep the values in (the settings dialog's sliders span the same; the bubble
    // column slider shows value x 60 + 50, so its ends stand for +-50/60).
    static constexpr float kMinColourPeriod = 1.0f;
    static constexpr float kMaxColourPeriod = 60.0f;
    static constexpr float kMaxBubbleColumn = 50.0f / 60.0f;
    // The bubbles are drawn out to 200 units; the bubble system makes at most this many emitters per mode.
    static constexpr float kMaxBubbleDepth = 200.0f;
    static constexpr int kMaxBubbleCount = 16384;
    static constexpr int kBubbleModes = 3;

    Configuration();

    // Reads the config.cfg layout from `path` (either data file form). A missing or unreadable file
    // changes nothing; a file that ends early leaves the fields it did not reach as they were. The fish
    // kind and scene lists are replaced by the file's (at most kMaxListEntries each; further blocks are
    // read past). Every number is kept in its range (see KeepInRange); sceneIndex and the fishKinds entries
    // are kept as stored, so users check them against the lists (empty at a first start).
    // Returns what was found; a file that is there but not read whole is kept aside by the next save.
    SettingsFileRead LoadConfigFile(const char* path);
    // Sets version to 2.0 and writes the config.cfg layout to `path` in the text form. The file is
    // replaced only once the whole new content is on disk: on any failure the previous file stays as it was
    // and false is returned. Where the program folder is read-only the file goes to the user folder.
    bool SaveConfigFile(const char* path);
    // Reads the def.cfg layout: version, colour period, cycle colours, the sound and music settings and
    // brightness, each kept in its range. Nothing else changes; a missing file changes nothing.
    void LoadDefaults(const char* path);
    // Brings every number into the range it has a meaning in, so that no file can make the program compute
    // with a value out of it: colour period 1..60 s, brightness -1..1, volumes and colour components 0..1,
    // bubble depth 0..kMaxBubbleDepth, bubble column within the slider's span, bubble mode 0..2 (else 0),
    // bubble count 0..kMaxBubbleCount, maxFish 0..kFishTable, fishCount 0..maxFish, each kind's count
    // 0..kFishSlots. A value that is not a number takes the default; so does a carried value that is not
    // finite.
    void KeepInRange();
    // The index in sceneList of the scene folder `name`, whose letter case does not matter (as with every
    // content path); -1 when no such scene is installed.
    int FindScene(std::string_view name) const;

    bool showFrameRate = false;
    float brightness = 0.0f; // -1..1
    Colour heldColour{0.0f, 0.0f, 0.0f, 0.0f};
    bool colourLocked = false;
    float bubbleDepth = 20.0f;
    float bubbleColumn = 0.0f;
    int bubbleMode = 0;
    float version = 1.0f;
    float colourPeriod = 5.0f; // seconds, 1..60
    bool soundOn = true;
    std::string soundName = "Sound1"; // data/sound/<soundName>.wav
    float soundVolume = 0.5f;
    bool musicOn = false;
    std::string musicText; // the registry value "MP3", kept unchanged
    float musicVolume = 0.0f;
    int maxFish = 5;
    int fishCount = 0;
    // For each fish in the aquarium, in order, its index in fishKindList; -1 from fishCount on.
    std::array<int, kFishSlots> fishKinds{};
    int sceneIndex = 0;
    int bubbleCount = 100;
    std::array<Colour, kCycleColours> cycleColours{};
    std::vector<FishKind> fishKindList;
    std::vector<SceneEntry> sceneList;

private:
    // KeepInRange for what def.cfg holds.
    void KeepFactoryValuesInRange();
};
