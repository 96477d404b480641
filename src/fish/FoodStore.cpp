// FoodStore, the stroke tool, the pointer ray and the angle convention.
#include "fish/FoodStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/Globals.h"
#include "common/Random.h"
#include "scene/AquariumScene.h"
#include "scene/TextureSet.h"

namespace {

// Turns pointer clicks into points in the scene and runs the sinking food. MakePointerRay makes a
// ray from a click; Sprinkle cuts it at one fixed depth to drop flakes there, while Stroke cuts it
// at each fish's own depth to see how closely it passes. The flakes in use fill the first count
// slots without gaps, and Sprinkle, Remove and AnimateAndDraw all depend on that.
constexpr float kSprinkleDepth = 7.5f;
constexpr float kFloorWithoutScene = -3.2f;

// SetRenderState takes a DWORD, and for the point size Direct3D reads it as the bit pattern of a
// float, so a numeric cast would pass a wrong size.
DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

// The arc cosine only yields 0 to 180, so the sign of a picks the half: (1, 0) gives 90 and (-1,
// 0) gives 360 - 90 = 270.
float Angle(float a, float b)
{
    const double length = std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b);
    if (length == 0.0) {
        return 180.0f;
    }
    // Rounding can push the ratio just past 1 or -1, where acos returns NaN; the clamp prevents
    // that.
    const double theta = std::acos(std::clamp(b / length, -1.0, 1.0)) * 180.0 * 0.3183098861837907;
    return static_cast<float>(a < 0.0f ? 360.0 - theta : theta);
}

PointerRay MakePointerRay(float px, float py)
{
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 1.0471975f, 1.0f, 0.1f, 100.0f);
    const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 at(0.0f, 0.0f, 1.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &view);
    // The scales map the pointer range to -1 .. 1, and dividing by the projection terms undoes the
    // field of view: px = 400 gives 1 / 1.732, about 0.577 sideways per unit of depth.
    const D3DXVECTOR3 d(px * 0.0025f / projection._11, py * 0.0033333334f / projection._22, 1.0f);
    PointerRay ray;
    ray.direction = {d.x * inverse._11 + d.y * inverse._21 + d.z * inverse._31,
                     d.x * inverse._12 + d.y * inverse._22 + d.z * inverse._32,
                     d.x * inverse._13 + d.y * inverse._23 + d.z * inverse._33};
    ray.origin = {inverse._41, inverse._42, inverse._43};
    return ray;
}

void FoodStore::Sprinkle(float px, float py, FishList& fish)
{
    const PointerRay ray = MakePointerRay(px, py);
    const float g = (kSprinkleDepth - ray.origin.z) / ray.direction.z;
    const D3DXVECTOR3 p(ray.origin.x + ray.direction.x * g, ray.origin.y + ray.direction.y * g,
                        ray.origin.z + ray.direction.z * g);
    for (int i = 0; i < 3; ++i) {
        if (count >= kMaxFlakes) {
            continue;
        }
        FoodFlake& f = flakes[static_cast<std::size_t>(count)];
        f.x = static_cast<float>((Rand() % 4) * 0.375 + p.x - 0.75);
        f.y = static_cast<float>(p.y - (Rand() % 4) * 0.25 - 0.5);
        f.z = static_cast<float>((Rand() % 4) * 0.375 + p.z - 0.75);
        f.phase = static_cast<float>((Rand() % 1000) * 0.00314);
        ++count;
    }
    for (std::unique_ptr<CFish>& one : fish) {
        one->ConsiderFood(700);
    }
}

void FoodStore::Remove(int k)
{
    if (k < 0 || k >= count) {
        return;
    }
    --count;
    // Removing the last flake needs no copy. With five in use, Remove(1) copies slot 4 into slot
    // 1, so an index kept for the last flake is out of date afterwards.
    if (k != count) {
        flakes[static_cast<std::size_t>(k)] = flakes[static_cast<std::size_t>(count)];
    }
}

void FoodStore::AnimateAndDraw(float dt)
{
    const float floor = g_globals.scene ? g_globals.scene->floorHeight : kFloorWithoutScene;
    std::array<D3DXVECTOR3, kMaxFlakes> points;
    for (int k = 0; k < count;) {
        FoodFlake& f = flakes[static_cast<std::size_t>(k)];
        f.phase += dt;
        f.y -= dt * 0.01f;
        if (f.y < floor) {
            Remove(k); // the flake moved into slot k is processed next
            continue;
        }
        // The sway goes into the drawn point only; f.x keeps the centre, so the swing does not add
        // up over the frames. Slots below k are already final, because Remove(k) changes no slot
        // before k.
        points[static_cast<std::size_t>(k)] = {f.x + 0.01f * std::sin(f.phase), f.y - 0.008f, f.z};
        ++k;
    }
    IDirect3DDevice9* device = g_globals.device;
    if (!device) {
        return;
    }
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSIZE, FloatBits(0.008f));
    device->SetFVF(D3DFVF_XYZ);
    if (g_globals.textureSet) {
        g_globals.textureSet->Bind(0, foodTextureId);
    }
    if (count > 0) {
        device->DrawPrimitiveUP(D3DPT_POINTLIST, static_cast<UINT>(count), points.data(), 12);
    }
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
}

FoodStore& TheFoodStore()
{
    static FoodStore store;
    return store;
}

void Stroke(float px, float py, FishList& fish)
{
    const PointerRay ray = MakePointerRay(px, py);
    const D3DXVECTOR3& o = ray.origin;
    const D3DXVECTOR3& d = ray.direction;
    float best = 123456.0f;
    CFish* picked = nullptr;
    for (std::unique_ptr<CFish>& one : fish) {
        const float g = (one->position.z - o.z) / d.z;
        const D3DXVECTOR3 q(o.x + g * d.x, o.y + g * d.y, o.z + g * d.z);
        const float dx = q.x - one->position.x;
        const float dy = q.y - one->position.y;
        const float r = std::sqrt(dx * dx + dy * dy);
        // The point has the fish's own depth, so r is a distance across the view, and the strict
        // comparison keeps the earlier fish on a tie.
        if (r < 0.2f && q.z < best) {
            best = q.z;
            picked = one.get();
        }
    }
    if (picked) {
        picked->Startle();
    }
}
