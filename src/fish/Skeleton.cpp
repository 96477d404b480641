// CSkeleton: the .ob3 reader.
#include "fish/Skeleton.h"

#include "fish/FishFileReader.h"
#include "scene/LoaderMessages.h"

namespace {

// Reads a skeleton front to back through one FishFileReader: magic, version, bone count, then
// records until the count is met, the data runs out or a record fails. Header problems are
// reported without stopping the read. Bone links are checked last, because a record may name a
// parent or child that comes later in the file.
bool ReadVector(FishFileReader& in, D3DXVECTOR3& out)
{
    std::vector<float> v;
    if (!in.ReadFloats(v) || v.size() < 3) {
        return false;
    }
    out = {v[0], v[1], v[2]};
    return true;
}

bool ReadQuat(FishFileReader& in, Quat& out)
{
    std::vector<float> v;
    if (!in.ReadFloats(v) || v.size() < 4) {
        return false;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// One bone record; false when the file does not hold it whole.
bool ReadBone(FishFileReader& in, CBone& bone)
{
    std::vector<std::int32_t> children;
    const bool whole = in.Skip() && in.ReadString(bone.name) && ReadVector(in, bone.localPosition) &&
                       ReadQuat(in, bone.localRotation) && ReadVector(in, bone.invBindTranslation) &&
                       ReadQuat(in, bone.invBindRotation) && in.ReadInt(bone.parent) &&
                       in.ReadInts(children) && in.Skip();
    if (bone.name.size() > CBone::kMaxName) {
        bone.name.resize(CBone::kMaxName);
    }
    bone.children.assign(children.begin(), children.end());
    return whole;
}

} // namespace

int CSkeleton::Load(const std::string& path)
{
    version = 0.0f;
    bones.clear();
    FishFileReader in;
    if (!in.Open(path)) {
        ReportLoaderMessage(path, kCantFindFile);
    }
    std::string text;
    in.ReadString(text);
    if (text != "OB3_") {
        ReportLoaderMessage(text, kInvalidFileFormat);
    }
    text.clear();
    in.ReadString(text);
    if (text == "Vesion_1.0") {
        version = 1.0f;
    } else {
        ReportLoaderMessage(text, kInvalidVersion);
    }
    in.Skip();
    int count = 0;
    in.ReadInt(count);
    for (int i = 0; i < count && !in.Exhausted(); ++i) {
        CBone bone;
        // A record that fails part-way is dropped, and reading ends there because the start of the
        // next record is no longer known.
        if (!ReadBone(in, bone)) {
            break;
        }
        bones.push_back(std::move(bone));
    }
    const int boneCount = static_cast<int>(bones.size());
    // With 3 bones, a parent of 3 becomes -1 and children {1, 3, -1} shrink to {1}, so the links
    // left can index bones directly.
    for (CBone& bone : bones) {
        if (bone.parent < -1 || bone.parent >= boneCount) {
            bone.parent = -1;
        }
        std::erase_if(bone.children, [boneCount](int c) { return c < 0 || c >= boneCount; });
    }
    return 0;
}
