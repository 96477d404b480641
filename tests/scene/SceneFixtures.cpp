// Scene fixture writers: see SceneFixtures.h.
#include "SceneFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "datafile/DataFilePath.h"
#include "scene/LoaderMessages.h"

namespace {

// Builds small content files for the tests by sending typed records, in a fixed order, to a
// DataTextFile in either text or binary form. Each file writer hands a callback to WriteDataFile,
// which opens the file, runs the callback and closes it; the callback calls the Put helpers, and a
// version number or tag decides which fields appear. Values that no spec supplies are constants.
// Two process-wide hooks are changed as well: the path resolver, which TempFolder installs and
// clears, and the loader message handler, which MessageCapture swaps and puts back.
std::string ResolveBackslashes(const char* path, bool)
{
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// Goes out as a column of four rows, because PutFloats defaults to one column.
void PutAxisAngle(DataTextFile& f, const std::vector<float>& v)
{
    PutFloats(f, v);
}

// Writes the key count first, then one nested block per key. Times {500, 2000} give the count 2
// and two blocks that differ only in their time. An empty list still writes a block holding the
// count 0, so a track without keys keeps its place in the record order.
void PutTrack(DataTextFile& f, const std::vector<float>& times)
{
    f.WriteBegin();
    PutInt(f, static_cast<int>(times.size()));
    for (float t : times) {
        f.WriteBegin();
        PutFloat(f, t);
        PutFloats(f, {1.0f, 2.0f, 3.0f});
        PutAxisAngle(f, {0.5f, 0.0f, 0.0f, 1.0f});
        f.WriteEnd();
    }
    f.WriteEnd();
}

// Writes the part that lights and objects share. The caller has to open the node's block before
// and close it after, since an object adds more fields behind this header.
void PutNodeHeader(DataTextFile& f, int version, const NodeSpec& n, int kind)
{
    PutInt(f, kind);
    PutString(f, n.name);
    PutInt(f, 7);
    PutInt(f, 8);
    PutBool(f, true);
    PutBool(f, false);
    PutFloats(f, n.matrix);
    // Both matrices hold the same values, so a test cannot tell from them which of the two a
    // reader used.
    PutFloats(f, n.matrix);
    PutAxisAngle(f, {0.0f, 0.0f, 0.0f, 1.0f});
    PutAxisAngle(f, {0.0f, 0.0f, 0.0f, 1.0f});
    // These six values sit between the rotations and the link count, so a wrong version here
    // shifts everything that follows.
    if (version >= 7) {
        PutFloats(f, {9.0f, 9.0f, 9.0f});
        PutFloats(f, {9.0f, 9.0f, 9.0f});
    }
    PutInt(f, static_cast<int>(n.links.size()));
    for (const auto& [name, value] : n.links) {
        f.WriteBegin();
        PutString(f, name);
        PutInt(f, value);
        f.WriteEnd();
    }
    // Only version 8 names an external key file. Any other number, including a higher one, writes
    // both tracks inline, the second one without keys.
    if (version == 8) {
        PutString(f, n.trackFile);
    } else {
        PutTrack(f, n.trackATimes);
        PutTrack(f, {});
    }
}

// Filled by the MessageCapture constructor and handed back by its destructor. There is one slot
// for the whole process, so captures must not overlap.
LoaderMessageHandler g_previousHandler = nullptr;

// Installed as a plain function pointer with no object behind it, which is why it reaches the list
// through the static accessor. Both texts are copied into strings, so the caller's buffers need
// not outlive the call.
void Capture(const char* text, const char* caption)
{
    MessageCapture::Messages().emplace_back(text, caption);
}

} // namespace

TempFolder::TempFolder()
{
    std::random_device random;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("aq_scene_" + std::to_string(random()) + std::to_string(random()));
    // create_directory returns true only for a folder it has just made. If the name was already
    // taken, path_ stays empty and the destructor does not delete somebody else's folder.
    if (std::filesystem::create_directory(folder)) {
        path_ = folder.string();
    }
    InstallBackslashResolver();
}

void InstallBackslashResolver()
{
    SetDataFilePathResolver(&ResolveBackslashes);
}

// Sets the resolver to null and does not restore an earlier one, so backslash paths stop resolving
// here even if another TempFolder is still alive.
TempFolder::~TempFolder()
{
    SetDataFilePathResolver(nullptr);
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// The callback runs before this function returns, so the writers' lambdas can capture their
// arguments by reference.
void WriteDataFile(const std::string& path, bool textForm, const std::function<void(DataTextFile&)>& body)
{
    DataTextFile f;
    f.Open(path.c_str(), true, textForm);
    body(f);
    f.Close();
}

// Passes a C string, so text after an embedded zero character is not written.
void PutString(DataTextFile& f, const std::string& s)
{
    f.WriteString(s.c_str());
}

// A single value is written as an array of one row and one column, through the address of the
// parameter.
void PutInt(DataTextFile& f, int v)
{
    f.WriteInt(&v, 1, 1);
}

void PutBool(DataTextFile& f, bool v)
{
    f.WriteBool(&v, 1, 1);
}

void PutFloat(DataTextFile& f, float v)
{
    f.WriteFloat(&v, 1, 1);
}

// Zero rows means one row per value, so three floats with the defaults become 3 x 1. With explicit
// sizes, rows times columns must not exceed the vector's size, because the writer receives only a
// pointer: nine positions go out as 3 x 3.
void PutFloats(DataTextFile& f, const std::vector<float>& v, int rows, int columns)
{
    if (rows == 0) {
        rows = static_cast<int>(v.size());
    }
    f.WriteFloat(v.data(), rows, columns);
}

// Follows the same row rule as PutFloats; six face indices passed with two rows and three columns
// describe two triangles.
void PutInts(DataTextFile& f, const std::vector<int>& v, int rows, int columns)
{
    if (rows == 0) {
        rows = static_cast<int>(v.size());
    }
    f.WriteInt(v.data(), rows, columns);
}

void WriteObjectFile(const std::string& path, const ObjectSpec& spec, bool textForm)
{
    WriteDataFile(path, textForm, [&](DataTextFile& f) {
        PutString(f, "OBJECT");
        PutString(f, spec.versionTag);
        // Any tag other than the two old ones selects the newest layout, so a made-up tag still
        // gives a complete file.
        const bool v3 = spec.versionTag != "Wersja_1.0" && spec.versionTag != "Wersja_2.0";
        if (v3) {
            PutFloats(f, spec.position);
            PutFloats(f, {0.0f, 0.0f, 0.0f});
            PutAxisAngle(f, spec.axisAngle);
        }
        // The animation flag is present from the second version on, while the placement above
        // needs the third.
        if (spec.versionTag != "Wersja_1.0") {
            PutBool(f, spec.hasAnimation);
        }
        f.WriteBegin();
        PutString(f, "name");
        PutString(f, "flags");
        f.WriteBegin();
        for (int i = 0; i < 10; ++i) {
            // Only the sixth of the ten flags is true, so a read shifted by one place changes
            // which flag is set.
            PutBool(f, i == 5);
        }
        f.WriteEnd();
        PutString(f, "parts");
        f.WriteBegin();
        PutInt(f, static_cast<int>(spec.parts.size()));
        for (const PartSpec& p : spec.parts) {
            f.WriteBegin();
            PutString(f, "part");
            f.WriteBegin();
            PutString(f, p.material);
            PutString(f, "vertices");
            PutInt(f, p.vertexCount);
            // A part without vertices goes straight from its zero count to the faces, without the
            // labels of the skipped arrays.
            if (p.vertexCount > 0) {
                // The row count comes from the data and not from vertexCount, which leaves room
                // for several frames: 3 vertices in 2 frames are 18 floats, written as 6 rows.
                PutFloats(f, p.positions, static_cast<int>(p.positions.size() / 3), 3);
                PutString(f, "spare");
                PutFloats(f, {0.0f, 0.0f});
                PutString(f, "normals");
                PutFloats(f, p.normals, static_cast<int>(p.normals.size() / 3), 3);
                PutString(f, "uv");
                PutInt(f, static_cast<int>(p.uvSets.size()));
                for (const auto& set : p.uvSets) {
                    PutFloats(f, set, static_cast<int>(set.size() / 3), 3);
                }
                PutString(f, "spare");
                PutFloats(f, {0.0f, 0.0f});
            }
            PutString(f, "faces");
            // Counts triangles, not indices: {0, 1, 2} gives 1. With no faces the count 0 stands
            // alone and no array follows.
            PutInt(f, static_cast<int>(p.faces.size() / 3));
            if (!p.faces.empty()) {
                PutInts(f, p.faces, static_cast<int>(p.faces.size() / 3), 3);
            }
            f.WriteEnd();
            f.WriteEnd();
        }
        f.WriteEnd();
        f.WriteEnd();
    });
}

void WriteMaterialFile(const std::string& path, int version, const std::vector<MaterialSpec>& materials,
                       bool textForm)
{
    WriteDataFile(path, textForm, [&](DataTextFile& f) {
        PutInt(f, version);
        PutInt(f, static_cast<int>(materials.size()));
        for (const MaterialSpec& m : materials) {
            f.WriteBegin();
            PutString(f, "label");
            PutString(f, m.name);
            PutInt(f, 1);
            PutBool(f, false);
            PutInt(f, 2);
            PutFloat(f, 0.1f);
            PutFloat(f, 0.2f);
            PutFloat(f, 0.3f);
            PutBool(f, false);
            PutBool(f, m.blendedPass);
            PutFloat(f, 0.4f);
            PutFloat(f, 0.5f);
            PutBool(f, false);
            PutBool(f, false);
            PutBool(f, m.sortedFaces);
            for (int c = 0; c < 4; ++c) {
                // The first component runs 0, 0.25, 0.5, 0.75, which keeps the four colours
                // distinguishable.
                PutFloats(f, {0.25f * c, 0.5f, 0.75f, 1.0f});
            }
            PutInt(f, 3);
            PutInt(f, 4);
            // All five map slots are written. An absent one still takes a block with its label and
            // a false flag, so the slot positions hold. The second image is nested in the present
            // case, so hasSecond has no effect on an absent map.
            for (const MapSpec& map : m.maps) {
                f.WriteBegin();
                PutString(f, "map");
                PutBool(f, map.present);
                if (map.present) {
                    PutString(f, map.file);
                    PutFloats(f, std::vector<float>(16, 1.0f));
                    PutBool(f, true);
                    PutBool(f, false);
                    PutInt(f, 5);
                    PutBool(f, map.hasSecond);
                    if (map.hasSecond) {
                        f.WriteBegin();
                        PutString(f, map.secondFile);
                        PutInt(f, 6);
                        PutFloat(f, 0.5f);
                        f.WriteEnd();
                    }
                }
                f.WriteEnd();
            }
            // Version 1 files end each material after the maps, and its animationFile is dropped.
            if (version > 1) {
                PutString(f, m.animationFile);
            }
            f.WriteEnd();
        }
    });
}

void WriteSceneModelFile(const std::string& path, int version, const std::vector<NodeSpec>& lights,
                         const std::vector<NodeSpec>& objects, bool textForm, const std::string& versionTag)
{
    WriteDataFile(path, textForm, [&](DataTextFile& f) {
        PutString(f, "SCENE");
        // An empty tag is built from the number, so 6 gives "Wersja_6.0". A given tag replaces
        // only this text while the number still picks the layout, which allows a version 8 body
        // under a "Wersja_9.0" tag.
        PutString(f, versionTag.empty() ? "Wersja_" + std::to_string(version) + ".0" : versionTag);
        PutString(f, "label");
        // Below version 5 there is not even a light count, and lights passed in are ignored.
        if (version >= 5) {
            PutInt(f, static_cast<int>(lights.size()));
            for (const NodeSpec& n : lights) {
                f.WriteBegin();
                PutNodeHeader(f, version, n, n.kind);
                f.WriteEnd();
            }
        }
        PutInt(f, static_cast<int>(objects.size()));
        for (const NodeSpec& n : objects) {
            f.WriteBegin();
            PutNodeHeader(f, version, n, n.kind);
            PutString(f, n.fileName);
            PutInt(f, n.objectKind);
            PutBool(f, false);
            PutString(f, "text3");
            f.WriteEnd();
        }
    });
}

// Uses the same track layout as the inline form. The times are written exactly as given, so the
// unit is the caller's responsibility.
void WriteTrackFile(const std::string& path, const std::vector<float>& trackAMilliseconds, bool textForm)
{
    WriteDataFile(path, textForm, [&](DataTextFile& f) {
        PutString(f, "TRACKS");
        PutTrack(f, trackAMilliseconds);
        PutTrack(f, {});
    });
}

void WriteLightFile(const std::string& path, const std::vector<float>& times, bool textForm)
{
    WriteDataFile(path, textForm, [&](DataTextFile& f) {
        PutInt(f, static_cast<int>(times.size()));
        for (float t : times) {
            f.WriteBegin();
            PutFloat(f, t);
            PutInt(f, 1);
            PutInt(f, 2);
            PutFloats(f, {0.1f, 0.2f, 0.3f, 0.4f});
            for (int i = 0; i < 5; ++i) {
                // The five values equal their own index, so a test can check that the last one
                // reads back as 4.
                PutFloat(f, static_cast<float>(i));
            }
            PutFloats(f, std::vector<float>(12, 0.5f));
            f.WriteEnd();
        }
    });
}

void WriteSceneDescription(const std::string& folder, const SceneSpec& spec, bool textForm)
{
    WriteDataFile(folder + "/scene.akw", textForm, [&](DataTextFile& f) {
        PutString(f, spec.versionTag);
        PutString(f, spec.modelName);
        PutBool(f, spec.hasWater);
        // The four water values exist only behind a true flag; without water the next record is
        // the bubbles flag.
        if (spec.hasWater) {
            f.WriteBegin();
            for (float v : spec.water) {
                PutFloat(f, v);
            }
            f.WriteEnd();
        }
        PutBool(f, spec.bubbles);
        PutFloats(f, {spec.depthRange[0], spec.depthRange[1]});
        PutFloats(f, std::vector<float>(spec.bounds, spec.bounds + 8));
        PutInt(f, static_cast<int>(spec.layers.size()));
        for (const LayerSpec& l : spec.layers) {
            f.WriteBegin();
            PutFloat(f, l.z);
            // Eight floats make one quad, so 16 floats give the count 2 and an array of 2 x 8. A
            // layer without quads writes only its depth and a zero count.
            PutInt(f, static_cast<int>(l.quads.size() / 8));
            if (!l.quads.empty()) {
                PutFloats(f, l.quads, static_cast<int>(l.quads.size() / 8), 8);
            }
            f.WriteEnd();
        }
        // The tags are compared exactly as spelled here. The middle version adds the floor and
        // heights, the last one also the boxes, and any other tag ends the file after the layers.
        const bool v2 = spec.versionTag == "Vesion_2.0" || spec.versionTag == "Vesion_3.0";
        if (v2) {
            PutFloat(f, spec.floor);
            PutFloats(f, {spec.heights[0], spec.heights[1], spec.heights[2]});
        }
        if (spec.versionTag == "Vesion_3.0") {
            PutInt(f, static_cast<int>(spec.boxes.size()));
            for (const auto& box : spec.boxes) {
                PutFloats(f, box);
            }
        }
    });
}

MessageCapture::MessageCapture()
{
    // The list is static and outlives each capture, so it is emptied before the handler is
    // installed; otherwise messages from an earlier test would be counted.
    Messages().clear();
    g_previousHandler = SetLoaderMessageHandler(&Capture);
}

MessageCapture::~MessageCapture()
{
    SetLoaderMessageHandler(g_previousHandler);
}

// A function-local static, created on first use, so that the plain Capture function and the tests
// share one list. It stays readable after a capture has ended.
std::vector<std::pair<std::string, std::string>>& MessageCapture::Messages()
{
    static std::vector<std::pair<std::string, std::string>> messages;
    return messages;
}

// Compares the whole caption, not a part of it, and ignores the message text.
int MessageCapture::CountCaption(const std::string& caption) const
{
    return static_cast<int>(std::count_if(Messages().begin(), Messages().end(),
                                          [&](const auto& m) { return m.second == caption; }));
}
