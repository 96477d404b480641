// CFish: construction, loading, the update and the behaviour step, avoidance turns and pair separation.
#include "fish/Fish.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <strings.h>

#include "common/Globals.h"
#include "common/Random.h"
#include "fish/FoodStore.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "scene/AquariumScene.h"
#include "scene/MaterialLibrary.h"

namespace {

// 3.14 / 180: the direction uses this, not pi / 180.
constexpr double kDirectionRadiansPerDegree = 0.017444444444444446;

// All of a scene's fish are made in one millisecond, and seeded with the bare tick they would all start
// alike: the tick is moved past the last one a fish took, so no two fish share a seed, and then mixed, as
// the generator's first draws from neighbouring seeds are nearly equal. A fixed clock still gives the same
// seeds in every run.
std::uint32_t NextFishSeed()
{
    static std::optional<std::uint32_t> last;
    std::uint32_t tick = GetTickCount();
    // The signed difference keeps the comparison right when the tick count wraps: with last
    // 0xFFFFFFFF and tick 5 it is 6, so the tick is kept. With last and tick both 1000 it is 0,
    // and the fish takes 1001.
    if (last && static_cast<std::int32_t>(tick - *last) <= 0) {
        tick = *last + 1;
    }
    last = tick;
    // Multiplying by an odd number and folding in the upper half are both one-to-one on 32 bits,
    // so different ticks cannot mix to the same seed.
    const std::uint32_t mixed = tick * 0x9E3779B1u;
    return mixed ^ (mixed >> 16);
}

const AquariumScene& CurrentScene()
{
    // A static fallback lets the function return a reference that outlives the call.
    static const AquariumScene empty;
    return g_globals.scene ? *g_globals.scene : empty;
}

// The first file name matching the pattern, in name order without regard to letter case (a folder is
// expected to hold one); empty when none matches.
std::string FirstMatch(const std::string& pattern)
{
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        return {};
    }
    // cFileName carries no folder, so the caller has to put the folder back in front of the
    // result.
    std::string best = data.cFileName;
    while (FindNextFile(find, &data)) {
        if (strcasecmp(data.cFileName, best.c_str()) < 0) {
            best = data.cFileName;
        }
    }
    FindClose(find);
    return best;
}

} // namespace

// The draws run in the order z, y, x, heading and then the slots; reordering them gives a
// different fish for the same seed. No instance exists yet, so the turning restart takes no
// direction draw and leaves that slot's value at 0.
CFish::CFish() : food(&TheFoodStore())
{
    seed = NextFishSeed();
    SeedRand(seed);
    position.z = static_cast<float>(Rand() % 5 + 5.1);
    position.y = static_cast<float>(Rand() % 7 - 2);
    position.x = static_cast<float>(Rand() % 10 - 5);
    heading = static_cast<float>((Rand() % 2) * 180 - 90);
    slots[kTurning].chance = 0.2f;
    slots[kTurning].maxDuration = 3.5f;
    slots[kClimbing].chance = 0.05f;
    slots[kClimbing].maxDuration = 1.5f;
    slots[kSpeed].chance = 0.8f;
    slots[kSpeed].maxDuration = 2.0f;
    // Avoidance stays suspended until StartTurn wakes it; BehaviourStep reads this flag as "no
    // avoidance turn is running".
    slots[kAvoidance].suspended = true;
    RestartSlot(kTurning, false);
    RestartSlot(kClimbing, false);
    RestartSlot(kSpeed, false);
}

CFish::~CFish()
{
    // Destroying the members alone would not hand the meshes back to the store.
    ReleaseInstance();
}

void CFish::ReleaseInstance()
{
    if (instance == nullptr) {
        return;
    }
    // The entries are copied out first because the list of meshes dies with the instance, and they
    // are released only after the instance that uses them is gone.
    std::vector<const CMeshEntry*> meshes;
    for (const CMeshInstance& mesh : instance->meshes) {
        meshes.push_back(mesh.entry);
    }
    instance.reset();
    for (const CMeshEntry* mesh : meshes) {
        TheFishStores().meshes.Release(mesh);
    }
}

void CFish::SelectAnimation(int index)
{
    if (instance) {
        instance->SelectAnimation(index);
    }
}

// Draws a new state for a slot whose time is up, or forces it active. Each call takes two draws,
// activity and duration, and the three named slots may take more. Slots 3 and 5 have chance 0 and
// maximum 0, so they stay inactive but still use two draws about every 0.1 s, which shifts the
// random sequence for everything after them.
void CFish::RestartSlot(int i, bool force)
{
    BehaviourSlot& s = slots[static_cast<std::size_t>(i)];
    const int r = Rand() % 1000;
    // r lies in 0 .. 999, so a chance of 0.2 makes the slot active for r below 200.
    s.active = static_cast<float>(r) < s.chance * 1000.0f || force;
    s.elapsed = 0.0f;
    s.suspended = false;
    // The added 0.1 keeps the duration above zero, which the speed ramp relies on when it divides
    // by half of it. For turning the range is 0.1 to about 3.6 s.
    s.duration = static_cast<float>((Rand() % 1000) * 0.001 * s.maxDuration + 0.1);
    if (i == kTurning) {
        if (instance) {
            if (!s.active) {
                SelectAnimation(0);
            } else {
                // The draw gives -1 or 0, and the 0 is turned into +1 below, so both directions
                // are equally likely.
                s.value = static_cast<float>(Rand() % 2 - 1);
                if (s.value == -1.0f) {
                    SelectAnimation(1);
                } else {
                    s.value = 1.0f;
                    SelectAnimation(2);
                }
            }
        }
    } else if (i == kClimbing) {
        if (!s.active) {
            s.value = 0.0f;
        } else {
            s.value = static_cast<float>(Rand() % 2 - 1);
            if (s.value == 0.0f) {
                s.value = 1.0f;
            }
        }
    } else if (i == kSpeed) {
        const int chosen = Rand() % 100;
        // 51 of the 100 outcomes give normal speed; the others give 1.0 to 2.9 in steps of 0.1.
        s.value = chosen <= 50 ? 1.0f : static_cast<float>((Rand() % 20) * 0.1 + 1.0);
        // The ramp starts from the speed of the moment, so a restart causes no jump.
        s.aux = speed;
    }
}

// Each early return leaves a state the other methods accept: they test the instance, not the
// model. The instance is created only once all three animations are present, so SelectAnimation
// cannot be asked for a missing turn.
void CFish::Load(const std::string& folder)
{
    ReleaseInstance(); // it refers to the model replaced here
    model = std::make_unique<CModel>();
    base = folder + "/fish";
    FishStores& stores = TheFishStores();
    if (!FileExists((base + ".ob3").c_str())) {
        return;
    }
    model->skeleton = stores.skeletons.Get(base + ".oB3")->object.get();
    const std::string swimming = FirstMatch(base + "*.oa3");
    if (swimming.empty()) {
        return;
    }
    // The order of the AddAnimation calls fixes the numbers used elsewhere: 0 swimming, 1 left, 2
    // right.
    model->AddAnimation(stores.animations.Get(folder + "/" + swimming));
    for (const char* turn : {"/left.oa3", "/right.oa3"}) {
        const std::string path = folder + turn;
        if (!FileExists(path.c_str())) {
            return;
        }
        model->AddAnimation(stores.animations.Get(path));
    }
    instance = std::make_unique<CModelInstance>();
    instance->Create(model.get());
    if (!FileExists((base + ".om3").c_str())) {
        return;
    }
    if (MaterialLibrary* materials = CurrentMaterialLibrary()) {
        materials->SetPath(folder);
        materials->Load(base, std::nullopt);
    }
    // The mesh taken from the store here is given back in ReleaseInstance.
    instance->AttachMesh(stores.meshes.Load(base + ".om3"));
    instance->mixer.SetChannel(0, 1.0f, 0.0f);
}

// The same angles go into sine and cosine, so the result has unit length even with the rounded
// factor. Heading -90 and pitch 0 give x = 1 and a z of about 0.0008 instead of 0.
D3DXVECTOR3 CFish::Direction() const
{
    const double h = heading * kDirectionRadiansPerDegree;
    const double p = pitch * kDirectionRadiansPerDegree;
    return {static_cast<float>(-std::sin(h) * std::cos(p)), static_cast<float>(std::sin(p)),
            static_cast<float>(std::cos(h) * std::cos(p))};
}

void CFish::Update(float dt)
{
    if (hunting) {
        // The doubling does not build up from frame to frame: the step below moves the fish at
        // this speed, and then the speed slot writes a fresh value.
        speed *= 2.0f;
    }
    if (instance) {
        instance->Update(dt * speed);
    }
    BehaviourStep(dt);
}

// The signs of delta and rate must agree, otherwise the finish test in BehaviourStep is met on the
// first step. The target is relative to the unwrapped heading: from -90, a delta of 105 aims at
// 15.
void CFish::StartTurn(float delta, float rate, TurnAnimation animation)
{
    slots[kTurning].suspended = true;
    BehaviourSlot& turn = slots[kAvoidance];
    turn.active = true;
    turn.suspended = false;
    turn.elapsed = 0.0f;
    // Far longer than a turn takes (105 degrees at rate 1 need about 1.1 s), so the turn ends by
    // reaching its heading. A timeout would restart the slot as inactive and leave random turning
    // suspended.
    turn.duration = 1245.0f;
    turn.value = heading + delta;
    turn.aux = rate;
    SelectAnimation(animation == TurnAnimation::Left ? 1 : 2);
}

void CFish::AvoidVertical(float s)
{
    hunting = false;
    BehaviourSlot& climb = slots[kClimbing];
    climb.active = true;
    climb.suspended = false;
    // Resetting the clock on each call keeps the climb or dive going for as long as the pair stays
    // close.
    climb.elapsed = 0.0f;
    climb.value = s;
    climb.duration = static_cast<float>((Rand() % 1000) * 0.001 * 1.5 + 0.5);
}

void CFish::BehaviourStep(float dt)
{
    // Taken once, before the slots and the hunt change heading and pitch, so the edge tests
    // further down judge the direction in which the fish moved this frame.
    const D3DXVECTOR3 d = Direction();
    position.x += d.x * dt * speed * 0.5f;
    position.y += d.y * dt * speed * 0.5f;
    position.z += d.z * dt * speed * 0.5f;
    const AquariumScene& scene = CurrentScene();
    layer = scene.LayerForDepth(position.z);
    // The bounds belong to the position after the move; nothing below moves the fish again.
    const DepthBounds bounds = scene.BoundsAtDepth(position);

    for (int i = 0; i < kSlots; ++i) {
        BehaviourSlot& s = slots[static_cast<std::size_t>(i)];
        if (s.suspended) {
            continue;
        }
        s.elapsed += dt;
        // The restart comes before the activity test, so a slot that has just become active
        // already works in this frame.
        if (s.elapsed >= s.duration) {
            RestartSlot(i, false);
        }
        if (!s.active) {
            if (i == kSpeed) {
                // Brings the speed back to normal after a hunting frame or a stroke.
                speed = 1.0f;
            }
            continue;
        }
        switch (i) {
        case kTurning:
            // During a hunt FoodStep steers; the slot's clock still runs.
            if (!hunting) {
                heading += s.value * dt * 30.0f;
            }
            break;
        case kClimbing:
            if (hunting) {
                break;
            }
            // Levelling off, as set after a meal: pitch returns at 35 degrees per second and the
            // slot stops once it is within 10 degrees, leaving the rest. From 45 degrees this
            // takes about one second.
            if (s.value == 0.0f) {
                if (pitch > 0.0f) {
                    if (pitch < 10.0f) {
                        s.active = false;
                    } else {
                        pitch -= 35.0f * dt;
                    }
                } else if (pitch < 0.0f) {
                    if (pitch > -10.0f) {
                        s.active = false;
                    } else {
                        pitch += 35.0f * dt;
                    }
                }
            } else {
                // At 45 degrees either way the slot reverses, so a long climb turns into a dive. A
                // steeper pitch left by a hunt is brought back the same way.
                if (pitch >= 45.0f) {
                    s.value = -1.0f;
                }
                if (pitch <= -45.0f) {
                    s.value = 1.0f;
                }
                pitch += s.value * dt * 30.0f;
            }
            break;
        case kSpeed: {
            // The speed ramps over the first half and holds over the second. With duration 2,
            // start 1 and target 2 it is 1.5 after half a second and 2 from one second on.
            const float half = s.duration * 0.5f;
            if (s.elapsed < half) {
                const float f = s.elapsed / half;
                speed = (1.0f - f) * s.aux + f * s.value;
            } else {
                speed = s.value;
            }
            break;
        }
        case kAvoidance: {
            heading += dt * s.aux * 95.0f;
            // The sign of the rate tells from which side the target is approached. The heading is
            // not set back to the target, so it may pass it by up to one frame's turn.
            const bool finished =
                (s.aux > 0.0f && heading >= s.value) || (s.aux <= 0.0f && heading <= s.value);
            if (finished) {
                s.suspended = true;
                BehaviourSlot& turning = slots[kTurning];
                turning.suspended = false;
                // Random turning resumes where it stopped. The animation changes only if that turn
                // is inactive or goes the other way; otherwise the one already playing fits.
                if (!turning.active) {
                    SelectAnimation(0);
                } else if (s.aux > 0.0f && turning.value < 0.0f) {
                    SelectAnimation(1);
                } else if (s.aux <= 0.0f && turning.value > 0.0f) {
                    SelectAnimation(2);
                }
            }
            break;
        }
        default:
            break;
        }
    }

    // Runs after the slots so that the hunt's heading and pitch replace theirs, and before the
    // limits so that they can still end the hunt in this frame.
    FoodStep(dt);

    BehaviourSlot& climb = slots[kClimbing];
    // Repeated each frame while the fish is too low or too high, so a slot that runs out and
    // restarts inactive is switched on again.
    if (position.y < bounds.yMin) {
        climb.active = true;
        climb.value = 1.0f;
        hunting = false;
    } else if (position.y > bounds.yMax) {
        climb.active = true;
        climb.value = -1.0f;
        hunting = false;
    }

    BehaviourSlot& turning = slots[kTurning];
    BehaviourSlot& avoidance = slots[kAvoidance];
    // New turns start only when none is running; otherwise each frame near an edge would move the
    // target further away. Several tests may call StartTurn in one frame, and the last call wins,
    // since the heading has not changed in between.
    if (avoidance.suspended) {
        const float zNear = scene.depthRange[0];
        const float zFar = scene.depthRange[1];
        // The direction test leaves alone a fish already on its way back. The side chosen is the
        // shorter way in: heading 135 goes left to 30, which faces +z, whereas right to 240 would
        // still face -z.
        if (position.z < zNear && d.z < 0.0f) {
            if (d.x < 0.0f) {
                StartTurn(-105.0f, -1.0f, TurnAnimation::Left);
            } else {
                StartTurn(105.0f, 1.0f, TurnAnimation::Right);
            }
        } else if (position.z > zFar && d.z > 0.0f) {
            if (d.x > 0.0f) {
                StartTurn(-105.0f, -1.0f, TurnAnimation::Left);
            } else {
                StartTurn(105.0f, 1.0f, TurnAnimation::Right);
            }
        }

        D3DXVECTOR3 signs;
        if (scene.InsideBox(position, signs)) {
            // The fish turns only when it swims against signs.x, but inside the box it climbs or
            // dives and drops its hunt in either case.
            if (signs.x * d.x < 0.0f) {
                hunting = false;
                StartTurn(200.0f, 1.5f, TurnAnimation::Right);
            }
            climb.active = true;
            climb.value = signs.y > 0.0f ? 1.0f : -1.0f;
            hunting = false;
        }

        if (scene.PathCrossesLayerQuad(position, d)) {
            hunting = false;
            // The side is chosen so that 95 degrees reverses the z direction: heading -45 goes
            // left to -140, taking z from about 0.71 to -0.77.
            const bool left = d.z > 0.0f ? d.x > 0.0f : d.x < 0.0f;
            if (left) {
                StartTurn(-95.0f, -1.5f, TurnAnimation::Left);
            } else {
                StartTurn(95.0f, 1.5f, TurnAnimation::Right);
            }
        }

        if (position.x < bounds.xMin + 0.5f) {
            if (d.x < 0.0f) {
                if (d.z < 0.0f) {
                    StartTurn(-180.0f, -1.0f, TurnAnimation::Left);
                } else {
                    StartTurn(180.0f, 1.0f, TurnAnimation::Right);
                }
            } else if (position.x < bounds.xMin) {
                heading = -90.0f;
                turning.active = false;
            }
        } else if (position.x > bounds.xMax - 0.5f) {
            if (d.x > 0.0f) {
                if (d.z > 0.0f) {
                    StartTurn(-165.0f, -1.0f, TurnAnimation::Left);
                } else {
                    StartTurn(165.0f, 1.0f, TurnAnimation::Right);
                }
            } else if (position.x > bounds.xMax) {
                heading = 90.0f;
                turning.active = false;
            }
        }
    } else if (position.x < bounds.xMin - 0.5f) {
        heading = -90.0f;
        turning.active = false;
        avoidance.suspended = true;
    } else if (position.x > bounds.xMax + 0.5f) {
        heading = 90.0f;
        turning.active = false;
        avoidance.suspended = true;
    }
}

// Each Pre call acts on a vertex before the earlier ones, so the calls read backwards. Pitch has
// to come after the heading call, so that the fish tilts about its own side axis whatever way it
// faces.
D3DXMATRIX CFish::WorldMatrix() const
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, position.x, position.y, position.z);
    PreRotateY(m, 180.0f - heading);
    PreRotateX(m, -90.0f);
    PreRotateX(m, pitch);
    PreScale(m, 0.06f, 0.06f, 0.06f);
    return m;
}

void CFish::Draw(int pass)
{
    if (!instance) {
        return;
    }
    if (IDirect3DDevice9* device = g_globals.device) {
        // Set again for each pass, so other objects may be drawn between the passes.
        const D3DXMATRIX world = WorldMatrix();
        device->SetTransform(D3DTS_WORLD, &world);
    }
    instance->Draw(pass);
}

void SeparatePairs(FishList& fish)
{
    // Visits each pair once. A fish close to several others keeps the direction from its last
    // pair, and each close pair takes two draws, so the list order affects the random sequence.
    for (std::size_t i = 0; i < fish.size(); ++i) {
        for (std::size_t j = i + 1; j < fish.size(); ++j) {
            CFish& a = *fish[i];
            CFish& b = *fish[j];
            const float dx = a.position.x - b.position.x;
            const float dy = a.position.y - b.position.y;
            const float dz = a.position.z - b.position.z;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) >= 1.0f) {
                continue;
            }
            // At equal heights the later fish climbs.
            const bool firstHigher = a.position.y > b.position.y;
            a.AvoidVertical(firstHigher ? 1.0f : -1.0f);
            b.AvoidVertical(firstHigher ? -1.0f : 1.0f);
        }
    }
}
