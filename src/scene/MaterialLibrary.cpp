// MaterialLibrary: reading .Material files and their animation files, finding materials, registering
// their Basemap textures.
#include "scene/MaterialLibrary.h"

#include "common/Globals.h"
#include "scene/ContentProblems.h"
#include "scene/SceneFileReader.h"
#include "scene/TextureSet.h"

// Reads material files into one growing list and later turns their image names into texture ids.
// Load opens a file and has ReadMaterial take one material at a time, which in turn calls ReadMap
// for each map and ReadAnimation for the key file it may name. Values are taken by position, so
// the order of the reads is the file format. LoadTextures works on the materials loaded so far and
// needs a current texture set, since without one the ids become -1.
std::string JoinContentPath(const std::optional<std::string>& folder, const std::string& file)
{
    if (!folder || folder->empty()) {
        return file;
    }
    if (folder->back() == '\\') {
        return *folder + file;
    }
    return *folder + "\\" + file;
}

MaterialLibrary* CurrentMaterialLibrary()
{
    return g_globals.materials;
}

int MaterialLibrary::Load(const std::string& name, const std::optional<std::string>& folder)
{
    SceneFileReader in;
    const std::string path = JoinContentPath(folder, name + ".Material");
    if (const auto known = filesRead_.find(path); known != filesRead_.end()) {
        // Version() answers for the file named last, even when its materials are already in the
        // list.
        version_ = known->second;
        return 0;
    }
    const bool opened = in.Open(path); // a file that does not open reads as empty
    // Must come before the materials, because ReadMaterial tests version_. A failed read leaves
    // the version of the previous file in place.
    in.ReadInt(version_);
    int count = 0;
    in.ReadInt(count);
    for (int i = 0; i < count; ++i) {
        Material m;
        if (!ReadMaterial(in, m, path)) {
            break; // the file ends before its count
        }
        // A deque does not move its elements when it grows at the end, so pointers that Find gave
        // out earlier stay valid.
        materials_.push_back(std::move(m));
    }
    // A file that did not open is not remembered, so the next Load of it tries again.
    if (opened) {
        filesRead_.emplace(path, version_);
    }
    return 0;
}

bool MaterialLibrary::ReadMaterial(SceneFileReader& in, Material& m, const std::string& path) const
{
    // The opening record alone decides the result; a later read that fails leaves the default of
    // its field and reading goes on.
    if (!in.Skip()) {
        return false;
    }
    in.ReadString(m.label);
    in.ReadString(m.name);
    in.ReadInt(m.value1);
    in.ReadBool(m.flag1);
    in.ReadInt(m.value2);
    in.ReadFloat(m.value3);
    in.ReadFloat(m.value4);
    in.ReadFloat(m.value5);
    in.ReadBool(m.flag2);
    in.ReadBool(m.blendedPass);
    in.ReadFloat(m.value6);
    in.ReadFloat(m.value7);
    in.ReadBool(m.flag3);
    in.ReadBool(m.flag4);
    in.ReadBool(m.sortedFaces);
    for (auto& colour : m.colours) {
        in.ReadFloats(colour.data(), 4);
    }
    in.ReadInt(m.value8);
    in.ReadInt(m.value9);
    // The maps stand in the order of MapSlot, Basemap first.
    for (MaterialMap& map : m.maps) {
        ReadMap(in, map, path);
    }
    // Files of version 1 or lower have no animation name here; reading one would take the closing
    // record instead.
    if (version_ > 1) {
        std::string animation;
        in.ReadString(animation);
        // A name of one or two characters counts as no animation, just like an empty one, and is
        // not checked or reported.
        if (animation.size() > 2 && AcceptContentPath(animation, path)) {
            ReadAnimation(animation, m);
        }
    }
    in.Skip();
    return true;
}

void MaterialLibrary::ReadMap(SceneFileReader& in, MaterialMap& map, const std::string& path) const
{
    std::string label;
    in.Skip();
    in.ReadString(label);
    in.ReadBool(map.present);
    if (map.present) {
        in.ReadString(map.file);
        // An image outside the content folder is refused: the map keeps its place in the vertex layout
        // but gets no texture.
        if (!AcceptContentPath(map.file, path)) {
            map.file.clear();
        } else if (path_) {
            map.file = *path_ + "\\" + map.file;
        }
        // A matrix record with fewer than 16 values leaves the rest at zero.
        map.matrix.fill(0.0f);
        in.ReadFloats(map.matrix.data(), static_cast<int>(map.matrix.size()));
        in.ReadBool(map.flagA);
        in.ReadBool(map.flagB);
        in.ReadInt(map.state);
        in.ReadBool(map.hasSecond);
        if (map.hasSecond) {
            in.Skip();
            in.ReadString(map.secondFile);
            if (!AcceptContentPath(map.secondFile, path)) {
                map.secondFile.clear();
            }
            in.ReadInt(map.secondState);
            in.ReadFloat(map.secondValue);
            in.Skip();
        }
    }
    in.Skip();
}

void MaterialLibrary::ReadAnimation(const std::string& path, Material& m)
{
    SceneFileReader in;
    in.Open(path);
    std::string tag;
    in.ReadString(tag);
    float scale = 0.0f;
    in.ReadFloat(scale);
    int count = 0;
    in.ReadInt(count);
    for (int i = 0; i < count; ++i) {
        MaterialAnimationKey key;
        // If the file did not open, count is still 0 and the loop never gets here, so the material
        // simply has no keys.
        if (!in.ReadInt(key.frame)) {
            break; // the file ends before its count
        }
        in.ReadFloat(key.value);
        for (auto& colour : key.colours) {
            in.ReadFloats(colour.data(), 4);
        }
        // Frame 30 with a scale of 0.5 gives time 15.
        key.time = static_cast<float>(key.frame) * scale;
        m.animationKeys.push_back(key);
    }
}

void MaterialLibrary::SetPath(const std::optional<std::string>& folder)
{
    path_ = folder;
}

const Material* MaterialLibrary::Find(const std::string& name) const
{
    for (const Material& m : materials_) {
        if (m.name == name) {
            return &m;
        }
    }
    return nullptr;
}

void MaterialLibrary::LoadTextures(const std::optional<std::string>& folder,
                                   const std::unordered_set<const Material*>* only)
{
    const std::optional<std::string>& base = path_ ? path_ : folder;
    for (Material& m : materials_) {
        MaterialMap& map = m.Map(MapSlot::Basemap);
        // The filter compares addresses, not names, so it must hold pointers into this library. A
        // null filter takes every material, an empty set takes none.
        if (!map.present || (only != nullptr && !only->contains(&m))) {
            continue;
        }
        // A refused image (no file) binds no texture.
        map.textureId = map.file.empty() ? -1 : RegisterTexture(JoinContentPath(base, map.file));
        // Replaces the state read from the file, as secondState is replaced below. Calling this
        // again is harmless to the ids: a known path gets the same one back.
        map.state = 0;
        if (map.hasSecond) {
            map.secondTextureId =
                map.secondFile.empty() ? -1 : RegisterTexture(JoinContentPath(base, map.secondFile));
            map.secondState = 1;
        }
    }
}
