// The small scene and calm fish of the behaviour and feeding tests: a swim volume from z 5 to 12 with x
// limits -6 .. 6 and y limits -3 .. 3 at every depth, no layers or boxes unless a test adds them, and fish
// whose random slots are all quiet, so that only the rule under test acts.
#pragma once

#include "common/Globals.h"
#include "fish/Fish.h"
#include "fish/FoodStore.h"
#include "scene/AquariumScene.h"

inline AquariumScene MakeTestScene()
{
    AquariumScene scene;
    scene.depthRange = {5.0f, 12.0f};
    scene.swimBounds = {-6.0f, -6.0f, 6.0f, 6.0f, -3.0f, -3.0f, 3.0f, 3.0f};
    return scene;
}

// A fish at `position` with `heading`, every slot inactive for a long while, the avoidance slot
// suspended, no food countdown running out, hunting in `food`.
inline std::unique_ptr<CFish> CalmFish(const D3DXVECTOR3& position, float heading, FoodStore& food)
{
    auto fish = std::make_unique<CFish>();
    fish->position = position;
    fish->heading = heading;
    fish->pitch = 0.0f;
    fish->speed = 1.0f;
    for (BehaviourSlot& s : fish->slots) {
        s.active = false;
        s.suspended = false;
        s.elapsed = 0.0f;
        s.duration = 1e6f;
        s.value = 0.0f;
    }
    fish->slots[CFish::kAvoidance].suspended = true;
    fish->foodCountdown = 1e6f;
    fish->food = &food;
    return fish;
}
