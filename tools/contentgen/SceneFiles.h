// SceneFiles: writes a scene folder's data files from its design: scene.akw, the scene model (.o3s) with its
// light file, the material file, and one object file per painted plane (with the animation file of a
// swaying plane). Every file goes through DataTextFile; the small files in the text form, the object files of
// swaying planes, which carry 100 frames of positions, in the binary form.
#pragma once

#include <string>

#include "SceneDesign.h"

// Writes the files into `folder` (which must exist); false when one of them could not be written.
bool WriteSceneFiles(const SceneDesign& scene, const std::string& folder);

// Morph frames of a swaying plane: the plane's mesh (columns + 1 by rows + 1 vertices, row by row from the
// bottom) in frame `frame` of `frameCount`, as view-space points.
std::vector<Vec2> SwayFrame(const PlaneDesign& plane, int frame, int frameCount);
