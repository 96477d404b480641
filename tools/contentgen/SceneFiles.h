// SceneFiles: writes a scene folder's data files from its design: scene.akw, the scene model (.o3s) with its
// light file, the material file, and, once a plane's picture is painted, its object file (with the animation
// file of a swaying plane). Every file goes through DataTextFile; the small files in the text form, the
// object files of swaying planes, which carry 100 frames of positions, in the binary form.
//
// A see-through plane's mesh covers only the cells of its picture that hold paint, so that its empty area
// is never rasterised; the opaque back planes keep their whole mesh.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "SceneDesign.h"

// Writes the files of the scene but the planes' object files into `folder` (which must exist); false when
// one of them could not be written.
bool WriteSceneFiles(const SceneDesign& scene, const std::string& folder);

// A plane's mesh as its object file holds it: vertexCount vertices per frame, frame after frame, as
// view-space points; texture coordinates with v running up the picture; triangles as vertex indices.
struct PlaneMesh {
    int vertexCount = 0;
    int frames = 1;
    std::vector<Vec2> positions;
    std::vector<std::array<float, 2>> uvs;
    std::vector<int> faces;
};

// The mesh of a plane. With the plane's painted picture (width x height RGBA bytes, top row first) a
// see-through plane's mesh is made of small cells and cut to those near a texel with alpha above zero;
// without it, or for a back plane, it is the design's whole grid of columns x rows cells.
PlaneMesh MakePlaneMesh(const PlaneDesign& plane, const std::vector<std::uint8_t>* rgba);

// Writes the plane's object file (and the animation file of a swaying plane) into `folder`, its mesh cut
// to the painted picture `rgba` as MakePlaneMesh does; false when a file could not be written.
bool WritePlaneObject(const PlaneDesign& plane, const std::string& folder,
                      const std::vector<std::uint8_t>& rgba);

// Morph frames of a swaying plane: the plane's mesh (columns + 1 by rows + 1 vertices, row by row from the
// bottom) in frame `frame` of `frameCount`, as view-space points.
std::vector<Vec2> SwayFrame(const PlaneDesign& plane, int frame, int frameCount);
