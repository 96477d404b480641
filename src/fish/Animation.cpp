// CAnimation: the .oa3 reader and track sampling.
#include "fish/Animation.h"

#include "fish/FishFileReader.h"

namespace {

// Reads key-frame tracks from a record file and samples them by time. Load calls ReadTrack for
// each track, which calls ReadKey for each key; a false result travels back up and ends the
// loading, while keys read whole stay. SampleTrack works on the loaded keys alone and relies on
// their ascending time.
bool ReadKey(FishFileReader& in, CKey& key)
{
    std::vector<float> p;
    std::vector<float> r;
    if (!(in.Skip() && in.ReadFloat(key.time) && in.ReadFloats(p) && in.ReadFloats(r) && in.Skip()) ||
        p.size() < 3 || r.size() < 4) {
        return false;
    }
    key.position = {p[0], p[1], p[2]};
    key.rotation = {r[0], r[1], r[2], r[3]};
    return true;
}

// One track record; false when the file does not hold it whole (the keys read whole stay).
bool ReadTrack(FishFileReader& in, CTrack& track)
{
    int keyCount = 0;
    if (!(in.Skip() && in.ReadInt(track.bone) && in.ReadInt(keyCount))) {
        return false;
    }
    for (int k = 0; k < keyCount; ++k) {
        CKey key;
        if (!ReadKey(in, key)) {
            return false;
        }
        track.keys.push_back(key);
    }
    return in.Skip();
}

} // namespace

CKey SampleTrack(const CTrack& track, float t)
{
    const std::vector<CKey>& keys = track.keys;
    if (keys.empty()) {
        return CKey{};
    }
    std::size_t i = 0;
    while (i < keys.size() && keys[i].time <= t) {
        ++i;
    }
    if (i == 0) {
        return keys.front();
    }
    if (i == keys.size()) {
        return keys.back();
    }
    const CKey& a = keys[i - 1];
    const CKey& b = keys[i];
    // The scan leaves a.time <= t < b.time, so the divisor is above zero even where two keys share
    // a time. Keys at 1 and 3 with t = 1.5 give f = 0.25.
    const float f = (t - a.time) / (b.time - a.time);
    return CKey{t, Lerp(a.position, b.position, f), Slerp(a.rotation, b.rotation, f)};
}

int CAnimation::Load(const std::string& path)
{
    duration = 0.0f;
    tracks.clear();
    FishFileReader in;
    in.Open(path);
    std::string text;
    in.ReadString(text);
    in.ReadString(text);
    in.ReadFloat(duration);
    int trackCount = 0;
    in.ReadInt(trackCount);
    for (int i = 0; i < trackCount && !in.Exhausted(); ++i) {
        CTrack track;
        const bool whole = ReadTrack(in, track);
        // A whole track is kept even without keys; a broken one only if some key was read.
        if (!track.keys.empty() || whole) {
            tracks.push_back(std::move(track));
        }
        if (!whole) {
            break;
        }
    }
    return 0;
}
