// The process-wide collection of materials read from .Material files, found by name. Files are appended in
// reading order and nothing is removed, so a material once found stays valid for the whole run.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>

#include "scene/Material.h"

class SceneFileReader;

class MaterialLibrary {
public:
    // Reads "<folder>\<name>.Material" ("<folder><name>.Material" when the folder ends with a backslash,
    // "<name>.Material" without a folder) and appends its materials. Always 0: a file that does not open
    // adds nothing; a file that ends early keeps the materials read whole before its end. Image and
    // animation paths that lead outside their folder (absolute, or climbing out with "..") are refused and
    // reported: the image gets no texture, the animation is not read. A file read before is not read again.
    int Load(const std::string& name, const std::optional<std::string>& folder);

    // The folder joined to map file names while reading, and used when textures are registered; none
    // clears it.
    void SetPath(const std::optional<std::string>& folder);
    const std::optional<std::string>& Path() const { return path_; }

    // The first material, in list order, whose name equals the text exactly; null when there is none.
    const Material* Find(const std::string& name) const;

    // Registers the Basemap images of every material in the current texture set, or only of those in
    // `only` when given, in list order, joined with the library path when set, otherwise with folder.
    void LoadTextures(const std::optional<std::string>& folder,
                      const std::unordered_set<const Material*>* only = nullptr);

    int Version() const { return version_; }
    int TotalCount() const { return static_cast<int>(materials_.size()); }
    const std::deque<Material>& Materials() const { return materials_; }

private:
    // `path` is the material file's, for the reports of refused paths.
    bool ReadMaterial(SceneFileReader& in, Material& m, const std::string& path) const;
    void ReadMap(SceneFileReader& in, MaterialMap& map, const std::string& path) const;
    static void ReadAnimation(const std::string& path, Material& m);

    std::optional<std::string> path_;
    int version_ = 0;
    std::deque<Material> materials_;
    // The files read so far and their versions: a file is read once per process, since every content load
    // (each screen, each device reset) names the same files again and Find answers the first copy anyway.
    std::map<std::string, int> filesRead_;
};

// "<folder>\<file>", "<folder><file>" when the folder ends with a backslash, or the file alone without a
// folder: the join every content path of the scene files uses.
std::string JoinContentPath(const std::optional<std::string>& folder, const std::string& file);

// The process-wide library, or null before the application created it.
MaterialLibrary* CurrentMaterialLibrary();
