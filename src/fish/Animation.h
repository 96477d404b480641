// A fish animation (a .oa3 file): key-frame tracks of bone-local positions and rotations, one cycle long.
#pragma once

#include <string>
#include <vector>

#include "fish/FishMath.h"

struct CKey {
    float time = 0.0f; // seconds
    D3DXVECTOR3 position;
    Quat rotation;
};

struct CTrack {
    int bone = 0;           // bone number in the skeleton the animation plays on (checked when played)
    std::vector<CKey> keys; // ascending time
};

// The transform of a track at time t: the first key before it, the last key at or after the last key's
// time, otherwise lerp / slerp between the two keys around t. A track without keys gives the rest values
// (zero position, identity rotation); callers skip such tracks.
CKey SampleTrack(const CTrack& track, float t);

class CAnimation {
public:
    // Reads the file; magic and version are not checked and nothing is reported. Always 0. A missing file
    // leaves duration 0 and no tracks; a file that ends early keeps the tracks and keys read whole.
    int Load(const std::string& path);

    float duration = 0.0f; // seconds per cycle
    std::vector<CTrack> tracks;
};
