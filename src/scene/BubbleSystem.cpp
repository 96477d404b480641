// BubbleSystem: emitters, bubble life and drawing.
#include "scene/BubbleSystem.h"

#include "common/Globals.h"
#include "common/Random.h"
#include "platform/D3DX.h"
#include "scene/AquariumScene.h"
#include <algorithm>
#include <cmath>

namespace {

// Multiplied by the n given to Create to get `capacity`, so n = 10 gives 800.
constexpr int kQuadsPerParameter = 80;
constexpr float kFieldOfView = 1.0466666f; // 3.14 / 3

// Rand() % n; a range of zero (a curtain at a depth below 20) gives 0.
int RandomBelow(int n)
{
    // A range of zero or less returns without calling Rand(), so it leaves the shared random
    // sequence where it was.
    return n > 0 ? Rand() % n : 0;
}

// Without a scene, a temporary AquariumScene supplies its member defaults, which keeps those
// numbers in one place.
std::array<float, 3> SourceHeights()
{
    if (g_globals.scene) {
        return g_globals.scene->bubbleSourceHeights;
    }
    return AquariumScene().bubbleSourceHeights;
}

} // namespace

void BubbleSystem::Create(int n)
{
    n = std::clamp(n, 0, kMaxQuads);
    const std::array<float, 3> heights = SourceHeights();
    std::vector<BubbleEmitter>& set = emitterSets[static_cast<std::size_t>(mode)];
    // Replaces the whole set, so timers start afresh. Bubbles refer to emitters by index, so live
    // bubbles of this mode need the set to stay at least as long as before.
    set.assign(static_cast<std::size_t>(mode == 1 ? 3 * n : n), BubbleEmitter{});
    for (BubbleEmitter& e : set) {
        switch (mode) {
        case 0: {
            // Depth step f scales the sideways spread and the start height together: f = 4 gives z
            // = 60, x from -30 to 29 and, with the default height -10, a start at -41.
            const int f = RandomBelow(10) + 1;
            e.z = 15.0f * static_cast<float>(f);
            e.x = static_cast<float>(RandomBelow(15 * f) - (15 * f) / 2);
            e.startHeight = static_cast<float>(f) * heights[0] - 1.0f;
            e.riseSpeed = static_cast<float>(RandomBelow(100)) * 0.02f + 1.0f;
            e.topHeight = e.z + 8.0f;
            // Integer division gives intervals from 7 down to 2 seconds, shorter for deeper
            // emitters. The timer starts at three intervals, so the first update releases a
            // staggered stream: with interval 2, ages 4, 2 and 0 plus the step.
            e.interval = static_cast<float>(7 - f / 2);
            e.timer = 3.0f * e.interval;
            e.size = 0.05f;
            e.drift = 0.0f;
            break;
        }
        case 1: {
            e.z = bubbleDepth;
            // The depth is cut to whole steps of 20: depth 20 gives w = 230 and x from -11.5 to
            // 11.4.
            const int w = static_cast<int>(bubbleDepth * 0.05f) * 230;
            e.x = static_cast<float>(RandomBelow(w) - w / 2) * 0.1f;
            e.startHeight = heights[1];
            e.riseSpeed = static_cast<float>(RandomBelow(100)) * 0.02f + 1.0f;
            e.topHeight = e.z + 5.0f;
            // riseSpeed lies between 1 and 2.98, so the interval stays above 1. Update's release
            // loop relies on positive intervals in all three modes.
            e.interval = 4.0f - e.riseSpeed;
            e.timer = 0.0f;
            e.size = 0.08f;
            e.drift = 0.0f;
            break;
        }
        default: {
            e.z = 15.0f * static_cast<float>(static_cast<int>(bubbleDepth * 0.05f));
            e.x = static_cast<float>(RandomBelow(100) - 50) * (1.0f / 350.0f) + columnOffset;
            e.startHeight = heights[2];
            e.riseSpeed = static_cast<float>(RandomBelow(100)) * 0.02f + 1.0f;
            e.topHeight = e.z + 5.0f;
            e.interval = (3.0f - e.riseSpeed) * 2.0f + 1.0f;
            e.timer = 3.0f * e.interval;
            // k runs from 0.5 to about 1.5 and ties size to drift: k = 0.5 gives size 0.015 and
            // drift 0.75. A further random draw may flip the direction.
            const float k = static_cast<float>(RandomBelow(10)) * (1.0f / 9.0f) + 0.5f;
            e.size = k * 0.03f;
            e.drift = (1.0f - k) * 1.5f;
            if (RandomBelow(2) == 1) {
                e.drift = -e.drift;
            }
            break;
        }
        }
    }
    capacity = n * kQuadsPerParameter;
    // `capacity` follows each call, but the arrays keep the size of the first one, so Spawn checks
    // both limits.
    if (!arraysSized_) {
        arraysSized_ = true;
        const int quads = std::min(capacity, kMaxQuads);
        bubbles.assign(static_cast<std::size_t>(quads), Bubble{});
        vertices.assign(static_cast<std::size_t>(quads) * 4, BubbleVertex{});
        indices.resize(static_cast<std::size_t>(quads) * 6);
        for (int q = 0; q < quads; ++q) {
            // With 16384 quads the last index is 4 x 16383 + 3 = 65535, the largest a 16-bit index
            // holds. Slot q permanently owns vertices 4q to 4q + 3, so the indices never need
            // rewriting.
            const auto base = static_cast<std::uint16_t>(4 * q);
            std::uint16_t* quad = indices.data() + 6 * q;
            quad[0] = base;
            quad[1] = static_cast<std::uint16_t>(base + 1);
            quad[2] = static_cast<std::uint16_t>(base + 2);
            quad[3] = static_cast<std::uint16_t>(base + 2);
            quad[4] = static_cast<std::uint16_t>(base + 3);
            quad[5] = base;
        }
        liveCount = 0;
    }
}

void BubbleSystem::SetMode(int m)
{
    if (m < 0 || m >= kModes || m == mode) {
        return;
    }
    const int previous = mode;
    mode = m;
    // Create must have run before the first switch: an empty previous set would size the arrays
    // for zero quads for good. A curtain's count is already tripled, so 10 scattered emitters
    // become 30 in the curtain, and a column first made from it also gets 30.
    if (emitterSets[static_cast<std::size_t>(m)].empty()) {
        Create(static_cast<int>(emitterSets[static_cast<std::size_t>(previous)].size()));
    }
}

void BubbleSystem::ShiftColumn(float value)
{
    for (BubbleEmitter& e : emitterSets[2]) {
        // Taking off the old offset first keeps the emitter's random scatter: 0.1 at offset 0
        // moves to 20.1 for value 2. Bubbles already rising stay in the old column, having copied
        // their x in Spawn.
        e.x = e.x - columnOffset + 10.0f * value;
    }
    columnOffset = 10.0f * value;
}

void BubbleSystem::Update(float dt)
{
    // Runs backwards because Remove fills slot k with the last live bubble, which this pass has
    // already aged and placed.
    for (int k = liveCount - 1; k >= 0; --k) {
        Bubble& b = bubbles[static_cast<std::size_t>(k)];
        b.age += dt;
        // Looked up by the bubble's own mode, so bubbles released before a mode switch finish
        // their rise.
        const BubbleEmitter& e =
            emitterSets[static_cast<std::size_t>(b.mode)][static_cast<std::size_t>(b.emitter)];
        const float y = e.startHeight + e.riseSpeed * b.age;
        if (y > e.topHeight) {
            Remove(k);
            continue;
        }
        // Drift grows with the fraction of the climb done: halfway up, a drift of 0.75 shifts the
        // bubble by 0.375.
        const float d = (y - e.startHeight) / (e.topHeight - e.startHeight) * e.drift;
        const float c = b.x + d;
        const float s = e.size;
        BubbleVertex* v = vertices.data() + 4 * k;
        v[0].x = c - s;
        v[0].y = y - s;
        v[1].x = c + s;
        v[1].y = y - s;
        v[2].x = c + s;
        v[2].y = y + s;
        v[3].x = c - s;
        v[3].y = y + s;
    }
    std::vector<BubbleEmitter>& set = emitterSets[static_cast<std::size_t>(mode)];
    for (std::size_t i = 0; i < set.size(); ++i) {
        BubbleEmitter& e = set[i];
        e.timer += dt;
        // One step can release several bubbles. The time left on the timer becomes the bubble's
        // age, so they spread out as if released on time: interval 4 and timer 9 give ages 5 and
        // 1.
        while (e.timer >= e.interval) {
            e.timer -= e.interval;
            if (!Spawn(static_cast<int>(i))) {
                // Full: nothing is removed before the next update, so the rest of the intervals only pass.
                // Taking them at once keeps a very long step from looping for each of them.
                e.timer = std::fmod(e.timer, e.interval);
                break;
            }
        }
    }
}

bool BubbleSystem::Spawn(int emitterIndex)
{
    // The first test counts vertices: with capacity 800, the 200th bubble is refused. The second
    // keeps writes inside arrays sized by an earlier Create.
    if (4 * liveCount + 4 >= capacity || liveCount >= static_cast<int>(bubbles.size())) {
        return false;
    }
    const BubbleEmitter& e =
        emitterSets[static_cast<std::size_t>(mode)][static_cast<std::size_t>(emitterIndex)];
    Bubble& b = bubbles[static_cast<std::size_t>(liveCount)];
    b.age = e.timer;
    b.mode = mode;
    b.emitter = emitterIndex;
    b.x = e.x;
    const DWORD colour = CurrentLightVertexColour();
    const float s = e.size;
    BubbleVertex* v = vertices.data() + 4 * liveCount;
    // Depth, colour and texture coordinates are written here once; Update rewrites only x and y,
    // and does so on its next call.
    v[0] = {e.x - s, e.startHeight - s, e.z, colour, 0.0f, 0.0f};
    v[1] = {e.x + s, e.startHeight - s, e.z, colour, 1.0f, 0.0f};
    v[2] = {e.x + s, e.startHeight + s, e.z, colour, 1.0f, 1.0f};
    v[3] = {e.x - s, e.startHeight + s, e.z, colour, 0.0f, 1.0f};
    ++liveCount;
    return true;
}

void BubbleSystem::Remove(int k)
{
    --liveCount;
    // Moving the last bubble and its four vertices into the gap keeps live slots contiguous from
    // 0, as Draw's single call needs. Order may change, which additive blending tolerates.
    if (k != liveCount) {
        bubbles[static_cast<std::size_t>(k)] = bubbles[static_cast<std::size_t>(liveCount)];
        std::copy_n(vertices.begin() + 4 * liveCount, 4, vertices.begin() + 4 * k);
    }
}

void BubbleSystem::Draw(IDirect3DDevice9* device)
{
    if (!device) {
        return;
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG0, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // Depends on the current mode, so leftover bubbles of another mode are also drawn without the
    // depth test.
    if (mode == 1) {
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
    }
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView, 1.0f, 0.1f, 200.0f);
    // This projection stays set on return, and fog and blending are left off, so later draws must
    // set what they need.
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // Direct3D does not accept a draw of zero primitives; the state changes around it happen
    // regardless.
    if (liveCount > 0) {
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(VertexCount()),
                                       static_cast<UINT>(TriangleCount()), indices.data(), D3DFMT_INDEX16,
                                       vertices.data(), sizeof(BubbleVertex));
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    if (mode == 1) {
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
    }
}
