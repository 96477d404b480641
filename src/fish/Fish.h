// One fish: its position and course in the aquarium volume of the current scene, six timed behaviour slots
// (random turns, climbs and dives, speed changes, avoidance turns), the rules that keep it inside the volume
// and away from obstacles, food hunting, and its own skinned model instance with the swimming (0), turning
// left (1) and turning right (2) animations.
//
// Every random number comes from the process-wide Rand() (app/Random.h) in a fixed order; the scene is
// g_globals.scene (an empty scene when there is none); drawing goes to g_globals.device.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "fish/Model.h"
#include "platform/D3DX.h"

class FoodStore;

struct BehaviourSlot {
    bool active = false;
    bool suspended = false; // a suspended slot is skipped entirely; its clock stops
    float elapsed = 0.0f;
    float duration = 0.0f;
    float value = 0.0f;
    float aux = 0.0f;
    float chance = 0.0f; // probability that a restart makes the slot active
    float maxDuration = 0.0f;
};

enum class TurnAnimation { Left, Right };

class CFish {
public:
    // Slot numbers.
    static constexpr int kTurning = 0;   // value: turn direction -1 / +1 (x 3 after a stroke)
    static constexpr int kClimbing = 1;  // value: +1 climb, -1 dive, 0 level off
    static constexpr int kSpeed = 2;     // value: target speed, aux: start speed
    static constexpr int kAvoidance = 4; // value: target heading, aux: turn rate
    static constexpr int kSlots = 6;

    // Seeds the generator with a seed no other fish of the process had, made from the tick count, then
    // places the fish at random (z 5.1 .. 9.1, y -2 .. 4, x -5 .. 4, heading -90 or +90) and restarts
    // slots 0, 1 and 2.
    CFish();
    ~CFish();
    CFish(const CFish&) = delete;
    CFish& operator=(const CFish&) = delete;

    // Loads the fish kind in `folder` (the application passes "data/fish/<kind>"): the skeleton
    // <folder>/fish.ob3, the swimming animation <folder>/fish*.oa3, left.oa3 and right.oa3, the materials
    // <folder>/fish.Material and the mesh <folder>/fish.om3, all through the process-wide stores (file names
    // in any letter case). Loading stops at the first of these files that is missing: without the
    // animations there is no model instance (nothing is animated or drawn), without the mesh the fish is
    // animated but draws nothing.
    void Load(const std::string& folder);

    // One frame of dt seconds: the animation at the fish's speed, then the behaviour step.
    void Update(float dt);
    // Sets the fish's world matrix on the current device and draws the model's pass (0 opaque, 1 blended).
    void Draw(int pass);
    // The world matrix Draw sets: scaled by 0.06, pitched, turned upright and to the heading, translated.
    D3DXMATRIX WorldMatrix() const;

    // Makes the fish climb (s = +1) or dive (-1) for 0.5 .. 2 s and ends its hunt; pair separation.
    void AvoidVertical(float s);
    // A stroke: a forced random turn or climb / dive at three times the speed.
    void Startle();
    // Offers food: restarts the food countdown, and with a chance in per mille (0 .. 1000) starts hunting the
    // flake whose elevation is nearest the fish's pitch.
    void ConsiderFood(int chance);
    // The hunting part of the behaviour step.
    void FoodStep(float dt);

    void RestartSlot(int i, bool force);
    void StartTurn(float delta, float rate, TurnAnimation animation);
    void BehaviourStep(float dt);
    // The unit swimming direction from heading and pitch.
    D3DXVECTOR3 Direction() const;

    std::uint32_t seed = 0; // the generator's seed when the fish was made
    D3DXVECTOR3 position;
    float heading = 0.0f; // degrees; 0 swims toward +z, -90 toward +x; not wrapped
    float pitch = 0.0f;   // degrees, positive nose up
    float speed = 1.0f;
    int layer = 0; // the background layer slot the fish is drawn after
    bool hunting = false;
    int foodIndex = 0;
    float huntTime = 0.0f;
    float foodCountdown = 0.0f;
    std::array<BehaviourSlot, kSlots> slots;

    std::unique_ptr<CModel> model;
    std::unique_ptr<CModelInstance> instance; // null until loading created it
    std::string base;                         // "<folder>/fish"

    FoodStore* food; // the store the fish hunts in: TheFoodStore() unless a test sets another

private:
    // Destroys the model instance and gives the meshes it skinned back to the mesh store.
    void ReleaseInstance();
    void SelectAnimation(int index);
};

// The application's fish, in creation order.
using FishList = std::vector<std::unique_ptr<CFish>>;

// Parts every pair of fish less than 1.0 apart (in space) vertically: the higher one climbs, the lower one
// dives, and at equal heights the later one climbs. The frame update runs it before the fish are updated.
void SeparatePairs(FishList& fish);
