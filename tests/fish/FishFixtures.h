// Small fish content written by the tests with DataTextFile in either form: skeleton, animation and mesh
// files with every record under the test's control, and a whole fixture fish folder.
#pragma once

#include <string>
#include <vector>

#include "datafile/DataTextFile.h"
#include "fish/Animation.h"
#include "fish/Skeleton.h"

// 1-D records of exactly the given values (also of one or none).
void PutFloatArray(DataTextFile& f, const std::vector<float>& v);
void PutIntArray(DataTextFile& f, const std::vector<int>& v);
void PutShortArray(DataTextFile& f, const std::vector<int>& v);

struct SkeletonSpec {
    std::string magic = "OB3_";
    std::string version = "Vesion_1.0";
    int countOverride = -1; // the bone count written, when not the number of bones
    std::vector<CBone> bones;
};
void WriteSkeletonFile(const std::string& path, const SkeletonSpec& spec, bool textForm);

void WriteAnimationFile(const std::string& path, float duration, const std::vector<CTrack>& tracks,
                        bool textForm);

struct InfluenceSpec {
    std::vector<int> bones;
    std::vector<float> weights;
};

// One mesh element. Positions, normals and texture sets are per vertex (3, 3 and 2 values); version 2.0
// files interleave them in that order.
struct ElementSpec {
    std::string material;
    int vertexCountOverride = -1;
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<std::vector<float>> textureSets;
    int extra = 0;             // version 1.0: the extra-data flag
    std::vector<int> collapse; // two per vertex; version 2.0 writes it only when collapsible > 0
    int collapsible = 0;
    std::vector<InfluenceSpec> influences;
    std::vector<int> indices;
    int triangleCountOverride = -1;

    int VertexCount() const { return static_cast<int>(positions.size() / 3); }
};

struct MeshSpec {
    std::string magic = "oM3_";
    std::string version = "Vesion_2.0";
    std::vector<ElementSpec> elements;
};
void WriteMeshFile(const std::string& path, const MeshSpec& spec, bool textForm);

// A quad of two triangles in the model's x = 0 plane (the side of a fish, whose nose points along +y) from
// (y0, z0) to (y1, z1), every vertex fully on `bone`, one texture set.
ElementSpec QuadElement(const std::string& material, float y0, float z0, float y1, float z1, int bone);

// A fixture fish kind in `folder`: a two-bone skeleton, a 1 s swimming animation "fishSwim.oa3", left.oa3
// and right.oa3, a material file with the opaque "Body" (Basemap body.tga) and the blended "Fin" (fin.tga),
// and a mesh with a body quad and a fin quad. The images are written too: body opaque red, fin green at
// half alpha.
void WriteFixtureFish(const std::string& folder, bool textForm);
