// The skeleton of a fish kind (a .ob3 file): the bone hierarchy with each bone's rest transform relative to
// its parent and its inverse bind transform.
#pragma once

#include <string>
#include <vector>

#include "fish/FishMath.h"

struct CBone {
    static constexpr std::size_t kMaxName = 59;

    std::string name; // at most 59 characters; not used at run time
    D3DXVECTOR3 localPosition;
    Quat localRotation;
    // Bind-pose point to bone space: Rotate(point, invBindRotation) + invBindTranslation.
    D3DXVECTOR3 invBindTranslation;
    Quat invBindRotation;
    int parent = -1; // -1 for a root
    std::vector<int> children;
};

class CSkeleton {
public:
    // Reads the file. Always 0. A missing file, a wrong magic ("OB3_") and a version other than "Vesion_1.0"
    // are reported as loader messages ("Cant find file.", "Invalide file format.", "Invalide version.") and
    // reading goes on with what the file holds. The bones are what the file holds whole, at most its bone
    // count; a parent outside the bones becomes -1 and a child outside them is left out of its list.
    int Load(const std::string& path);

    float version = 0.0f;     // 1.0 once an accepted file was read
    std::vector<CBone> bones; // bone 0 is the root of evaluation
};
