// AmbientSound: the two looping ambient sounds, synthesised. Every sound event is laid on a circular time
// line (an event that runs past the end continues at the start) and the filters run round the loop until
// they settle, so the last sample leads into the first like any two neighbours: the loop has no click.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class AmbientKind { BubblingFilter, DeepWater };

// Interleaved 16-bit stereo samples, `seconds` long at `rate` samples per second.
std::vector<std::int16_t> MakeAmbientSound(AmbientKind kind, int rate, float seconds);
// A RIFF WAVE file of 16-bit PCM; false when it cannot be written.
bool WriteWav(const std::string& path, int rate, int channels, const std::vector<std::int16_t>& samples);
