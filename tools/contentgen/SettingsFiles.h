// SettingsFiles: the factory values (def.cfg) and the first configuration (config.cfg) of the content pack,
// written through DataTextFile in the text form with the records in the order the configuration loader
// reads them.
#pragma once

#include <array>
#include <string>
#include <vector>

// Six gentle tones of light through water. The light colour multiplies the whole tank, so each stays close
// to white; the cycle drifts between cool blue, aqua, sea green and a little sunlit warmth.
extern const std::array<std::array<float, 4>, 6> kWaterLightPalette;

bool WriteDefaultSettings(const std::string& path);
// config.cfg listing `scenes` (the first selected) and the fish kinds `fish`, with one fish of each kind
// named in `selection` in the aquarium (in that order).
bool WriteInitialConfiguration(const std::string& path, const std::vector<std::string>& scenes,
                               const std::vector<std::string>& fish,
                               const std::vector<std::string>& selection);
