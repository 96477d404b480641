// The skinned model of one fish: its skeleton and animation list (CModel), and the animated, drawable
// instance (CModelInstance) with its pose, the animation mixer that cross-fades up to three animations on one
// phase clock, and its own skinned copies of the mesh elements.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "fish/ResourceCaches.h"
#include "platform/CpuDispatch.h"

class CModelInstance;
class Material;

struct CAnimationItem {
    CAnimationEntry* entry = nullptr; // owned by the animation store
    int useCount = 1;
    int index = 0; // 0, 1, 2 ... in the order of first addition
};

class CModel {
public:
    // Lists an animation entry; one already listed only counts one use more.
    void AddAnimation(CAnimationEntry* entry);
    // The item with `index`, or null.
    CAnimationItem* FindAnimation(int index);

    const CSkeleton* skeleton = nullptr;   // of a skeleton store entry
    std::deque<CAnimationItem> animations; // items keep their addresses
};

struct CBoneState {
    const CBone* bone = nullptr;
    float W = 0.0f; // committed weight
    float P = 0.0f; // pending weight
    D3DXVECTOR3 localPosition;
    Quat localRotation;
    D3DXVECTOR3 pendingPosition;
    Quat pendingRotation;
    D3DXVECTOR3 modelPosition;
    Quat modelRotation;
    D3DXVECTOR3 skinTranslation;
    Quat skinRotation;
    Mat3 skinMatrix; // all zero until the bone is first evaluated

    // Blends a sample of weight w into the pending transform.
    void Accumulate(float w, const D3DXVECTOR3& p, const Quat& r);
    // Moves the pending transform into the local one, its weight capped so that W stays at most 1.
    void Commit();
};

class CPose {
public:
    // One bone state per bone of the skeleton, in bone order (none for a skeleton without bones).
    void Create(const CSkeleton& skeleton);
    std::vector<CBoneState> bones;
};

struct CAnimationChannel {
    const CAnimation* animation = nullptr;
    float weight = 0.0f;
    float remaining = 0.0f; // fade time left, seconds
    float target = 0.0f;

    // Moves the weight toward the target by dt; true while the channel is active (fading, or at a weight
    // other than 0).
    bool Step(float dt);
};

class CAnimationMixer {
public:
    static constexpr int kChannels = 3;

    // Fades channel i to `target` over `fadeTime` seconds; a channel that does not exist yet is created for
    // the owner's current animation (callers make animation i current first) unless the target is 0.
    // False for an index outside 0 .. 2.
    bool SetChannel(int index, float target, float fadeTime);
    // Advances the phase clock, steps the channels and builds the owner's pose: every channel samples its
    // animation at the same fraction of its own duration, blended by weight; bones no channel animates take
    // their rest transform.
    void Update(float dt);

    CModelInstance* owner = nullptr;
    std::array<std::optional<CAnimationChannel>, kChannels> channels;
    float time = 0.0f;  // phase clock, seconds
    float cycle = 0.0f; // the weight-averaged duration of the playing animations
};

class CElementInstance {
public:
    // A copy of the element's vertices and indices at detail 1.0; influences naming a bone outside
    // `boneCount` are left out.
    CElementInstance(const CMeshElement& element, int boneCount);

    // Level 0 .. 1: collapses the last K x (1 - level) vertices into their targets.
    void SetDetail(float level);
    // Positions and normals of the kept vertices from the bind pose and the bones' skin transforms.
    AQ_AVX_CLONES_DECLARATION void Skin(const std::vector<CBoneState>& bones);

    const CMeshElement* element = nullptr;
    const Material* material = nullptr;
    float detail = -1.0f;
    int keptCount = 0;
    int triangleCount = 0;
    std::vector<std::int16_t> indices;
    std::vector<float> vertices;

private:
    // Per vertex, the range of its influences in the flat lists below.
    std::vector<std::uint32_t> influenceStart_; // vertexCount + 1 offsets
    std::vector<std::uint16_t> influenceBone_;
    std::vector<float> influenceWeight_;
    // Per bone the skin matrix's columns and translation, 32 floats (see Skin).
    std::vector<float> boneTransforms_;
};

struct CMeshInstance {
    CMeshEntry* entry = nullptr; // owned by the mesh list
    int useCount = 1;
    std::vector<CElementInstance> elements;
};

class CModelInstance {
public:
    CModelInstance() = default;
    CModelInstance(const CModelInstance&) = delete;
    CModelInstance& operator=(const CModelInstance&) = delete;

    // The pose of the model's skeleton, the mixer with three empty channels, the model's first animation
    // current.
    void Create(CModel* model);
    // Attaches a mesh; one already attached only counts one use more.
    void AttachMesh(CMeshEntry* entry);
    // Cross-fades over 0.5 s from the current animation to the one with `index` (nothing when it already is
    // current). Returns the current item, or null when no animation has the index.
    CAnimationItem* SelectAnimation(int index);
    // Advances the animation by dt seconds and skins every element.
    void Update(float dt);
    // Pass 0 skins again, then draws the opaque elements; pass 1 the blended ones. Draws on the current
    // device (nothing without one); the caller sets the world matrix and the pass's render states.
    void Draw(int pass);

    CModel* model = nullptr;
    CPose pose;
    CAnimationMixer mixer;
    CAnimationItem* current = nullptr;
    std::vector<CMeshInstance> meshes;

private:
    friend class CAnimationMixer;
    void Evaluate();
    void SkinAll();
    std::vector<int> stack_;
    std::vector<char> visited_;
};
