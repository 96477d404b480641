// Sample configurations shared by the configuration tests: a record with every field away from its
// default, and config.cfg texts in the text form.
#pragma once

#include <string>

#include "config/Configuration.h"

// Every field away from its default.
inline Configuration FilledConfiguration()
{
    Configuration c;
    c.showFrameRate = true;
    c.brightness = -0.25f;
    c.heldColour = {0.5f, 0.25f, 0.125f, 1.0f};
    c.colourLocked = true;
    c.bubbleDepth = 12.5f;
    c.bubbleColumn = -0.375f;
    c.bubbleMode = 2;
    c.colourPeriod = 17.0f;
    c.soundOn = false;
    c.soundName = "Sound2";
    c.soundVolume = 0.75f;
    c.musicOn = true;
    c.musicVolume = 0.375f;
    c.maxFish = 7;
    c.fishCount = 5;
    c.fishKinds = {1, 0, 1, 2, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    c.sceneIndex = 1;
    c.bubbleCount = 42;
    for (int i = 0; i < Configuration::kCycleColours; ++i) {
        c.cycleColours[i] = {0.125f * i, 1.0f - 0.125f * i, 0.5f, 1.0f};
    }
    c.fishKindList = {
        {"Clown Fish", nullptr, 1.0f, 1}, {"Blue Tang", nullptr, 2.5f, 3}, {"Guppy", nullptr, 1.0f, 1}};
    c.sceneList = {{"Coral Reef", nullptr}, {"KelpForest", nullptr}};
    return c;
}

// The text form's records, one per line (the reader does not care about layout).
inline std::string TextFile(const std::string& records)
{
    return "TXT\nORV_DATA_TEXT_FILE_v20\n" + records;
}

// config.cfg up to and including bubble depth, version given, no lists.
inline std::string ConfigUpToBubbleDepth(const char* version)
{
    return TextFile(std::string("#FLOAT ") + version +
                    "\n#FLOAT 9.0\n#FLOAT_ARRAY_2D 6 4\n"
                    " 1 0 0 1  0 1 1 1  1 1 0 1  1 0 1 1  1 0.5 0.75 1  0 1 0 1\n"
                    "#INT 0\n#INT 80\n#INT 0\n#INT 0\n#INT 4\n#INT 0\n"
                    "#INT_ARRAY_1D 20 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n"
                    "#BEGIN\n#BOOL TAK\n#STRING \"Sound2\"\n#FLOAT 0.25\n#END\n"
                    "#BEGIN\n#BOOL TAK\n#FLOAT 0.5\n#END\n"
                    "#INT 1\n#FLOAT 2.0\n#FLOAT 30.0\n");
}
