// CModel, CModelInstance, the pose, the animation mixer and the skinned element instances.
#include "fish/Model.h"

#include <algorithm>
#include <cmath>

#include "common/Globals.h"
#include "platform/CpuDispatch.h"
#include "platform/D3D9.h"
#include "scene/Material.h"

// Animates, skins and draws a model. AddAnimation numbers the animations in order of addition, and
// SelectAnimation uses that number as the mixer channel too. On each update the mixer steps its
// channels, gathers their samples in the bone states through Accumulate and Commit, and has
// Evaluate turn the local transforms into skin transforms; Skin then writes the vertices that Draw
// submits. Create has to run before AttachMesh, since the number of bones in the pose decides
// which influences an element keeps.
void CModel::AddAnimation(CAnimationEntry* entry)
{
    for (CAnimationItem& item : animations) {
        if (item.entry == entry) {
            ++item.useCount;
            return;
        }
    }
    animations.push_back(CAnimationItem{entry, 1, static_cast<int>(animations.size())});
}

CAnimationItem* CModel::FindAnimation(int index)
{
    for (CAnimationItem& item : animations) {
        if (item.index == index) {
            return &item;
        }
    }
    return nullptr;
}

// ---- bone states and pose ------------------------------------------------------------------------------

void CBoneState::Accumulate(float w, const D3DXVECTOR3& p, const Quat& r)
{
    // A pending weight of 0 means there is nothing to blend with yet, so the sample is taken as it
    // is. A sample of weight 0 leaves P at 0, and the next one simply replaces it.
    if (P == 0.0f) {
        pendingPosition = p;
        pendingRotation = r;
        P = w;
        return;
    }
    // Keeps a running weighted mean: after a sample of weight 0.5, one of weight 0.25 gets f =
    // 0.25 / 0.75, a third, which is its share of the total. Rotations go through the same steps
    // by Slerp, so with three samples their order can matter slightly.
    const float f = w / (w + P);
    pendingPosition = Lerp(pendingPosition, p, f);
    pendingRotation = Slerp(pendingRotation, r, f);
    P += w;
}

void CBoneState::Commit()
{
    // Channel weights can sum to more than 1 during overlapping fades: with W at 0, a pending 1.2
    // is cut to 1. If nothing is pending, the local transform stays untouched and W tells Evaluate
    // whether to use it.
    P = std::min(P, 1.0f - W);
    if (P <= 0.0f) {
        return;
    }
    if (W == 0.0f) {
        localPosition = pendingPosition;
        localRotation = pendingRotation;
        W = P;
    } else {
        const float f = P / (W + P);
        localPosition = Lerp(localPosition, pendingPosition, f);
        localRotation = Slerp(localRotation, pendingRotation, f);
        W += P;
    }
    P = 0.0f;
}

void CPose::Create(const CSkeleton& skeleton)
{
    bones.assign(skeleton.bones.size(), CBoneState{});
    for (std::size_t i = 0; i < bones.size(); ++i) {
        // Points into the skeleton's own vector, so the skeleton must outlive the pose and its
        // bone list must not be resized meanwhile.
        bones[i].bone = &skeleton.bones[i];
    }
}

// ---- mixer ---------------------------------------------------------------------------------------------

bool CAnimationChannel::Step(float dt)
{
    // A finished fade has remaining at 0 and always ends here, which also keeps the division below
    // from dividing by zero. The result is false only once the channel rests at weight 0.
    if (std::fabs(dt) >= remaining) {
        remaining = 0.0f;
        weight = target;
        return weight != 0.0f;
    }
    // Taking the step as a share of the time left makes the fade linear: from 0 to 1 over 0.5 s in
    // steps of 0.1, f is 0.2 and then 0.25, giving weights 0.2 and 0.4.
    const float f = dt / remaining;
    weight = (1.0f - f) * weight + f * target;
    remaining -= dt;
    return true;
}

bool CAnimationMixer::SetChannel(int index, float target, float fadeTime)
{
    if (index < 0 || index >= kChannels) {
        return false;
    }
    std::optional<CAnimationChannel>& channel = channels[static_cast<std::size_t>(index)];
    if (!channel) {
        if (target == 0.0f) {
            return true;
        }
        const CAnimationItem* item = owner ? owner->current : nullptr;
        // A new channel starts at weight 0 and so fades in. An existing one keeps its animation
        // and present weight, so a fade reversed halfway goes on from there without a jump.
        channel = CAnimationChannel{};
        channel->animation = item && item->entry ? item->entry->object.get() : nullptr;
    }
    channel->target = target;
    channel->remaining = fadeTime;
    return true;
}

void CAnimationMixer::Update(float dt)
{
    // The clock runs on the cycle computed by the previous update, as the new one is known only
    // after the channels have been stepped. With nothing playing it is held at 0.
    if (cycle == 0.0f) {
        time = 0.0f;
    } else {
        time += dt;
        if (time >= cycle) {
            time = std::fmod(time, cycle);
        }
    }
    float weights = 0.0f;
    float durations = 0.0f;
    for (std::optional<CAnimationChannel>& channel : channels) {
        if (channel && channel->Step(dt)) {
            const float duration = channel->animation ? channel->animation->duration : 0.0f;
            weights += channel->weight;
            durations += channel->weight * duration;
        }
    }
    // Weights 0.5 and 0.5 with durations 2 and 4 give a cycle of 3. At time 1.5 the channels are
    // then sampled at 1 and 2, each halfway through, which keeps the movements in step while they
    // cross-fade.
    cycle = weights > 0.0f ? durations / weights : 0.0f;

    if (!owner) {
        return;
    }
    std::vector<CBoneState>& bones = owner->pose.bones;
    // Each update blends from nothing. A bone that no track reaches keeps W at 0, which Evaluate
    // takes as the sign to use the rest transform.
    for (CBoneState& state : bones) {
        state.W = 0.0f;
        state.P = 0.0f;
    }
    for (const std::optional<CAnimationChannel>& channel : channels) {
        if (!channel || !channel->animation) {
            continue;
        }
        const CAnimation& animation = *channel->animation;
        const float t = cycle != 0.0f ? animation.duration * time / cycle : 0.0f;
        for (const CTrack& track : animation.tracks) {
            // Tracks of bones this skeleton does not have, and tracks without keys, animate nothing.
            if (track.bone < 0 || static_cast<std::size_t>(track.bone) >= bones.size() ||
                track.keys.empty()) {
                continue;
            }
            const CKey sample = SampleTrack(track, t);
            bones[static_cast<std::size_t>(track.bone)].Accumulate(channel->weight, sample.position,
                                                                   sample.rotation);
        }
    }
    for (CBoneState& state : bones) {
        state.Commit();
    }
    owner->Evaluate();
}

// ---- element instances ---------------------------------------------------------------------------------

CElementInstance::CElementInstance(const CMeshElement& e, int boneCount)
    : element(&e), material(e.material), vertices(e.vertices)
{
    const std::size_t n = static_cast<std::size_t>(e.vertexCount);
    // The offsets mark where each vertex's influences begin in the flat lists: vertices keeping 2
    // and 3 influences give 0, 2, 5, so vertex 1 owns entries 2 to 4.
    influenceStart_.reserve(n + 1);
    influenceStart_.push_back(0);
    for (std::size_t v = 0; v < n; ++v) {
        const CInfluence& influence = e.influences[v];
        for (int j = 0; j < influence.Count(); ++j) {
            const int bone = influence.bones[static_cast<std::size_t>(j)];
            // Skin indexes the bone transforms without a check and relies on this filter. The
            // weight of a dropped influence is not shared out among the others.
            if (bone >= 0 && bone < boneCount) {
                influenceBone_.push_back(static_cast<std::uint16_t>(bone));
                influenceWeight_.push_back(influence.weights[static_cast<std::size_t>(j)]);
            }
        }
        influenceStart_.push_back(static_cast<std::uint32_t>(influenceBone_.size()));
    }
    indices.resize(e.indices.size());
    // The detail field starts at -1, so this call is not taken for a repeat; it fills in the kept
    // count, the triangle count and the indices.
    SetDetail(1.0f);
}

void CElementInstance::SetDetail(float level)
{
    level = std::clamp(level, 0.0f, 1.0f);
    if (level == detail) {
        return;
    }
    detail = level;
    const CMeshElement& e = *element;
    const int n = e.vertexCount;
    // Vertices are given up from the end: with 100 vertices, 60 of them collapsible, level 0.5
    // keeps 100 - 30 = 70. The cast drops fractions, so a partial vertex is kept.
    keptCount = n - static_cast<int>(static_cast<float>(e.collapsibleCount) * (1.0f - level));
    keptCount = std::clamp(keptCount, 0, n);
    long long triangles = e.triangleCount;
    if (!e.collapse.empty()) {
        for (int v = keptCount; v < n; ++v) {
            triangles -= e.collapse[static_cast<std::size_t>(v)].removed;
        }
    }
    triangleCount = static_cast<int>(std::clamp<long long>(triangles, 0, e.triangleCount));
    // Dropped triangles come off the end of the list, so the element's triangles must be ordered
    // with the first to vanish last. Reading the element's indices rather than this copy lets a
    // higher level restore what a lower one collapsed.
    for (std::size_t i = 0; i < 3 * static_cast<std::size_t>(triangleCount); ++i) {
        int g = e.indices[i];
        // Follow the collapse chain; a target outside the vertices, or a chain longer than the vertex count
        // (a loop), ends it at the last vertex reached, which is still inside the array.
        for (int steps = 0; g >= keptCount && steps < n && !e.collapse.empty(); ++steps) {
            const int next = e.collapse[static_cast<std::size_t>(g)].Target();
            if (next < 0 || next >= n) {
                break;
            }
            g = next;
        }
        indices[i] = static_cast<std::int16_t>(g);
    }
}

namespace {

// Eight floats in one register (GCC vector extension), read and written at any float's alignment.
typedef float Float8 __attribute__((vector_size(32), aligned(4)));

} // namespace

// One register of eight floats holds a vertex's position (lanes 0 .. 3) and normal (lanes 4 .. 7), and per
// bone the skin matrix's columns twice over and the translation then zero. Lane i < 4 of the sum computes
// ((m_i0 bx + m_i1 by) + m_i2 bz) + t_i and lane 4 + i ((m_i0 nx + m_i1 ny) + m_i2 nz) + 0: the operations of
// the row-by-row form in its order (adding the zero changes no sum that starts from zero), so the results
// are bit for bit those of skinning one component at a time. Machines with AVX take the eight lanes at
// once, others (and every machine on Windows) in two halves.
AQ_AVX_CLONES void CElementInstance::Skin(const std::vector<CBoneState>& bones)
{
    boneTransforms_.resize(32 * bones.size());
    auto* columns = reinterpret_cast<Float8*>(boneTransforms_.data());
    for (const CBoneState& state : bones) {
        const Mat3& m = state.skinMatrix;
        const D3DXVECTOR3& t = state.skinTranslation;
        for (int c = 0; c < 3; ++c) {
            const float x = m.m[0][c], y = m.m[1][c], z = m.m[2][c];
            columns[c] = Float8{x, y, z, 0.0f, x, y, z, 0.0f};
        }
        columns[3] = Float8{t.x, t.y, t.z, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        columns += 4;
    }
    const std::size_t stride = static_cast<std::size_t>(element->stride);
    // Starting from the bind pose each time keeps repeated skinning from piling up on its own
    // results.
    const float* bind = element->vertices.data();
    float* out = vertices.data();
    const std::uint32_t* start = influenceStart_.data();
    const std::uint16_t* boneOf = influenceBone_.data();
    const float* weightOf = influenceWeight_.data();
    const auto* transforms = reinterpret_cast<const Float8*>(boneTransforms_.data());
    // Vertices past keptCount keep older values, so after SetDetail raises the level they need
    // another Skin before they are drawn.
    for (int v = 0; v < keptCount; ++v) {
        const float* b = bind + static_cast<std::size_t>(v) * stride;
        const Float8 x{b[0], b[0], b[0], b[0], b[3], b[3], b[3], b[3]};
        const Float8 y{b[1], b[1], b[1], b[1], b[4], b[4], b[4], b[4]};
        const Float8 z{b[2], b[2], b[2], b[2], b[5], b[5], b[5], b[5]};
        Float8 sum{};
        for (std::uint32_t j = start[v]; j < start[v + 1]; ++j) {
            const Float8* m = transforms + 4 * static_cast<std::size_t>(boneOf[j]);
            const float w = weightOf[j];
            sum += Float8{w, w, w, w, w, w, w, w} * (m[0] * x + m[1] * y + m[2] * z + m[3]);
        }
        float* o = out + static_cast<std::size_t>(v) * stride;
        // Lanes 3 and 7 are padding and are skipped. Texture pairs, from float 6 on, stay as
        // copied in the constructor, and blended normals are not brought back to unit length.
        o[0] = sum[0];
        o[1] = sum[1];
        o[2] = sum[2];
        o[3] = sum[4];
        o[4] = sum[5];
        o[5] = sum[6];
    }
}

// ---- model instance ------------------------------------------------------------------------------------

void CModelInstance::Create(CModel* m)
{
    model = m;
    if (model && model->skeleton) {
        pose.Create(*model->skeleton);
    }
    mixer = CAnimationMixer{};
    // The mixer reaches the pose and the current animation through this pointer, so the instance
    // must stay at its address.
    mixer.owner = this;
    current = model && !model->animations.empty() ? &model->animations.front() : nullptr;
}

void CModelInstance::AttachMesh(CMeshEntry* entry)
{
    for (CMeshInstance& mesh : meshes) {
        if (mesh.entry == entry) {
            ++mesh.useCount;
            return;
        }
    }
    CMeshInstance& mesh = meshes.emplace_back();
    mesh.entry = entry;
    const int boneCount = static_cast<int>(pose.bones.size());
    // Each element instance keeps a pointer to its source element, so the mesh entry must not be
    // released while it is attached.
    for (const CMeshElement& e : entry->object->elements) {
        mesh.elements.emplace_back(e, boneCount);
    }
}

CAnimationItem* CModelInstance::SelectAnimation(int index)
{
    if (current && current->index == index) {
        return current;
    }
    // Looked up before any fade starts, so an unknown index leaves the present animation playing.
    CAnimationItem* item = model ? model->FindAnimation(index) : nullptr;
    if (!item) {
        return nullptr;
    }
    if (current) {
        mixer.SetChannel(current->index, 0.0f, 0.5f);
    }
    // Must come before the SetChannel call below, because a channel created there takes its
    // animation from current.
    current = item;
    mixer.SetChannel(index, 1.0f, 0.5f);
    return current;
}

void CModelInstance::Evaluate()
{
    std::vector<CBoneState>& bones = pose.bones;
    if (bones.empty()) {
        return;
    }
    // Depth first from bone 0 in child-list order, as a recursion would go, with each bone evaluated once:
    // a file whose child lists loop cannot make the walk endless.
    visited_.assign(bones.size(), 0);
    stack_.clear();
    stack_.push_back(0);
    while (!stack_.empty()) {
        const int k = stack_.back();
        stack_.pop_back();
        if (visited_[static_cast<std::size_t>(k)]) {
            continue;
        }
        visited_[static_cast<std::size_t>(k)] = 1;
        CBoneState& s = bones[static_cast<std::size_t>(k)];
        const CBone& bone = *s.bone;
        // Committed weight 0 means that no channel moved this bone in this update.
        if (s.W == 0.0f) {
            s.localPosition = bone.localPosition;
            s.localRotation = bone.localRotation;
        }
        if (bone.parent < 0) {
            s.modelPosition = s.localPosition;
            s.modelRotation = s.localRotation;
        } else {
            // The walk reaches a child through its parent, so the parent's model transform is
            // already up to date as long as child lists and parent numbers agree.
            const CBoneState& parent = bones[static_cast<std::size_t>(bone.parent)];
            const D3DXVECTOR3 p = Rotate(s.localPosition, parent.modelRotation);
            s.modelPosition = {p.x + parent.modelPosition.x, p.y + parent.modelPosition.y,
                               p.z + parent.modelPosition.z};
            s.modelRotation = QuatMultiply(s.localRotation, parent.modelRotation);
        }
        // Joins the inverse bind transform and the model transform into one rotation and one
        // translation, so Skin applies a single step per bone. The factor on the left in
        // QuatMultiply acts first.
        const D3DXVECTOR3 t = Rotate(bone.invBindTranslation, s.modelRotation);
        s.skinTranslation = {t.x + s.modelPosition.x, t.y + s.modelPosition.y, t.z + s.modelPosition.z};
        s.skinRotation = QuatMultiply(bone.invBindRotation, s.modelRotation);
        s.skinMatrix = QuatMatrix(s.skinRotation);
        // Pushed in reverse, so that the first child is popped first.
        for (auto c = bone.children.rbegin(); c != bone.children.rend(); ++c) {
            if (*c != k) {
                stack_.push_back(*c);
            }
        }
    }
}

void CModelInstance::SkinAll()
{
    // Without bone states (a skeleton file that held no bones) nothing is skinned: the vertices stay as
    // copied from the bind pose.
    if (pose.bones.empty()) {
        return;
    }
    for (CMeshInstance& mesh : meshes) {
        for (CElementInstance& e : mesh.elements) {
            e.Skin(pose.bones);
        }
    }
}

void CModelInstance::Update(float dt)
{
    // The mixer's update ends with Evaluate, so the skin transforms are fresh when SkinAll reads
    // them.
    mixer.Update(dt);
    SkinAll();
}

void CModelInstance::Draw(int pass)
{
    // Takes in a detail change made since Update. Pass 1 reuses these vertices, so pass 0 should
    // be drawn first.
    if (pass == 0) {
        SkinAll();
    }
    IDirect3DDevice9* device = g_globals.device;
    if (!device) {
        return;
    }
    for (CMeshInstance& mesh : meshes) {
        for (CElementInstance& e : mesh.elements) {
            if (!e.material || !e.material->BindForPass(pass)) {
                continue;
            }
            device->SetRenderState(D3DRS_ZENABLE, TRUE);
            device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
            device->SetFVF(e.element->vertexFormat);
            if (e.triangleCount > 0) {
                device->DrawIndexedPrimitiveUP(
                    D3DPT_TRIANGLELIST, 0, static_cast<UINT>(e.element->vertexCount),
                    static_cast<UINT>(e.triangleCount), e.indices.data(), D3DFMT_INDEX16, e.vertices.data(),
                    static_cast<UINT>(e.element->stride) * 4u);
            }
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        }
    }
}
