// Helpers of the content tests: paths into the generator's own output folder (which the program never writes
// into, unlike the program folder it is copied to), images and sounds read back.
#pragma once

#include "datafile/DataFilePath.h"

#include <cstdint>
#include <string>
#include <vector>

// Path of a file of the generated content ("data/ss/bubble.tga" ...).
std::string ContentPath(const std::string& relative);

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // top row first
    bool Empty() const { return rgba.empty(); }
    const std::uint8_t* At(int x, int y) const
    {
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)) *
                     4];
    }
};
// Any of the content's image formats (TGA, BMP, PNG), as RGBA; empty when it cannot be read.
Picture ReadPicture(const std::string& path);

struct Sound {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    std::vector<std::int16_t> samples; // interleaved
};
// A PCM RIFF WAVE file walked chunk by chunk; rate 0 when it is not one.
Sound ReadWav(const std::string& path);

std::vector<std::uint8_t> ReadBytes(const std::string& path);

// The fish kind folder names that config.cfg lists.
std::vector<std::string> ConfiguredFishKinds();
// The scene folder names that config.cfg lists.
std::vector<std::string> ConfiguredScenes();

