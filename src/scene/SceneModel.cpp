// SceneModel: reading .o3s scene files, their light and external track files, and creating the models.
#include "scene/SceneModel.h"

#include "scene/ContentProblems.h"
#include "scene/LoaderMessages.h"
#include "scene/MaterialLibrary.h"
#include "scene/SceneFileReader.h"

namespace {

// Reads a scene file into lights and objects, then loads a model for each mesh object.
// SceneModel::Load runs in a fixed order: materials, this folder path, the scene records, and last
// the models, which look up their materials by name. Lights and objects both pass through
// ReadNodeHeader, which converts their matrices and fills their tracks from the scene file itself
// or from a separate track file. The folder path is shared by the whole process and must be set
// before the first node header is read, because track file names are joined to it.
std::string g_sceneFolderPath;

// Changes only the letters A to Z and leaves other bytes alone, so the result does not depend on
// the locale. Node and link names both pass through it and can be compared directly.
void LowerAscii(std::string& text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
}

Quaternion ReadAxisAngle(SceneFileReader& in)
{
    // The angle comes first, then the axis. A missing record leaves zeros, which
    // QuaternionFromAxisAngle turns into no rotation.
    std::array<float, 4> value{};
    in.ReadFloats(value.data(), 4);
    return QuaternionFromAxisAngle(value);
}

Vec3f ReadVec3(SceneFileReader& in)
{
    float v[3] = {0.0f, 0.0f, 0.0f};
    in.ReadFloats(v, 3);
    return {v[0], v[1], v[2]};
}

// One track: #BEGIN, a count, that many keys, #END. Times are multiplied by timeScale.
void ReadTrack(SceneFileReader& in, std::vector<TrackKey>& track, float timeScale)
{
    in.Skip();
    int count = 0;
    in.ReadInt(count);
    // The count only limits the loop and reserves no memory. A count far too large ends with the
    // file, and a negative one reads no keys.
    for (int k = 0; k < count; ++k) {
        if (!in.Skip()) {
            break; // the file ends before its count
        }
        TrackKey key;
        in.ReadFloat(key.time);
        // Track files pass 0.001, so a stored 1500 becomes 1.5 seconds; tracks inside the scene
        // file pass 1.
        key.time *= timeScale;
        key.position = ReadVec3(in);
        key.rotation = ReadAxisAngle(in);
        in.Skip();
        track.push_back(key);
    }
    in.Skip();
}

void ReadTrackFile(const std::string& path, SceneNode& node)
{
    SceneFileReader in;
    in.Open(path); // a missing file reads as empty: no keys
    std::string tag;
    // The leading tag is not used, but it has to be taken so that the tracks after it line up.
    in.ReadString(tag);
    ReadTrack(in, node.trackA, 0.001f);
    ReadTrack(in, node.trackB, 0.001f);
}

void ReadNodeHeader(SceneFileReader& in, int version, SceneNode& node)
{
    in.ReadInt(node.kind);
    in.ReadString(node.name);
    LowerAscii(node.name);
    in.ReadInt(node.value1);
    in.ReadInt(node.value2);
    in.ReadBool(node.flag1);
    in.ReadBool(node.flag2);
    in.ReadFloats(node.matrixA.data(), 12);
    in.ReadFloats(node.matrixB.data(), 12);
    node.rotationA = ReadAxisAngle(in);
    node.rotationB = ReadAxisAngle(in);
    // These two records have to be taken to keep the later ones in line. The conversions below
    // then set both positions from the translation rows of the matrices.
    if (version >= 7) {
        node.positionA = ReadVec3(in);
        node.positionB = ReadVec3(in);
    }
    ConvertToolMatrix(node.matrixA, node.worldA, node.positionA);
    ConvertToolMatrix(node.matrixB, node.worldB, node.positionB);
    int linkCount = 0;
    in.ReadInt(linkCount);
    for (int i = 0; i < linkCount; ++i) {
        if (!in.Skip()) {
            break;
        }
        SceneLink link;
        in.ReadString(link.name);
        LowerAscii(link.name);
        in.ReadInt(link.value);
        in.Skip();
        node.links.push_back(std::move(link));
    }
    // Version 8 names a track file where the other versions hold the two tracks themselves, so the
    // wrong branch would put every later record out of step.
    if (version == 8) {
        std::string trackFile;
        in.ReadString(trackFile);
        if (trackFile.size() > 2 && AcceptContentPath(trackFile, in.Path())) {
            // No separator is added, since the folder path already ends with a backslash or is
            // empty.
            ReadTrackFile(g_sceneFolderPath + trackFile, node);
        }
    } else {
        ReadTrack(in, node.trackA, 1.0f);
        ReadTrack(in, node.trackB, 1.0f);
    }
}

} // namespace

void ConvertToolMatrix(const std::array<float, 12>& t, D3DXMATRIX& world, Vec3f& position)
{
    // Rows r0, r1, r2 (axes) and r3 (translation); new r0 = r0, new r1 = r2, new r2 = r1, each with y and z
    // exchanged.
    const int sourceRow[3] = {0, 2, 1};
    world = D3DXMATRIX();
    for (int r = 0; r < 3; ++r) {
        // For r = 1 the source row is 2, so t[6], t[7], t[8] are stored as t[6], t[8], t[7]. An
        // identity matrix stays an identity matrix.
        const float* row = &t[static_cast<std::size_t>(3 * sourceRow[r])];
        world.m[r][0] = row[0];
        world.m[r][1] = row[2];
        world.m[r][2] = row[1];
        world.m[r][3] = 0.0f;
    }
    world.m[3][0] = world.m[3][1] = world.m[3][2] = 0.0f;
    world.m[3][3] = 1.0f;
    // A translation of (5, 2, 8) becomes (5, 8, 2).
    position = {t[9], t[11], t[10]};
}

void ReadLightKeys(const std::string& path, std::vector<LightKey>& keys)
{
    SceneFileReader in;
    in.Open(path); // a missing file reads as empty: no keys
    int count = 0;
    in.ReadInt(count);
    for (int k = 0; k < count; ++k) {
        if (!in.Skip()) {
            break; // the file ends before its count
        }
        LightKey key;
        in.ReadFloat(key.time);
        in.ReadInt(key.valueA);
        // Both integers stand before the colour in the file, unlike the order of the members in
        // LightKey.
        in.ReadInt(key.valueB);
        in.ReadFloats(key.colour.data(), 4);
        // These five values are five separate records, while the colour and the extra values are
        // one record each.
        for (float& v : key.values) {
            in.ReadFloat(v);
        }
        in.ReadFloats(key.extra.data(), 12);
        in.Skip();
        keys.push_back(key);
    }
}

std::string SceneModel::SceneFilePath(const std::string& sceneName, const std::optional<std::string>& folder)
{
    return JoinContentPath(folder, sceneName + ".o3s");
}

const std::string& SceneModel::FolderPath()
{
    // The reference is to the shared text, so the next Load of any scene model changes what it
    // shows.
    return g_sceneFolderPath;
}

// Meant for an empty SceneModel, since lights and objects are added to those already there.
void SceneModel::Load(const std::string& name, const std::optional<std::string>& folderName)
{
    sceneName = name;
    folder = folderName.value_or(std::string());
    // The materials must be in the library before the models are built, because a part whose
    // material is not found stays empty.
    if (MaterialLibrary* materials = CurrentMaterialLibrary()) {
        materials->Load(name, folderName);
    }
    const std::string path = SceneFilePath(name, folderName);
    g_sceneFolderPath = JoinContentPath(folderName, ""); // the folder with its trailing backslash

    {
        SceneFileReader in;
        // A missing file does not end the load. The reads fail, the counts stay 0, and the model
        // ends up without lights or objects.
        if (!in.Open(path)) {
            ReportLoaderMessage(path, "Nie moge znaleść pliku");
        }
        std::string tag;
        in.ReadString(tag);
        std::string versionTag;
        in.ReadString(versionTag);
        version = 0;
        for (int v = 1; v <= 8; ++v) {
            // The whole text has to match, so "Wersja_7.0" gives 7 and "Wersja_7.1" gives 0.
            if (versionTag == "Wersja_" + std::to_string(v) + ".0") {
                version = v;
            }
        }
        if (version == 0) {
            ReportLoaderMessage("str", "Wersja pliku nie obsługiwana w tym imporcie- zbyt wysoka");
            version = 8; // a newer file is read with the newest layout known
        }
        // Only a message; reading goes on with the layout of the older version.
        if (version < 7) {
            ReportLoaderMessage("str", "Wersja pliku nie obsługiwana w tym imporcie- zbyt niksa");
        }
        std::string label;
        in.ReadString(label);
        // Before version 5 the file has no light section, and the next record is already the
        // object count.
        if (version >= 5) {
            int lightCount = 0;
            in.ReadInt(lightCount);
            for (int i = 0; i < lightCount; ++i) {
                if (!in.Skip()) {
                    break; // the file ends before its count
                }
                SceneLight light;
                ReadNodeHeader(in, version, light);
                // Scene "tank" with a light "Lamp1" gives "tank_lamp1.light", as the light's name
                // is already lower-case. Because that name comes from the file, the result is
                // checked before it is opened.
                const std::string keyFile = name + "_" + light.name + ".light";
                if (AcceptContentPath(keyFile, path)) {
                    ReadLightKeys(JoinContentPath(folderName, keyFile), light.keys);
                }
                in.Skip();
                lights.push_back(std::move(light));
            }
        }
        int objectCount = 0;
        in.ReadInt(objectCount);
        for (int i = 0; i < objectCount; ++i) {
            if (!in.Skip()) {
                break;
            }
            SceneObject object;
            ReadNodeHeader(in, version, object);
            in.ReadString(object.fileName);
            // Replaces the kind from the node header; this second value decides whether the object
            // gets a model.
            in.ReadInt(object.kind);
            in.ReadBool(object.flag3);
            in.ReadString(object.text3);
            in.Skip();
            objects.push_back(std::move(object));
        }
    }

    // Runs after the block above has closed the scene file.
    for (SceneObject& object : objects) {
        if (object.kind == kMeshKind || (version < 5 && object.kind == 1)) {
            object.model = std::make_unique<StaticModel>();
            // Version 1 objects are found by their own name. The ".omo" ending is only there to be
            // cut off: StaticModel::Load turns "rock.omo" into "rock.o3o". The result is not
            // checked, so an object whose file fails keeps a model without parts.
            object.model->Load(version == 1 ? object.name + ".omo" : object.fileName, folderName);
        }
    }
}
